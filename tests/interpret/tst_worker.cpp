// The interpreter worker on the answer container: blocks are taken in
// arrival order, the events reach the window thread queued and in order,
// the per-answer notices of blocks that changed nothing shown are held and
// go out together (before the next event, or at the latest after the hold
// time), and termination ends a waiting worker.
#include "TestBlocks.h"

#include <AnswerInterpret.h>
#include <AnswerNotices.h>

#include <QtTest>

using namespace kalverin;
using namespace kalverin::test;

// Lives on the test (window) thread and records the events in order.
class Recorder : public QObject {
    Q_OBJECT
public:
    explicit Recorder(InterpretEvents &ev)
    {
        connect(&ev, &InterpretEvents::indicatorPulse, this, [this] { log << "pulse"; },
                Qt::QueuedConnection);
        connect(&ev, &InterpretEvents::identUpdated, this,
                [this](const IdentUpdate &u) { log << QStringLiteral("ident%1").arg(u.block); },
                Qt::QueuedConnection);
        connect(&ev, &InterpretEvents::sweepCompleted, this,
                [this](const Sweep &s) {
                    QStringList t;
                    for (const auto &e : s.entries)
                        t << e.text;
                    log << QStringLiteral("sweep@%1:%2").arg(s.sampleIndex).arg(t.join(','));
                    threads << QThread::currentThread();
                },
                Qt::QueuedConnection);
        connect(&ev, &InterpretEvents::faultRowsReplaced, this,
                [this](const QList<FaultRow> &rows) { log << QStringLiteral("faults%1").arg(rows.size()); },
                Qt::QueuedConnection);
        connect(&ev, &InterpretEvents::epromProgress, this,
                [this](int n) { log << QStringLiteral("eprom%1").arg(n); }, Qt::QueuedConnection);
        connect(&ev, &InterpretEvents::answerInterpreted, this,
                [this](int, int code, int) { log << QStringLiteral("a%1").arg(code); }, Qt::QueuedConnection);
    }
    QStringList log;
    QList<QThread *> threads;
};

struct Rig {
    SharedFlags flags;
    ParamSelection selection;
    IdentLists identLists;
    FaultDescriptions faults;
    EpromDownload eprom;
    InterpretControl control;
    InterpretEvents events;
    Interpreter interp{Interpreter::Parts{flags, selection, identLists, faults, eprom, control, events},
                       QLocale::c()};
    TAnswerContainer answers;
    Theater theater;
};

class TestWorker : public QObject {
    Q_OBJECT
private slots:
    void arrivalOrder();
    void ignoredBlocksOnlyPulse();
    void heldNoticesGoOutWithoutAnotherAnswer();
    void noticesHeldOrSent_data();
    void noticesHeldOrSent();
    void terminateWhileWaiting();
};

void TestWorker::arrivalOrder()
{
    Rig r;
    r.flags.DetectedEcuType = EcuML41;
    r.selection.replace({paramTable(Lang::English)[0]});
    Recorder rec(r.events);
    TAnswerInterpret worker(r.answers, r.interp, r.events, &r.theater);

    const QList<TAnswerRec> blocks = {
        answer(0, makeBlock(title::Ident, {'1', '2', '3'})),
        answer(0, makeBlock(title::Ident, {'4', '5', '6'})),
        answer(0, makeBlock(title::Ident, {'7', '8', 'B', 'A'})),
        answer(0, makeBlock(title::Ack, {})),
        answer(qcode::Mem003A, makeBlock(title::MemoryAnswer, {60})),
        answer(qcode::Mem003A, makeBlock(title::MemoryAnswer, {61})),
        answer(qcode::FaultRead, makeBlock(title::FaultAnswer, {12, 0xE0, 0, 0, 3})),
    };
    for (const auto &b : blocks)
        r.answers.AnswerPut(nullptr, b);

    // The acknowledgement changed nothing shown: its notices wait for the
    // sweep's; one pulse stands for both blocks.
    const QStringList expected = {"pulse", "ident1", "a0", "pulse", "ident2", "a0", "pulse", "ident3", "a0",
                                  "pulse", "a0", "sweep@51:2400", "a18", "pulse", "sweep@52:2440", "a18",
                                  "pulse", "faults1", "a17"};
    QTRY_COMPARE_WITH_TIMEOUT(rec.log, expected, 30000);
    QVERIFY(r.flags.TabChangeAllowed.load());
    for (QThread *t : rec.threads)
        QCOMPARE(t, QThread::currentThread());
    QVERIFY(!worker.finished());
}

void TestWorker::ignoredBlocksOnlyPulse()
{
    Rig r;
    Recorder rec(r.events);
    TAnswerInterpret worker(r.answers, r.interp, r.events, &r.theater);
    r.answers.AnswerPut(nullptr, answer(0, makeBlock(title::Ack, {})));
    r.answers.AnswerPut(nullptr, answer(0, makeBlock(0x00, {1, 2, 3})));
    r.answers.AnswerPut(nullptr, answer(qcode::FaultRead, makeBlock(title::MemoryAnswer, {1})));
    r.answers.AnswerPut(nullptr, answer(qcode::Ack, makeBlock(title::ChannelAnswer, {1, 2})));
    Block garbage{};
    garbage.fill(0xFF);   // length byte beyond any block
    r.answers.AnswerPut(nullptr, answer(0xFF, garbage));
    // A marker block with an effect, so we know the others were taken.
    r.answers.AnswerPut(nullptr, answer(0, makeBlock(title::Ident, {'x'})));
    // The fault read's answer is not held (the session counts it), so it
    // takes the notices before it along; the rest wait for the block that
    // changes something.
    const QStringList expected = {"pulse", "a0", "a0", "a17", "pulse", "a0", "a255", "ident1", "a0"};
    QTRY_COMPARE_WITH_TIMEOUT(rec.log, expected, 30000);
    QCOMPARE(r.eprom.length(), 0);
}

void TestWorker::heldNoticesGoOutWithoutAnotherAnswer()
{
    // A sweep broken off after one block: its notices still arrive,
    // though nothing follows them.
    Rig r;
    Recorder rec(r.events);
    TAnswerInterpret worker(r.answers, r.interp, r.events, &r.theater);
    r.answers.AnswerPut(nullptr, answer(qcode::Ack, makeBlock(title::Ack, {})));
    QTRY_COMPARE_WITH_TIMEOUT(rec.log, (QStringList{"pulse", "a0"}), 30000);
    QVERIFY(!worker.finished());
}

// The notices alone, on this thread: after each step, what has gone out.
void TestWorker::noticesHeldOrSent_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("sent");
    QTest::newRow("an answer that changed nothing is held")
        << QStringList{"pulse", "answer 254 18 0"} << QStringList{};
    QTest::newRow("an event sends what is held first")
        << QStringList{"pulse", "answer 254 18 0", "pulse", "event"} << QStringList{"pulse", "a18"};
    QTest::newRow("the answer of a block that caused an event is not held")
        << QStringList{"pulse", "event", "answer 251 18 0"} << QStringList{"pulse", "a18"};
    QTest::newRow("a fault block is not held")
        << QStringList{"pulse", "answer 254 18 0", "pulse", "answer 252 17 2"} << QStringList{"pulse", "a18", "a17"};
    QTest::newRow("nor the fault read's code on another title")
        << QStringList{"pulse", "answer 254 17 0"} << QStringList{"pulse", "a17"};
    QTest::newRow("nor the erase")
        << QStringList{"pulse", "answer 9 10 0"} << QStringList{"pulse", "a10"};
    QTest::newRow("flush sends all held, in order")
        << QStringList{"pulse", "answer 9 0 0", "pulse", "answer 254 18 0", "flush"}
        << QStringList{"pulse", "a0", "a18"};
    QTest::newRow("nothing held, nothing sent")
        << QStringList{"flush", "event"} << QStringList{};
}

void TestWorker::noticesHeldOrSent()
{
    QFETCH(QStringList, steps);
    QFETCH(QStringList, sent);
    InterpretEvents ev;
    QStringList log;
    connect(&ev, &InterpretEvents::indicatorPulse, this, [&] { log << "pulse"; }, Qt::DirectConnection);
    connect(&ev, &InterpretEvents::answerInterpreted, this,
            [&](int, int code, int) { log << QStringLiteral("a%1").arg(code); }, Qt::DirectConnection);
    AnswerNotices n(ev);
    QCOMPARE(n.msToDeadline(), -1);
    for (const QString &step : steps) {
        const QStringList w = step.split(' ');
        if (w[0] == "pulse")
            n.pulse();
        else if (w[0] == "event")
            n.beforeEvent();
        else if (w[0] == "flush")
            n.flush();
        else
            n.answer(w[1].toInt(), w[2].toInt(), w[3].toInt());
    }
    QCOMPARE(log, sent);
    // Whatever is still held is due within the hold time, not later.
    const int left = n.msToDeadline();
    if (n.holding())
        QVERIFY2(left >= 0 && left <= AnswerNotices::kHoldMs, qPrintable(QString::number(left)));
    else
        QCOMPARE(left, -1);
}

void TestWorker::terminateWhileWaiting()
{
    Rig r;
    auto worker = std::make_unique<TAnswerInterpret>(r.answers, r.interp, r.events, &r.theater);
    QTRY_VERIFY_WITH_TIMEOUT(worker->started(), 30000);
    QVERIFY(!worker->finished());
    r.theater.terminateAll();
    QVERIFY(r.theater.awaitAll(30000));
    QVERIFY(worker->finished());
    worker.reset();
    QCOMPARE(r.theater.size(), 0);
}

QTEST_GUILESS_MAIN(TestWorker)
#include "tst_worker.moc"
