// The dialogue worker against a scripted ECU: one query per block, batch
// order, one-time records, ClearPending, hand-overs and answer stamping.
#include "Dialogue.h"
#include "FakeLine.h"

#include <QtTest>

using namespace kalverin;
using namespace kalverin::test;

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes ecuBlock(std::uint8_t counter, std::uint8_t title = 0x09)
{
    return {0x03, counter, title, 0x03};
}

// Titles of the blocks the tester sent, in order.
QList<int> titles(const FakeLine &line)
{
    QList<int> t;
    for (const Bytes &b : line.testerBlocks())
        t << b.at(2);
    return t;
}

struct Rig {
    FakeLine line;
    TQueryContainer queries;
    TAnswerContainer answers;
    SharedFlags flags;
    QueryList list{queries};
    std::atomic<int> lost{0};

    // Runs the worker until the scripted ECU falls silent.
    void run()
    {
        line.startBlocks();
        BlockLink link(line);
        TProcessDialogue worker(link, queries, answers, flags);
        worker.onLinkLost = [this] { ++lost; };
        worker.start();
        QVERIFY(worker.join(60000));
    }
    QList<int> answerCodes()
    {
        QList<int> codes;
        while (answers.size() > 0) {
            // Taking needs a worker; a short-lived one drains the queue.
            struct Drain : Worker {
                TAnswerContainer &a;
                QList<int> &c;
                Drain(TAnswerContainer &a, QList<int> &c) : a(a), c(c) {}
                ~Drain() override { stopAndJoin(); }
                void body() override
                {
                    TAnswerRec r;
                    while (a.size() > 0) {
                        a.AnswerTake(*this, r, 1000);
                        c << r.code;
                    }
                }
            } d(answers, codes);
            d.start();
            d.join();
        }
        return codes;
    }
};

} // namespace

class TstDialogue : public QObject {
    Q_OBJECT
private slots:
    void ackAnswersEveryBlock_data()
    {
        QTest::addColumn<int>("ecuCounter");
        QTest::addColumn<int>("sentCounter");
        QTest::newRow("01") << 0x01 << 0x02;
        QTest::newRow("7F") << 0x7F << 0x80;
        QTest::newRow("FF wraps") << 0xFF << 0x00;
    }
    void ackAnswersEveryBlock()
    {
        QFETCH(int, ecuCounter);
        QFETCH(int, sentCounter);
        Rig rig;
        rig.flags.IdentBlockCount = 5;
        rig.flags.ClearPending = true;
        rig.list.QListAdd(qAck);
        rig.list.handOver();
        rig.line.blocks = {ecuBlock(static_cast<std::uint8_t>(ecuCounter), 0xF6),
                           ecuBlock(static_cast<std::uint8_t>(ecuCounter + 2))};
        rig.run();
        const auto sent = rig.line.testerBlocks();
        QCOMPARE(int(sent.size()), 2);
        QCOMPARE(sent[0], (Bytes{0x03, static_cast<std::uint8_t>(sentCounter), 0x09, 0x03}));
        QCOMPARE(int(sent[1][1]), (ecuCounter + 3) & 0xFF);
        QCOMPARE(rig.lost.load(), 1);
        QCOMPARE(rig.flags.IdentBlockCount.load(), 0);
        QVERIFY(!rig.flags.ClearPending.load());
        QVERIFY(rig.flags.DialogueRunning.load());
        QCOMPARE(rig.answerCodes(), (QList<int>{0, 0}));
    }

    // Each answer carries the code of the query sent before it; the batch
    // goes out in list order, one query per block.
    void answersCarryLastQueryCode()
    {
        Rig rig;
        rig.list.QListAdd(qAck);
        rig.list.QListAdd(qMem003A);
        rig.list.QListAdd(qMem0020);
        rig.list.handOver();
        for (int i = 0; i < 6; ++i)
            rig.line.blocks.push_back(ecuBlock(static_cast<std::uint8_t>(2 * i + 1), 0xFE));
        rig.run();
        QCOMPARE(titles(rig.line), (QList<int>{0x09, 0x01, 0x01, 0x09, 0x01, 0x01}));
        const auto sent = rig.line.testerBlocks();
        QCOMPARE(int(sent[1][5]), 0x3A);
        QCOMPARE(int(sent[2][5]), 0x20);
        QCOMPARE(rig.answerCodes(),
                 (QList<int>{0, qcode::Ack, qcode::Mem003A, qcode::Mem0020, qcode::Ack, qcode::Mem003A}));
    }

    // A one-time query goes out once; handing the same list over again does
    // not send it again; adding it again sends it once more.
    void oneTimeQuerySentOnce()
    {
        Rig rig;
        rig.list.QListAdd(qAck);
        rig.list.QListAdd(qFaultErase);
        rig.list.handOver();
        for (int i = 0; i < 12; ++i)
            rig.line.blocks.push_back(ecuBlock(static_cast<std::uint8_t>(i)));
        rig.line.onTesterBlock = [&](int n, const Bytes &) {
            if (n == 3)
                rig.list.handOver();
            if (n == 7) {
                rig.list.QListAdd(qFaultErase);
                rig.list.handOver();
            }
        };
        rig.run();
        const QList<int> t = titles(rig.line);
        QCOMPARE(t.count(title::FaultErase), 2);
        QCOMPARE(t.indexOf(title::FaultErase), 1);
        QVERIFY(t.lastIndexOf(title::FaultErase) > 7);
        QCOMPARE(rig.list.at(1).repeat, 0);
    }

    // ClearPending: the query being sent goes out, the rest of the batch is
    // dropped, and the next batch is the container's batch list.
    void clearPendingDropsRest()
    {
        Rig rig;
        rig.list.QListAdd(qAck);
        for (int k = 0; k < 4; ++k)
            rig.list.QListAdd(epromReadQuery(13, static_cast<std::uint16_t>(13 * k)));
        rig.list.handOver();
        for (int i = 0; i < 6; ++i)
            rig.line.blocks.push_back(ecuBlock(static_cast<std::uint8_t>(i)));
        rig.line.onTesterBlock = [&](int n, const Bytes &) {
            if (n == 1)
                rig.flags.ClearPending = true; // while the first read is being sent
        };
        rig.run();
        QCOMPARE(titles(rig.line), (QList<int>{0x09, 0x03, 0x09, 0x09, 0x09, 0x09}));
        QVERIFY(!rig.flags.ClearPending.load());
    }

    // A hand-over does not touch the batch in progress.
    void handOverWaitsForNextBatch()
    {
        Rig rig;
        rig.list.QListAdd(qAck);
        rig.list.QListAdd(qMem003A);
        rig.list.QListAdd(qMem0020);
        rig.list.handOver();
        for (int i = 0; i < 6; ++i)
            rig.line.blocks.push_back(ecuBlock(static_cast<std::uint8_t>(i)));
        rig.line.onTesterBlock = [&](int n, const Bytes &) {
            if (n == 0) {
                rig.list.QListClear();
                rig.list.QListAdd(qFaultRead);
                rig.list.handOver();
            }
        };
        rig.run();
        QCOMPARE(titles(rig.line), (QList<int>{0x09, 0x01, 0x01, 0x07, 0x07, 0x07}));
    }

    // An empty batch list leaves the worker waiting without answering; a
    // terminate request ends that wait quietly.
    void terminateWhileWaitingForBatch()
    {
        Rig rig;
        rig.line.blocks = {ecuBlock(1)};
        rig.line.startBlocks();
        BlockLink link(rig.line);
        TProcessDialogue worker(link, rig.queries, rig.answers, rig.flags);
        worker.onLinkLost = [&] { ++rig.lost; };
        QString error;
        worker.setErrorHandler([&](const QString &e) { error = e; });
        worker.start();
        QTRY_COMPARE_WITH_TIMEOUT(rig.answers.size(), 1, 20000);
        QTest::qWait(50);
        QVERIFY(!worker.finished());
        QVERIFY(rig.line.testerBlocks().empty());
        worker.requestTerminate();
        QVERIFY(worker.join(20000));
        QCOMPARE(rig.lost.load(), 0);
        QVERIFY(error.isEmpty());
    }

    // The window rewrites a record in place while the worker sends it: every
    // block on the wire is the old or the new record, never a mix.
    void inPlaceRewriteNeverTorn()
    {
        Rig rig;
        TQueryRec a = makeQuery(60, -1, {0x08, 0x00, 0x01, 0x11, 0x11, 0x11, 0x11, 0x11, 0x03});
        TQueryRec b = makeQuery(60, -1, {0x08, 0x00, 0x01, 0x22, 0x22, 0x22, 0x22, 0x22, 0x03});
        rig.list.QListAdd(a);
        rig.list.handOver();
        for (int i = 0; i < 3000; ++i)
            rig.line.blocks.push_back(ecuBlock(static_cast<std::uint8_t>(i)));
        rig.line.startBlocks();
        BlockLink link(rig.line);
        TProcessDialogue worker(link, rig.queries, rig.answers, rig.flags);
        worker.start();
        int i = 0;
        while (!worker.finished())
            rig.list.QListAdd(++i % 2 ? b : a);
        QVERIFY(worker.join(60000));
        int mixed = 0;
        for (const Bytes &s : rig.line.testerBlocks()) {
            for (int k = 4; k < 8; ++k)
                mixed += s[std::size_t(k)] != s[3];
        }
        QCOMPARE(int(rig.line.testerBlocks().size()), 3000);
        QCOMPARE(mixed, 0);
    }
};

QTEST_GUILESS_MAIN(TstDialogue)
#include "tst_dialogue.moc"
