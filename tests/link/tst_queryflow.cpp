// Query list, containers and workers: the window/worker hand-over rules.
#include "Containers.h"
#include "QueryCatalogue.h"

#include <QtTest>

#include <atomic>
#include <functional>
#include <stdexcept>
#include <thread>

using namespace kalverin;

namespace {

// A worker whose body is a lambda, for driving the containers from a real
// second thread.
class LambdaWorker : public Worker {
public:
    explicit LambdaWorker(std::function<void(LambdaWorker &)> f, Theater *t = nullptr)
        : Worker(t), f_(std::move(f))
    {
    }
    ~LambdaWorker() override { stopAndJoin(); }

protected:
    void body() override { f_(*this); }

private:
    std::function<void(LambdaWorker &)> f_;
};

TQueryRec rec(std::uint8_t code, std::int32_t repeat, std::uint8_t tag)
{
    return makeQuery(code, repeat, {0x04, 0x00, 0x08, tag, 0x03});
}

QList<int> codesOf(const PendingList &p)
{
    QList<int> c;
    for (const auto &r : p)
        c << r->code;
    return c;
}

// Takes one batch on a worker thread (QueryTake needs a taking worker).
PendingList takeBatch(TQueryContainer &qc)
{
    PendingList pending;
    LambdaWorker w([&](LambdaWorker &self) { qc.QueryTake(self, pending, 10000); });
    w.start();
    w.join();
    return pending;
}

} // namespace

class TstQueryFlow : public QObject {
    Q_OBJECT
private slots:
    void addReplacesInPlace_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("expectedPos");
        QTest::newRow("first") << int(qcode::Ack) << 0;
        QTest::newRow("middle") << int(qcode::Mem003A) << 1;
        QTest::newRow("last") << int(qcode::FaultRead) << 2;
    }
    void addReplacesInPlace()
    {
        QFETCH(int, code);
        QFETCH(int, expectedPos);
        TQueryContainer qc;
        QueryList list(qc);
        list.QListAdd(qAck);
        list.QListAdd(qMem003A);
        list.QListAdd(qFaultRead);
        list.handOver();
        const QueryRef shared = list.refs().at(expectedPos);

        TQueryRec replacement = rec(static_cast<std::uint8_t>(code), 1, 0x77);
        list.QListAdd(replacement);

        QCOMPARE(list.size(), 3);
        const TQueryRec now = list.at(expectedPos);
        QCOMPARE(int(now.code), code);
        QCOMPARE(int(now.block[3]), 0x77);
        QCOMPARE(now.repeat, 1);
        // The same record object: the batch list sees the change too.
        QCOMPARE(list.refs().at(expectedPos).get(), shared.get());
        const PendingList pending = takeBatch(qc);
        QCOMPARE(int(pending.at(expectedPos)->block[3]), 0x77);
    }

    void eepromReadsAppend()
    {
        QueryList list;
        list.QListAdd(qAck);
        for (const TQueryRec &r : epromReadPlan(EcuML41))
            list.QListAdd(r);
        QCOMPARE(list.size(), 2522);
        QCOMPARE(int(list.at(1).block[5]), 0);
        QCOMPARE(int(list.at(2521).block[4]), 0x7F);
        QCOMPARE(int(list.at(2521).block[5]), 0xF8);
    }

    void deleteRemovesFirstOnly()
    {
        QueryList list;
        list.QListAdd(qAck);
        list.QListAdd(epromReadQuery(13, 0));
        list.QListAdd(epromReadQuery(13, 13));
        list.QListDelete(qcode::FaultErase); // not in the list
        QCOMPARE(list.size(), 3);
        list.QListDelete(qcode::EpromRead);
        QCOMPARE(list.size(), 2);
        QCOMPARE(int(list.at(1).code), int(qcode::EpromRead));
        QCOMPARE(int(list.at(1).block[5]), 13);
        list.QListClear();
        QVERIFY(list.isEmpty());
    }

    void removedRecordStaysValidInBatch()
    {
        TQueryContainer qc;
        QueryList list(qc);
        list.QListAdd(qAck);
        list.QListAdd(qMem0020);
        list.handOver();
        list.QListClear();
        const PendingList pending = takeBatch(qc);
        QCOMPARE(codesOf(pending), (QList<int>{qcode::Ack, qcode::Mem0020}));
        QCOMPARE(int(pending.at(1)->block[5]), 0x20);
    }

    // A one-time record goes into exactly one batch; a later hand-over of
    // the same list does not send it again; re-adding sends it once more.
    void oneTimeRecordOnce()
    {
        TQueryContainer qc;
        QueryList list(qc);
        list.QListAdd(qAck);
        list.QListAdd(qFaultErase);
        list.handOver();
        QCOMPARE(codesOf(takeBatch(qc)), (QList<int>{qcode::Ack, qcode::FaultErase}));
        QCOMPARE(list.at(1).repeat, 0);
        QVERIFY(qc.ready());
        QCOMPARE(codesOf(takeBatch(qc)), (QList<int>{qcode::Ack}));

        list.handOver(); // the used-up record is still in the list
        QCOMPARE(codesOf(takeBatch(qc)), (QList<int>{qcode::Ack}));
        QCOMPARE(list.size(), 2);

        list.QListAdd(qFaultErase); // re-added: sent once more
        list.handOver();
        QCOMPARE(codesOf(takeBatch(qc)), (QList<int>{qcode::Ack, qcode::FaultErase}));
        QCOMPARE(codesOf(takeBatch(qc)), (QList<int>{qcode::Ack}));
    }

    // Ready flag: false while a handed-over record has batches to go into.
    void readyFlagGuardsHandOver()
    {
        TQueryContainer qc;
        QueryList list(qc);
        list.QListAdd(qAck);
        list.QListAdd(rec(40, 2, 1)); // two batches
        list.handOver();
        QVERIFY(qc.ready()); // a put does not change the flag
        takeBatch(qc);
        QVERIFY(!qc.ready());
        bool timedOut = false;
        try {
            qc.QueryPut(nullptr, list.refs(), 50);
        } catch (const GalaTimeout &) {
            timedOut = true;
        }
        QVERIFY(timedOut);
        QCOMPARE(codesOf(takeBatch(qc)), (QList<int>{qcode::Ack, 40}));
        QVERIFY(qc.ready());
        QCOMPARE(codesOf(takeBatch(qc)), (QList<int>{qcode::Ack}));
    }

    void answersKeepArrivalOrder()
    {
        constexpr int n = 20000;
        TAnswerContainer ac;
        QList<int> got;
        int wrongCode = 0;
        LambdaWorker consumer([&](LambdaWorker &self) {
            TAnswerRec r;
            for (int i = 0; i < n; ++i) {
                ac.AnswerTake(self, r, 20000);
                got << (r.block[1] | (r.block[2] << 8));
                if (r.code != i % 7)
                    ++wrongCode;
            }
        });
        LambdaWorker producer([&](LambdaWorker &self) {
            for (int i = 0; i < n; ++i) {
                TAnswerRec r;
                r.code = static_cast<std::uint8_t>(i % 7);
                r.block[1] = static_cast<std::uint8_t>(i & 0xFF);
                r.block[2] = static_cast<std::uint8_t>(i >> 8);
                ac.AnswerPut(&self, r);
            }
        });
        consumer.start();
        producer.start();
        QVERIFY(producer.join(60000));
        QVERIFY(consumer.join(60000));
        QCOMPARE(got.size(), n);
        QCOMPARE(wrongCode, 0);
        for (int i = 0; i < n; ++i)
            QCOMPARE(got.at(i), i);
        QCOMPARE(ac.size(), 0);
    }

    void terminateWakesWaiters_data()
    {
        QTest::addColumn<int>("which");
        QTest::newRow("QueryTake") << 0;
        QTest::newRow("AnswerTake") << 1;
        QTest::newRow("waitMs") << 2;
    }
    void terminateWakesWaiters()
    {
        QFETCH(int, which);
        TQueryContainer qc;
        TAnswerContainer ac;
        std::atomic<bool> waiting{false};
        std::atomic<bool> passed{false};
        QString error;
        LambdaWorker w([&](LambdaWorker &self) {
            waiting = true;
            PendingList p;
            TAnswerRec a;
            if (which == 0)
                qc.QueryTake(self, p);
            else if (which == 1)
                ac.AnswerTake(self, a);
            else
                self.waitMs(600000);
            passed = true;
        });
        w.setErrorHandler([&](const QString &e) { error = e; });
        w.start();
        QTRY_VERIFY_WITH_TIMEOUT(waiting.load(), 20000);
        QTest::qWait(50); // let it reach the wait; the test holds either way
        QVERIFY(!w.finished());
        w.requestTerminate();
        w.requestTerminate(); // a second request changes nothing
        QVERIFY(w.join(20000));
        QVERIFY(w.finished());
        QVERIFY(!passed.load());
        QVERIFY(error.isEmpty()); // a quiet end
    }

    void terminateBeforeWaitStillEnds()
    {
        TQueryContainer qc;
        LambdaWorker w([&](LambdaWorker &self) {
            while (!self.terminated())
                QThread::yieldCurrentThread();
            PendingList p;
            qc.QueryTake(self, p);
        });
        w.start();
        w.requestTerminate();
        QVERIFY(w.join(20000));
    }

    void errorsReachHandler_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("expected");
        QTest::newRow("exception") << 0 << "port gone";
        QTest::newRow("channel time limit") << 1 << "channel time limit expired";
    }
    void errorsReachHandler()
    {
        QFETCH(int, kind);
        QFETCH(QString, expected);
        TAnswerContainer ac;
        QString error;
        LambdaWorker w([&](LambdaWorker &self) {
            if (kind == 0)
                throw std::runtime_error("port gone");
            TAnswerRec r;
            ac.AnswerTake(self, r, 20);
        });
        w.setErrorHandler([&](const QString &e) { error = e; });
        w.start();
        QVERIFY(w.join(20000));
        QCOMPARE(error, expected);
    }

    // The worker's copy of a shared record sees a rewrite whole or not at
    // all.
    void snapshotNeverTorn()
    {
        TQueryContainer qc;
        QueryList list(qc);
        TQueryRec a = rec(50, -1, 0);
        TQueryRec b = rec(50, 1, 0);
        for (int i = 3; i < kBlockSize; ++i) {
            a.block[static_cast<std::size_t>(i)] = 0x11;
            b.block[static_cast<std::size_t>(i)] = 0xEE;
        }
        list.QListAdd(a);
        list.handOver();
        const QueryRef shared = list.refs().front();
        std::atomic<int> torn{0};
        std::atomic<int> copies{0};
        LambdaWorker reader([&](LambdaWorker &self) {
            while (!self.terminated()) {
                const TQueryRec c = qc.snapshot(shared);
                const bool isA = c.block == a.block && c.repeat == a.repeat;
                const bool isB = c.block == b.block && c.repeat == b.repeat;
                if (!isA && !isB)
                    ++torn;
                ++copies;
            }
        });
        reader.start();
        for (int i = 0; i < 20000 || copies.load() < 1000; ++i)
            list.QListAdd(i % 2 ? a : b);
        reader.stopAndJoin();
        QCOMPARE(torn.load(), 0);
    }

    void theaterStopsAll()
    {
        Theater theater;
        TQueryContainer qc;
        auto w1 = std::make_unique<LambdaWorker>(
            [&](LambdaWorker &self) {
                PendingList p;
                qc.QueryTake(self, p);
            },
            &theater);
        auto w2 = std::make_unique<LambdaWorker>([&](LambdaWorker &self) { self.waitMs(600000); }, &theater);
        w1->start();
        w2->start();
        QCOMPARE(theater.size(), 2);
        QVERIFY(!theater.allEnded());
        QVERIFY(!theater.awaitAll(20));
        theater.terminateAll();
        QVERIFY(theater.awaitAll(20000));
        QVERIFY(theater.allEnded());
        w1.reset();
        QCOMPARE(theater.size(), 1);
    }

    // An owner that sees a worker finished and destroys it at once, while
    // its thread may still be making its end report: the report completes
    // before the destructor returns, and nothing of the worker is read
    // after it is gone (the check that matters runs under the thread and
    // address sanitizers).
    void finishedWorkerDeletedAtOnce_data()
    {
        QTest::addColumn<int>("ending");
        QTest::newRow("returns") << 0;
        QTest::newRow("throws") << 1;
        QTest::newRow("terminated in a wait") << 2;
    }
    void finishedWorkerDeletedAtOnce()
    {
        QFETCH(int, ending);
        Theater theater;
        QObject receiver;
        int queuedReports = 0;
        int errors = 0;
        for (int i = 0; i < 300; ++i) {
            std::atomic<int> told{0};
            auto w = std::make_unique<LambdaWorker>(
                [ending](LambdaWorker &self) {
                    if (ending == 1)
                        throw std::runtime_error("ended by an error");
                    if (ending == 2)
                        self.waitMs(600000);
                },
                &theater);
            w->setErrorHandler([&errors](const QString &) { ++errors; });
            // As a connection does: the end is posted to the owner's thread.
            w->setEndHandler([&told, &receiver, &queuedReports] {
                told.fetch_add(1);
                QMetaObject::invokeMethod(&receiver, [&queuedReports] { ++queuedReports; }, Qt::QueuedConnection);
            });
            w->start();
            if (ending == 2)
                w->requestTerminate();
            while (!w->finished())
                std::this_thread::yield();
            w.reset();
            QCOMPARE(told.load(), 1);
        }
        QCOMPARE(theater.size(), 0);
        QCoreApplication::processEvents();
        QCOMPARE(queuedReports, 300);
        QCOMPARE(errors, ending == 1 ? 300 : 0);
    }

    // A timed join gives up on a running worker and succeeds once it ends.
    void timedJoin()
    {
        LambdaWorker w([](LambdaWorker &self) { self.waitMs(600000); });
        w.start();
        QVERIFY(!w.join(20));
        QVERIFY(w.started());
        w.requestTerminate();
        QVERIFY(w.join(20000));
        QVERIFY(!w.started());
        QVERIFY(w.finished());
    }
};

QTEST_GUILESS_MAIN(TstQueryFlow)
#include "tst_queryflow.moc"
