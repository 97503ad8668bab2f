// The connect and disconnect procedures through the Connection front, with
// a scripted line: attempt order, wake-up timing, failures, teardown.
#include "Connection.h"
#include "FakeLine.h"

#include <QtTest>

#include <thread>

using namespace kalverin;
using namespace kalverin::test;

namespace {

using Bytes = std::vector<std::uint8_t>;

// Records what an endpoint sees of its own life.
struct EndpointLog {
    std::mutex m;
    bool madeOnWorkerThread = false;
    bool portClosedWhenDestroyed = false;
    bool destroyed = false;
};

class LoggedEndpoint : public PortEndpoint {
public:
    LoggedEndpoint(std::shared_ptr<EndpointLog> log, std::shared_ptr<FakeLine> line, std::thread::id mainThread)
        : log_(std::move(log)), line_(std::move(line))
    {
        std::lock_guard<std::mutex> l(log_->m);
        log_->madeOnWorkerThread = std::this_thread::get_id() != mainThread;
    }
    ~LoggedEndpoint() override
    {
        std::lock_guard<std::mutex> l(log_->m);
        log_->portClosedWhenDestroyed = !line_->isOpen();
        log_->destroyed = true;
    }
    QString devicePath() const override { return QStringLiteral("/dev/fake0"); }

private:
    std::shared_ptr<EndpointLog> log_;
    std::shared_ptr<FakeLine> line_;
};

PortEndpointFactory plainEndpoint()
{
    return [] { return std::make_unique<DevicePathEndpoint>(QStringLiteral("/dev/fake0")); };
}

struct Rig : QObject {
    TQueryContainer queries;
    TAnswerContainer answers;
    SharedFlags flags;
    Theater theater;
    QueryList list{queries};
    std::shared_ptr<FakeLine> line = std::make_shared<FakeLine>();
    std::unique_ptr<Connection> conn;
    QStringList events;

    Rig()
    {
        conn = std::make_unique<Connection>(queries, answers, flags, theater);
        conn->setSerialLineFactory(FakeLine::factoryFor(line));
        // The in-memory line never blocks: a real-time worker would hold a
        // core for the whole test.
        conn->setHighPriority(false);
        // Receivers on this thread: every signal arrives queued, as in the
        // window.
        connect(conn.get(), &Connection::connecting, this, [this] { events << "connecting"; });
        connect(conn.get(), &Connection::noConnection, this,
                [this](const QString &r) { events << QStringLiteral("noConnection:") + r; });
        connect(conn.get(), &Connection::connected, this,
                [this](int t) { events << QStringLiteral("connected:%1").arg(t); });
        connect(conn.get(), &Connection::connectionLost, this, [this] { events << "lost"; });
        connect(conn.get(), &Connection::workerError, this,
                [this](const QString &e) { events << QStringLiteral("error:") + e; });
        connect(conn.get(), &Connection::finished, this, [this] { events << "finished"; });
        list.QListAdd(qAck);
        list.handOver();
    }
    bool ended() const { return events.contains(QStringLiteral("finished")); }
    QList<int> opens() const
    {
        QList<int> o;
        for (const FakeCall &c : line->calls())
            if (c.op == FakeCall::Open)
                o << c.value;
        return o;
    }
    // Every open that succeeded is followed by a close before the next open.
    bool everyOpenClosed() const
    {
        bool open = false;
        for (const FakeCall &c : line->calls()) {
            if (c.op == FakeCall::Open) {
                if (open)
                    return false;
                open = !line->refuseOpenBauds.count(c.value);
            } else if (c.op == FakeCall::Close) {
                open = false;
            }
        }
        return !open;
    }
};

QList<int> ints(std::initializer_list<int> l)
{
    return QList<int>(l);
}

} // namespace

class TstConnection : public QObject {
    Q_OBJECT
private slots:
    void detect_data()
    {
        QTest::addColumn<int>("setting");
        QTest::addColumn<QList<int>>("answerBauds");
        QTest::addColumn<QList<int>>("refuseBauds");
        QTest::addColumn<int>("sync");
        QTest::addColumn<QList<int>>("expectedOpens");
        QTest::addColumn<QStringList>("expectedEvents");
        QTest::addColumn<int>("detected");

        const QStringList ok0{"connecting", "connected:0", "lost", "finished"};
        const QStringList ok1{"connecting", "connected:1", "lost", "finished"};
        const QStringList none{"connecting", "noConnection:", "finished"};
        QTest::newRow("ML4.1 answers") << int(SettingML41) << ints({8861}) << ints({}) << 0x55 << ints({8861}) << ok0
                                       << 0;
        QTest::newRow("ML4.1 setting never tries 9600")
            << int(SettingML41) << ints({9600}) << ints({}) << 0x55 << ints({8861}) << none << 2;
        QTest::newRow("M1.5 answers") << int(SettingM15) << ints({9600}) << ints({}) << 0x55 << ints({9600}) << ok1
                                      << 1;
        QTest::newRow("M1.5 setting never tries 8861")
            << int(SettingM15) << ints({8861}) << ints({}) << 0x55 << ints({9600}) << none << 2;
        QTest::newRow("Auto tries 9600 first") << int(SettingAuto) << ints({9600, 8861}) << ints({}) << 0x55
                                               << ints({9600}) << ok1 << 1;
        QTest::newRow("Auto falls back to 8861")
            << int(SettingAuto) << ints({8861}) << ints({}) << 0x55 << ints({9600, 8861}) << ok0 << 0;
        QTest::newRow("Auto, silent ECU")
            << int(SettingAuto) << ints({}) << ints({}) << 0x55 << ints({9600, 8861}) << none << 2;
        QTest::newRow("sync other than 55")
            << int(SettingML41) << ints({8861}) << ints({}) << 0xD5 << ints({8861}) << none << 2;
        QTest::newRow("port refused at 9600 is a failed attempt")
            << int(SettingAuto) << ints({8861}) << ints({9600}) << 0x55 << ints({9600, 8861}) << ok0 << 0;
        QTest::newRow("port refused keeps the reason")
            << int(SettingML41) << ints({8861}) << ints({8861}) << 0x55 << ints({8861})
            << QStringList{"connecting", "noConnection:Permission denied", "finished"} << 2;
    }
    void detect()
    {
        QFETCH(int, setting);
        QFETCH(QList<int>, answerBauds);
        QFETCH(QList<int>, refuseBauds);
        QFETCH(int, sync);
        QFETCH(QList<int>, expectedOpens);
        QFETCH(QStringList, expectedEvents);
        QFETCH(int, detected);

        Rig rig;
        rig.line->answerBauds = {answerBauds.begin(), answerBauds.end()};
        rig.line->refuseOpenBauds = {refuseBauds.begin(), refuseBauds.end()};
        rig.line->syncByte = static_cast<std::uint8_t>(sync);
        rig.flags.DetectedEcuType = 0;
        QVERIFY(rig.conn->connectTo(plainEndpoint(), static_cast<EcuTypeSetting>(setting)));
        QTRY_VERIFY_WITH_TIMEOUT(rig.ended(), 60000);
        QCOMPARE(rig.events, expectedEvents);
        QCOMPARE(rig.opens(), expectedOpens);
        QCOMPARE(int(rig.flags.DetectedEcuType.load()), detected);
        QVERIFY(!rig.line->isOpen());
        QVERIFY(rig.everyOpenClosed());
        QVERIFY(!rig.flags.DialogueRunning.load());
        QVERIFY(!rig.conn->isActive());
    }

    // Break edges at about 0, 1000, 1200 and 1800 ms, after the 1000 ms
    // pause that follows the open; purge, then the sync read 100 ms later.
    void wakeUpPattern()
    {
        Rig rig;
        rig.line->answerBauds = {kBaudML41};
        QVERIFY(rig.conn->connectTo(plainEndpoint(), SettingML41));
        QTRY_VERIFY_WITH_TIMEOUT(rig.ended(), 60000);
        const auto calls = rig.line->calls();
        QStringList ops;
        double tOpen = -1;
        QList<double> edges;
        double tPurge = -1, tSync = -1;
        for (const FakeCall &c : calls) {
            if (c.op == FakeCall::Open)
                tOpen = c.ms;
            // The wake-up's four edges (the teardown releases the break once
            // more).
            if ((c.op == FakeCall::BreakOn || c.op == FakeCall::BreakOff) && edges.size() < 4) {
                edges << c.ms;
                ops << (c.op == FakeCall::BreakOn ? "on" : "off");
            }
            if (c.op == FakeCall::Purge && edges.size() == 4 && tPurge < 0)
                tPurge = c.ms;
            if (c.op == FakeCall::Read && tPurge >= 0 && tSync < 0)
                tSync = c.ms;
        }
        QCOMPARE(ops, (QStringList{"on", "off", "on", "off"}));
        // Edges are timed from the first one.  Waits never end early; a
        // loaded machine may make them late.
        constexpr double late = 400;
        const double t0 = edges[0];
        QVERIFY2(t0 - tOpen >= 999 && t0 - tOpen <= 1000 + late, qPrintable(QString::number(t0 - tOpen)));
        const double want[] = {0, 1000, 1200, 1800};
        for (int i = 1; i < 4; ++i) {
            const double d = edges[i] - t0;
            QVERIFY2(d >= want[i] - 1 && d <= want[i] + late, qPrintable(QStringLiteral("edge %1 at %2").arg(i).arg(d)));
        }
        QVERIFY(tPurge >= edges[3]);
        QVERIFY2(tSync - tPurge >= 99 && tSync - tPurge <= 100 + late, qPrintable(QString::number(tSync - tPurge)));
    }

    // Sync 55 but a key byte missing: no connection, port closed, the type
    // found stays recorded.
    void missingKeyByte_data()
    {
        QTest::addColumn<QList<int>>("keys");
        QTest::newRow("no key byte") << ints({});
        QTest::newRow("second key byte missing") << ints({0x0A});
    }
    void missingKeyByte()
    {
        QFETCH(QList<int>, keys);
        Rig rig;
        rig.line->answerBauds = {kBaudM15};
        rig.line->keyBytes.assign(keys.begin(), keys.end());
        QVERIFY(rig.conn->connectTo(plainEndpoint(), SettingM15));
        QTRY_VERIFY_WITH_TIMEOUT(rig.ended(), 60000);
        QCOMPARE(rig.events, (QStringList{"connecting", "noConnection:", "finished"}));
        QVERIFY(!rig.line->isOpen());
        QVERIFY(rig.everyOpenClosed());
        QCOMPARE(int(rig.flags.DetectedEcuType.load()), int(EcuM15));
        // The complement of each key byte that came was written.
        int keyWrites = 0;
        for (const FakeCall &c : rig.line->calls())
            keyWrites += c.op == FakeCall::Write;
        QCOMPARE(keyWrites, keys.size());
    }

    // The key bytes are answered with their complements, then the dialogue
    // answers each ECU block with qAck until the ECU falls silent.
    void keyBytesThenDialogue()
    {
        Rig rig;
        rig.line->answerBauds = {kBaudML41};
        rig.line->keyBytes = {0x0A, 0x8A};
        for (int i = 0; i < 3; ++i)
            rig.line->blocks.push_back(Bytes{0x03, static_cast<std::uint8_t>(2 * i + 1), 0xF6, 0x03});
        rig.flags.IdentBlockCount = 9;
        QVERIFY(rig.conn->connectTo(plainEndpoint(), SettingAuto));
        QTRY_VERIFY_WITH_TIMEOUT(rig.ended(), 60000);
        QCOMPARE(rig.events, (QStringList{"connecting", "connected:0", "lost", "finished"}));
        QStringList writes;
        for (const FakeCall &c : rig.line->calls())
            if (c.op == FakeCall::Write)
                writes << QString::number(c.data[0], 16);
        QCOMPARE(writes.mid(0, 2), (QStringList{"f5", "75"}));
        const auto sent = rig.line->testerBlocks();
        QCOMPARE(int(sent.size()), 3);
        QCOMPARE(sent[2], (Bytes{0x03, 0x06, 0x09, 0x03}));
        QCOMPARE(rig.answers.size(), 3);
        QCOMPARE(rig.flags.IdentBlockCount.load(), 0);
        QVERIFY(!rig.flags.DialogueRunning.load());
        QVERIFY(!rig.line->isOpen());
    }

    void userDisconnect()
    {
        Rig rig;
        rig.line->answerBauds = {kBaudML41};
        for (int i = 0; i < 200000; ++i)
            rig.line->blocks.push_back(Bytes{0x03, static_cast<std::uint8_t>(i), 0xF6, 0x03});
        QVERIFY(rig.conn->connectTo(plainEndpoint(), SettingML41));
        QTRY_VERIFY_WITH_TIMEOUT(rig.answers.size() > 20, 60000);
        QVERIFY(rig.flags.DialogueRunning.load());
        QVERIFY(!rig.conn->connectTo(plainEndpoint(), SettingML41)); // one connection at a time
        rig.conn->disconnectFromEcu();
        QTRY_VERIFY_WITH_TIMEOUT(rig.ended(), 60000);
        QCOMPARE(rig.events, (QStringList{"connecting", "connected:0", "lost", "finished"}));
        QVERIFY(!rig.flags.DialogueRunning.load());
        QVERIFY(!rig.line->isOpen());
        QVERIFY(!rig.conn->isActive());
        QCOMPARE(rig.theater.size(), 0);

        // A fresh connect makes a new worker.
        rig.events.clear();
        QVERIFY(rig.conn->connectTo(plainEndpoint(), SettingML41));
        QTRY_VERIFY_WITH_TIMEOUT(rig.events.contains("connected:0"), 60000);
        rig.conn->disconnectFromEcu();
        QTRY_VERIFY_WITH_TIMEOUT(rig.ended(), 60000);
    }

    // A disconnect during the wake-up (break set) ends the attempt at once,
    // releases the break and closes the port.
    void disconnectWhileConnecting()
    {
        Rig rig;
        rig.line->answerBauds = {kBaudML41};
        QVERIFY(rig.conn->connectTo(plainEndpoint(), SettingAuto));
        const auto breakSet = [&] {
            for (const FakeCall &c : rig.line->calls())
                if (c.op == FakeCall::BreakOn)
                    return true;
            return false;
        };
        QTRY_VERIFY_WITH_TIMEOUT(breakSet(), 20000);
        rig.conn->disconnectFromEcu();
        QTRY_VERIFY_WITH_TIMEOUT(rig.ended(), 20000);
        QCOMPARE(rig.events, (QStringList{"connecting", "noConnection:", "finished"}));
        QCOMPARE(rig.opens(), ints({9600})); // stopped within the first attempt
        QVERIFY(!rig.line->isOpen());
        FakeCall::Op lastBreak = FakeCall::BreakOn;
        for (const FakeCall &c : rig.line->calls())
            if (c.op == FakeCall::BreakOn || c.op == FakeCall::BreakOff)
                lastBreak = c.op;
        QCOMPARE(lastBreak, FakeCall::BreakOff);
    }

    // A port failure ends the worker with an error; the port is closed and
    // the window learns that the connection is gone.
    void portErrorEndsConnection()
    {
        Rig rig;
        rig.line->answerBauds = {kBaudML41};
        for (int i = 0; i < 10; ++i)
            rig.line->blocks.push_back(Bytes{0x03, static_cast<std::uint8_t>(i), 0xF6, 0x03});
        rig.line->failAfterTesterBlocks = 3;
        QVERIFY(rig.conn->connectTo(plainEndpoint(), SettingML41));
        QTRY_VERIFY_WITH_TIMEOUT(rig.ended(), 60000);
        QCOMPARE(rig.events,
                 (QStringList{"connecting", "connected:0", "error:Input/output error", "lost", "finished"}));
        QVERIFY(!rig.line->isOpen());
        QVERIFY(!rig.flags.DialogueRunning.load());
    }

    void endpointLifetime()
    {
        Rig rig;
        rig.line->answerBauds = {kBaudML41};
        auto log = std::make_shared<EndpointLog>();
        const auto mainThread = std::this_thread::get_id();
        auto line = rig.line;
        QVERIFY(rig.conn->connectTo(
            [log, line, mainThread] { return std::make_unique<LoggedEndpoint>(log, line, mainThread); },
            SettingML41));
        QTRY_VERIFY_WITH_TIMEOUT(rig.ended(), 60000);
        std::lock_guard<std::mutex> l(log->m);
        QVERIFY(log->madeOnWorkerThread);
        QVERIFY(log->destroyed);
        QVERIFY(log->portClosedWhenDestroyed);
    }

    void endpointFailure()
    {
        struct Broken : PortEndpoint {
            QString devicePath() const override { return {}; }
            QString errorString() const override { return QStringLiteral("no pseudo-terminal left"); }
        };
        Rig rig;
        QVERIFY(rig.conn->connectTo([] { return std::make_unique<Broken>(); }, SettingAuto));
        QTRY_VERIFY_WITH_TIMEOUT(rig.ended(), 20000);
        QCOMPARE(rig.events, (QStringList{"connecting", "noConnection:no pseudo-terminal left", "finished"}));
        QVERIFY(rig.opens().isEmpty());
        QCOMPARE(int(rig.flags.DetectedEcuType.load()), int(EcuNone));
    }

    // The window reaps the worker when its end is reported and only if it
    // counts as finished by then: an end reported before that would be
    // lost, and Connection::finished never emitted.
    void endReportedOnlyWhenFinished_data()
    {
        QTest::addColumn<bool>("connects");
        QTest::newRow("no connection") << false;
        QTest::newRow("stopped dialogue") << true;
    }
    void endReportedOnlyWhenFinished()
    {
        QFETCH(bool, connects);
        Rig rig;
        rig.line->answerBauds = {kBaudML41};
        for (int i = 0; i < 200000; ++i)
            rig.line->blocks.push_back(Bytes{0x03, static_cast<std::uint8_t>(i), 0xF6, 0x03});
        std::unique_ptr<ConnectionWorker> worker;
        std::atomic<int> endings{0};
        std::atomic<bool> finishedAtEnd{false};
        std::atomic<bool> connected{false};
        ConnectionEvents ev;
        ev.connected = [&](int) { connected = true; };
        ev.ended = [&] {
            finishedAtEnd = worker->finished();
            ++endings;
        };
        PortEndpointFactory endpoint;
        if (connects)
            endpoint = plainEndpoint();
        worker = std::make_unique<ConnectionWorker>(endpoint, FakeLine::factoryFor(rig.line), SettingML41,
                                                    rig.queries, rig.answers, rig.flags, std::move(ev));
        worker->start(false);
        if (connects) {
            QTRY_VERIFY_WITH_TIMEOUT(connected.load(), 60000);
            worker->requestTerminate();
        }
        worker->join();
        QCOMPARE(endings.load(), 1);
        QVERIFY(finishedAtEnd.load());
    }

    // Program close: the theater stops the connection worker; destroying the
    // connection leaves no thread behind.
    void theaterStopsConnection()
    {
        Rig rig;
        rig.line->answerBauds = {kBaudML41};
        for (int i = 0; i < 200000; ++i)
            rig.line->blocks.push_back(Bytes{0x03, static_cast<std::uint8_t>(i), 0xF6, 0x03});
        QVERIFY(rig.conn->connectTo(plainEndpoint(), SettingML41));
        QTRY_VERIFY_WITH_TIMEOUT(rig.answers.size() > 5, 60000);
        rig.theater.terminateAll();
        QVERIFY(rig.theater.awaitAll(20000));
        QVERIFY(!rig.line->isOpen());
        rig.conn.reset();
        QCOMPARE(rig.theater.size(), 0);
    }
};

QTEST_GUILESS_MAIN(TstConnection)
#include "tst_connection.moc"
