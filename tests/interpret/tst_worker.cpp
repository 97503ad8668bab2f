// The interpreter worker on the answer container: blocks are taken in
// arrival order, every one pulses the indicator, the events reach the
// window thread queued and in order, and termination ends a waiting worker.
#include "TestBlocks.h"

#include <AnswerInterpret.h>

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

    const QStringList expected = {"pulse", "ident1", "pulse", "ident2", "pulse", "ident3", "pulse",
                                  "pulse", "sweep@51:2400", "pulse", "sweep@52:2440", "pulse", "faults1"};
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
    QTRY_COMPARE_WITH_TIMEOUT(rec.log.size(), 7, 30000);
    QCOMPARE(rec.log, (QStringList{"pulse", "pulse", "pulse", "pulse", "pulse", "pulse", "ident1"}));
    QCOMPARE(r.eprom.length(), 0);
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
