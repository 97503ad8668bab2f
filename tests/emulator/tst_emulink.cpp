// The real link (QSerialPort on the emulator's pseudo-terminal, through
// the virtual port) against the emulator: connect, identify, every query,
// EPROM downloads, fault erase, actuators, injected line faults, and no
// thread, descriptor or pseudo-terminal left behind.
#include "Connection.h"
#include "VirtualEcuPort.h"

#include <QDir>
#include <QtTest>

#include <mutex>
#include <thread>

#include <pthread.h>
#include <sched.h>

using namespace kalverin;
using namespace kalverin::emu;

namespace {

// QDir::System is needed because /proc/self/fd entries are links to devices, sockets and pipes,
// which a plain listing would leave out.
int countEntries(const char *dir)
{
    return int(QDir(QString::fromLatin1(dir)).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System).size());
}
// Each entry in /proc/self/fd is one open descriptor of this process.
int openFds() { return countEntries("/proc/self/fd"); }
// Each directory under /proc/self/task is named after one thread id of this process.
QSet<QString> tasks()
{
    const QStringList l = QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    return QSet<QString>(l.begin(), l.end());
}
// Threads that came into being after `before` and are still there.
QSet<QString> newTasks(const QSet<QString> &before) { return tasks() - before; }
// Counts descriptors open on pseudo-terminals: slave sides under /dev/pts and master sides opened
// through /dev/ptmx, so an open pair counts 2.
int ptys()
{
    int n = 0;
    const QDir fdDir(QStringLiteral("/proc/self/fd"));
    for (const QFileInfo &fi : fdDir.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System)) {
        const QString target = fi.symLinkTarget();
        if (target.startsWith(QLatin1String("/dev/pts")) || target == QLatin1String("/dev/ptmx"))
            ++n;
    }
    return n;
}

// Takes every answer the dialogue worker puts, on a thread of its own.
class Collector : public Worker {
public:
    // The thread starts in the constructor, so answers are taken from the moment the Tester
    // exists.
    explicit Collector(TAnswerContainer &a) : answers_(a) { start(); }
    // body() has no exit of its own; it is passed *this in AnswerTake, and ending it is left to
    // stopAndJoin here.
    ~Collector() override { stopAndJoin(); }
    // Swapping under the lock hands over everything gathered since the last take and leaves the
    // buffer empty, so no answer is returned twice.
    std::vector<TAnswerRec> take()
    {
        std::lock_guard lock(m_);
        std::vector<TAnswerRec> out;
        out.swap(recs_);
        return out;
    }

protected:
    void body() override
    {
        for (;;) {
            TAnswerRec r;
            answers_.AnswerTake(*this, r);
            // The lock is taken only after AnswerTake returns, so waiting for an answer never
            // holds the mutex that take() needs.
            std::lock_guard lock(m_);
            recs_.push_back(r);
        }
    }

private:
    TAnswerContainer &answers_;
    std::mutex m_;
    std::vector<TAnswerRec> recs_;
};

// One tester: containers, query list, connection, answer collector.
struct Tester : QObject {
    TQueryContainer queries;
    TAnswerContainer answers;
    SharedFlags flags;
    Theater theater;
    QueryList list{queries};
    Connection conn{queries, answers, flags, theater};
    Collector collector{answers};
    // Answers that waitFor has drained so far; tests clear it between phases so that counts start
    // from zero.
    std::vector<TAnswerRec> got;

    int connectedType = -1;
    bool noConnection = false;
    bool lost = false;
    bool finished = false;
    QString error;

    // emu is set by the callback given to virtualEcuFactory, which runs wherever the connection
    // builds its port; the mutex guards that write against emulator() on the test thread.
    std::mutex emuMutex;
    std::shared_ptr<EcuEmulator> emu;

    Tester()
    {
        QObject::connect(&conn, &Connection::connected, this, [this](int t) { connectedType = t; });
        QObject::connect(&conn, &Connection::noConnection, this, [this] { noConnection = true; });
        QObject::connect(&conn, &Connection::connectionLost, this, [this] { lost = true; });
        QObject::connect(&conn, &Connection::finished, this, [this] { finished = true; });
        QObject::connect(&conn, &Connection::workerError, this, [this](const QString &e) { error = e; });
    }
    ~Tester() override
    {
        conn.disconnectFromEcu();
        conn.waitForEnd();
    }

    std::shared_ptr<EcuEmulator> emulator()
    {
        std::lock_guard lock(emuMutex);
        return emu;
    }

    // Resets the list to a single acknowledge so the dialogue has something to send after
    // identification, and clears the signal flags so that later QTRY checks see only this session.
    void start(EmuConfig cfg, EcuTypeSetting setting)
    {
        list.QListClear();
        list.QListAdd(qAck);
        list.handOver();
        connectedType = -1;
        noConnection = lost = finished = false;
        // Each new virtual port hands its emulator to the callback, replacing the previous
        // session's emulator in emu.
        auto factory = virtualEcuFactory(std::move(cfg), [this](std::shared_ptr<EcuEmulator> e) {
            std::lock_guard lock(emuMutex);
            emu = std::move(e);
        });
        QVERIFY(conn.connectTo(factory, setting));
    }

    // Gathers answers until pred holds (or the time runs out).
    template <class Pred>
    bool waitFor(Pred pred, int ms)
    {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < ms) {
            for (auto &r : collector.take())
                got.push_back(r);
            if (pred())
                return true;
            QTest::qWait(5);
        }
        return false;
    }
    // block[2] is the title byte and code the query code the answer belongs to; identification and
    // plain acknowledge blocks are counted here with code 0.
    int countTitle(std::uint8_t title, std::uint8_t code) const
    {
        return int(std::count_if(got.begin(), got.end(),
                                 [&](const TAnswerRec &r) { return r.block[2] == title && r.code == code; }));
    }
    // Replaces the whole query list, and an empty initializer list hands over an empty list.
    void handOver(std::initializer_list<TQueryRec> qs)
    {
        list.QListClear();
        for (const auto &q : qs)
            list.QListAdd(q);
        list.handOver();
    }
    // Waits until the connection reports finished, not only until the disconnect was asked for.
    void disconnect()
    {
        conn.disconnectFromEcu();
        QTRY_VERIFY_WITH_TIMEOUT(finished, 20000);
    }
};

// Threads of this process under a real-time policy.
int realtimeThreads()
{
    int n = 0;
    for (const QString &t : tasks()) {
        const int policy = ::sched_getscheduler(static_cast<pid_t>(t.toInt()));
        if (policy == SCHED_FIFO || policy == SCHED_RR)
            ++n;
    }
    return n;
}

// The attempt runs on a throwaway thread, so the test thread's own policy stays ordinary and the
// real-time setting ends with the probe.
bool realtimePermitted()
{
    bool ok = false;
    std::thread probe([&ok] {
        sched_param sp{};
        sp.sched_priority = 1;
        ok = ::pthread_setschedparam(::pthread_self(), SCHED_FIFO, &sp) == 0;
    });
    probe.join();
    return ok;
}

// Rebuilds readable text from an ident block: data bytes 3 to block[0]-1 arrive reversed, so each
// is prepended; thirdBlock drops the first two characters; then a space goes before each group of
// three counted from the right.
QString identText(const Block &b, bool thirdBlock = false)
{
    QString d;
    for (int i = 3; i < b[0]; ++i)
        d.prepend(QChar(b[std::size_t(i)]));
    if (thirdBlock)
        d = d.mid(2);
    QString s;
    // Example: "0261200520" becomes "0 261 200 520", a space after each third character counted
    // from the end.
    for (int i = d.size() - 1, n = 0; i >= 0; --i) {
        s.prepend(d[i]);
        if (++n % 3 == 0)
            s.prepend(QLatin1Char(' '));
    }
    return s;
}

} // namespace

class TstEmuLink : public QObject {
    Q_OBJECT
private slots:
    void connectAndIdentify_data()
    {
        QTest::addColumn<int>("ecu");
        QTest::addColumn<int>("setting");
        // Each type is tried both when chosen and when found by Auto; the Auto rows check that
        // detection works in either case.
        QTest::newRow("ML4.1 chosen") << int(EcuML41) << int(SettingML41);
        QTest::newRow("M1.5 chosen") << int(EcuM15) << int(SettingM15);
        QTest::newRow("Auto finds M1.5 at 9600") << int(EcuM15) << int(SettingAuto);
        QTest::newRow("Auto finds ML4.1 at 8861") << int(EcuML41) << int(SettingAuto);
    }
    void connectAndIdentify()
    {
        QFETCH(int, ecu);
        QFETCH(int, setting);
        Tester t;
        // defaultConfig and defaultIdent give the same identification, so the text received can be
        // compared with what the emulator was given.
        t.start(defaultConfig(EcuType(ecu)), EcuTypeSetting(setting));
        QTRY_COMPARE_WITH_TIMEOUT(t.connectedType, ecu, 20000);
        QVERIFY(t.waitFor([&] { return t.countTitle(title::Ident, 0) >= 3; }, 10000));
        std::vector<TAnswerRec> idents;
        for (const auto &r : t.got)
            if (r.block[2] == title::Ident)
                idents.push_back(r);
        QCOMPARE(int(idents.size()), 3);
        const Ident id = defaultIdent(EcuType(ecu));
        // Groups digits as identText does but adds no space before the leftmost group, even when
        // the length is a multiple of three.
        auto grouped = [](QString digits) {
            QString s;
            for (int i = digits.size() - 1, n = 0; i >= 0; --i) {
                s.prepend(digits[i]);
                if (++n % 3 == 0 && i > 0)
                    s.prepend(QLatin1Char(' '));
            }
            return s;
        };
        QCOMPARE(identText(idents[0].block), grouped(id.bosch));
        QCOMPARE(identText(idents[1].block), grouped(id.eprom));
        QCOMPARE(identText(idents[2].block, true), grouped(id.gm));
        // Auto tried 9600 first: an ML4.1 saw one purge it ignored.
        const auto emu = t.emulator();
        QVERIFY(emu);
        // Only one session was counted on the emulator, whichever setting connected.
        QCOMPARE(emu->stats().sessions, 1);
        QVERIFY(t.waitFor([&] { return t.countTitle(title::Ack, 0) >= 3; }, 10000));
        t.disconnect();
        // After a requested disconnect the connection still reports connectionLost, and that is
        // expected here.
        QVERIFY(t.lost);
        QVERIFY(t.error.isEmpty());
    }

    void everyQuery_data()
    {
        QTest::addColumn<int>("ecu");
        QTest::newRow("ML4.1") << int(EcuML41);
        QTest::newRow("M1.5") << int(EcuM15);
    }
    void everyQuery()
    {
        QFETCH(int, ecu);
        Tester t;
        t.start(defaultConfig(EcuType(ecu)), ecu == EcuM15 ? SettingM15 : SettingML41);
        QTRY_COMPARE_WITH_TIMEOUT(t.connectedType, ecu, 20000);
        QVERIFY(t.waitFor([&] { return t.countTitle(title::Ident, 0) >= 3; }, 10000));

        // dataBytes is the number of payload bytes; the length byte is dataBytes + 3 and the end
        // byte sits at block[length], so a 2-byte channel answer has length 5 and its end byte at
        // block[5].
        struct Q {
            TQueryRec q;
            std::uint8_t title;
            int dataBytes;
        };
        std::vector<Q> qs;
        if (ecu == EcuML41) {
            for (const auto &q : {qChannel0, qChannel1, qChannel2, qChannel3, qChannel4, qChannel5, qChannel7})
                qs.push_back({q, title::ChannelAnswer, 2});
            for (const auto &q : {qMem003A, qMem0020, qMem0042, qMem0022, qMem0029, qMem0190, qMem01B0})
                qs.push_back({q, title::MemoryAnswer, 1});
            qs.push_back({qMem0062, title::MemoryAnswer, 2});
        } else {
            qs.push_back({qM15Frame12, title::M15Frame12Answer, 13});
            qs.push_back({qM15Frame1C, title::M15Frame1CAnswer, 7});
            qs.push_back({qMem01F8, title::MemoryAnswer, 1});
        }
        qs.push_back({qFaultRead, title::FaultAnswer, 25});
        for (const Q &q : qs) {
            t.got.clear();
            t.handOver({q.q});
            // Two answers are awaited, so the query must repeat while it stays the only entry in
            // the list.
            QVERIFY2(t.waitFor([&] { return t.countTitle(q.title, q.q.code) >= 2; }, 10000),
                     qPrintable(QStringLiteral("code %1").arg(q.q.code)));
            for (const auto &r : t.got) {
                if (r.code != q.q.code)
                    continue;
                QCOMPARE(r.block[2], q.title);
                QCOMPARE(int(r.block[0]), q.dataBytes + 3);
                QCOMPARE(r.block[std::size_t(r.block[0])], kEndByte);
            }
        }
        // Engine speed decoded the tester's way sits near idle.
        if (ecu == EcuML41) {
            t.got.clear();
            t.handOver({qMem003A});
            QVERIFY(t.waitFor([&] { return t.countTitle(title::MemoryAnswer, qcode::Mem003A) >= 1; }, 10000));
            const auto it = std::find_if(t.got.begin(), t.got.end(),
                                         [](const TAnswerRec &r) { return r.code == qcode::Mem003A; });
            // The raw byte times 40 gives engine speed: a byte of 20 reads as 800 rpm, inside the
            // 700 to 3000 window.
            const int rpm = it->block[3] * 40;
            QVERIFY2(rpm > 700 && rpm < 3000, qPrintable(QString::number(rpm)));
        }
        t.disconnect();
        QVERIFY(t.error.isEmpty());
    }

    void epromDownload_data()
    {
        QTest::addColumn<int>("ecu");
        // Both plans add up to the same total: 2520 x 13 + 8 = 32768 and 1024 x 32 = 32768.
        QTest::newRow("ML4.1: 2520 x 13 + 8 bytes") << int(EcuML41);
        QTest::newRow("M1.5: 1024 x 32 bytes") << int(EcuM15);
    }
    void epromDownload()
    {
        QFETCH(int, ecu);
        const EcuType type = EcuType(ecu);
        Tester t;
        t.start(defaultConfig(type), type == EcuM15 ? SettingM15 : SettingML41);
        QTRY_COMPARE_WITH_TIMEOUT(t.connectedType, ecu, 20000);
        QVERIFY(t.waitFor([&] { return t.countTitle(title::Ident, 0) >= 3; }, 10000));
        t.got.clear();
        // The acknowledge goes after the whole read plan, so once the reads are done the dialogue
        // carries on with acknowledges.
        t.list.QListClear();
        const auto plan = epromReadPlan(type);
        for (const auto &q : plan)
            t.list.QListAdd(q);
        t.list.QListAdd(qAck);
        t.list.handOver();
        // A full image read takes many blocks, so this wait is much longer than the others.
        QVERIFY(t.waitFor([&] { return t.countTitle(title::EpromAnswer, qcode::EpromRead) >= int(plan.size()); },
                          180000));
        QByteArray image;
        for (const auto &r : t.got)
            if (r.block[2] == title::EpromAnswer)
                image.append(reinterpret_cast<const char *>(r.block.data() + 3), r.block[0] - 3);
        QCOMPARE(image.size(), kEpromSize);
        QVERIFY(image == t.emulator()->eprom());
        // Every read was sent once: the dialogue carries on with acknowledges.
        QVERIFY(t.waitFor([&] { return t.countTitle(title::Ack, qcode::Ack) >= 3; }, 10000));
        // Counting exactly the plan size, now that acknowledges have followed, shows that no read
        // was repeated.
        QCOMPARE(t.countTitle(title::EpromAnswer, qcode::EpromRead), int(plan.size()));
        t.disconnect();
    }

    void faultEraseAndActuator_data()
    {
        QTest::addColumn<int>("ecu");
        QTest::newRow("ML4.1") << int(EcuML41);
        QTest::newRow("M1.5") << int(EcuM15);
    }
    void faultEraseAndActuator()
    {
        QFETCH(int, ecu);
        Tester t;
        t.start(defaultConfig(EcuType(ecu)), ecu == EcuM15 ? SettingM15 : SettingML41);
        QTRY_COMPARE_WITH_TIMEOUT(t.connectedType, ecu, 20000);
        QVERIFY(t.waitFor([&] { return t.countTitle(title::Ident, 0) >= 3; }, 10000));

        // Returns the latest fault answer or null; the checks below dereference it only after a
        // fault answer was awaited.
        auto lastFaultSet = [&t]() -> const TAnswerRec * {
            for (auto it = t.got.rbegin(); it != t.got.rend(); ++it)
                if (it->block[2] == title::FaultAnswer)
                    return &*it;
            return nullptr;
        };
        t.got.clear();
        t.handOver({qAck, qFaultRead});
        QVERIFY(t.waitFor([&] { return t.countTitle(title::FaultAnswer, qcode::FaultRead) >= 1; }, 10000));
        // block[3] holds the first fault code, which must match the first default fault.
        QCOMPARE(lastFaultSet()->block[3], defaultFaults()[0].code);

        // Erase: the fault tab's list gets the one-time erase query.
        t.list.QListAdd(qFaultErase);
        t.list.handOver();
        t.got.clear();
        // The answer to the erase, then the next fault read after it.
        auto readsAfterErase = [&t] {
            int n = 0;
            bool erased = false;
            for (const auto &r : t.got) {
                // Fault reads count only once the erase acknowledge has appeared, so stale answers
                // from before the erase are ignored.
                erased = erased || (r.code == qcode::FaultErase && r.block[2] == title::Ack);
                if (erased && r.code == qcode::FaultRead && r.block[2] == title::FaultAnswer)
                    ++n;
            }
            return n;
        };
        QVERIFY(t.waitFor([&] { return readsAfterErase() >= 1; }, 10000));
        QVERIFY(t.emulator()->faults().empty());
        // After the erase, all 25 fault bytes from block[3] to block[27] are zero.
        QCOMPARE(lastFaultSet()->block[3], std::uint8_t(0));
        QCOMPARE(std::vector<std::uint8_t>(lastFaultSet()->block.begin() + 3, lastFaultSet()->block.begin() + 28),
                 std::vector<std::uint8_t>(25, 0));

        // Actuator On: one-time query, then acknowledges; recorded once.
        const TQueryRec act = ecu == EcuM15 ? qActIacM15 : qActIacML41;
        t.handOver({act, qAck});
        QVERIFY(t.waitFor([&] { return t.countTitle(title::Ack, act.code) >= 1; }, 10000));
        // Waiting for 20 acknowledges gives a repeated actuator query time to appear; the record
        // count of one then shows it was sent once.
        QVERIFY(t.waitFor([&] { return t.countTitle(title::Ack, qcode::Ack) >= 20; }, 10000));
        const auto rec = t.emulator()->actuators();
        QCOMPARE(int(rec.size()), 1);
        // block[3] of the query is the actuator number the emulator records.
        QCOMPARE(rec[0].number, act.block[3]);
        t.disconnect();
    }

    void lineFaults_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<bool>("connects");
        QTest::addColumn<bool>("lost");
        QTest::newRow("silent after 5 blocks") << "silent" << true << true;
        QTest::newRow("block 5 cut") << "cut" << true << true;
        QTest::newRow("length byte above 35") << "long" << true << true;
        // The tester checks no complement and no echo value.
        QTest::newRow("wrong complement") << "complement" << true << false;
        // The missing echo of the end byte makes the tester take the next
        // block's length byte for it: out of step, the link times out.
        QTest::newRow("echo dropped") << "echo" << true << true;
        // The second sync byte is taken as the first key byte; the ECU gets
        // a wrong complement and drops out; the first block never comes.
        QTest::newRow("sync repeated") << "sync" << true << true;
        QTest::newRow("silence injected") << "inject" << true << true;
    }
    void lineFaults()
    {
        QFETCH(QString, fault);
        QFETCH(bool, connects);
        QFETCH(bool, lost);
        // Threads are recorded before the Tester's scope, so the final check runs after its
        // destructor has ended the connection.
        const QSet<QString> tasksBefore = tasks();
        {
            EmuConfig cfg = defaultConfig(EcuML41);
            if (fault == "silent")
                cfg.silentAfter = 5;
            else if (fault == "cut")
                cfg.cutBlock = 5;
            else if (fault == "long")
                cfg.longBlock = 5;
            else if (fault == "complement")
                cfg.wrongComplement = 2;
            else if (fault == "echo")
                cfg.dropEcho = 2;
            else if (fault == "sync")
                cfg.repeatSync = true;
            Tester t;
            t.start(cfg, SettingML41);
            // Waits for either outcome, because a row may expect that no connection is made.
            QTRY_VERIFY_WITH_TIMEOUT(t.connectedType >= 0 || t.noConnection, 20000);
            QCOMPARE(t.connectedType == EcuML41, connects);
            if (fault == "inject") {
                // The inject row turns silence on at run time, after five acknowledges, instead of
                // through the config.
                QVERIFY(t.waitFor([&] { return t.countTitle(title::Ack, 0) >= 5; }, 10000));
                t.emulator()->setSilent(true);
            } else {
                t.handOver({qAck, qMem003A});
            }
            if (lost) {
                QTRY_VERIFY_WITH_TIMEOUT(t.lost, 5000);
                QTRY_VERIFY_WITH_TIMEOUT(t.finished, 10000);
            } else {
                // With a wrong complement the dialogue keeps going: twenty memory answers arrive
                // and no loss is reported.
                QVERIFY(t.waitFor([&] { return t.countTitle(title::MemoryAnswer, qcode::Mem003A) >= 20; }, 10000));
                QVERIFY(!t.lost);
                t.disconnect();
            }
            QVERIFY(t.error.isEmpty());
        }
        // Every thread the connection, the port and the tester made is gone.
        QTRY_VERIFY_WITH_TIMEOUT(newTasks(tasksBefore).isEmpty(), 5000);
    }

    void emptyListEndsTheConnection()
    {
        // M1.5 play with no parameter hands over an empty list: the tester
        // has nothing to answer with, the ECU gives up, and the tester's
        // next receive times out.
        Tester t;
        t.start(defaultConfig(EcuM15), SettingM15);
        QTRY_COMPARE_WITH_TIMEOUT(t.connectedType, int(EcuM15), 20000);
        QVERIFY(t.waitFor([&] { return t.countTitle(title::Ack, 0) >= 2; }, 10000));
        t.handOver({});
        QTest::qWait(4000); // longer than the ECU's patience
        QVERIFY(!t.lost);   // the tester is still waiting for something to send
        t.handOver({qM15Frame12});
        QTRY_VERIFY_WITH_TIMEOUT(t.lost, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(t.finished, 10000);
        // After the loss the emulator is back in its idle phase, ready for a new session.
        QVERIFY(t.emulator()->phase() == EcuEmulator::Phase::Idle);
    }

    void tenConnectionsLeaveNothingBehind()
    {
        Tester t;
        // A first round lets Qt make its lazily created threads and files.
        t.start(defaultConfig(EcuM15), SettingM15);
        QTRY_COMPARE_WITH_TIMEOUT(t.connectedType, int(EcuM15), 20000);
        t.disconnect();
        // The baselines are taken after the first round, so threads and files Qt keeps from then
        // on are not counted as leaks.
        const int fds = openFds(), pt = ptys();
        const QSet<QString> tasksBefore = tasks();
        for (int i = 0; i < 10; ++i) {
            t.start(defaultConfig(EcuM15), SettingM15);
            QTRY_COMPARE_WITH_TIMEOUT(t.connectedType, int(EcuM15), 20000);
            // While connected: the emulator thread and the worker are there,
            // and so are both sides of the pseudo-terminal.
            QVERIFY(newTasks(tasksBefore).size() >= 2);
            // Two extra descriptors: master and slave of the session's pseudo-terminal.
            QCOMPARE(ptys(), pt + 2);
            t.got.clear();
            t.handOver({qM15Frame12});
            QVERIFY(t.waitFor([&] { return t.countTitle(title::M15Frame12Answer, qcode::M15Frame12) >= 3; }, 10000));
            t.disconnect();
            QVERIFY(t.lost);
            QCOMPARE(ptys(), pt);
            // The descriptor count must return exactly to the baseline after each of the ten
            // rounds.
            QCOMPARE(openFds(), fds);
            QTRY_VERIFY_WITH_TIMEOUT(newTasks(tasksBefore).isEmpty(), 5000);
        }
    }

    // The connection worker runs real-time where permitted; the virtual
    // ECU it makes must not take over that priority, or the two compete
    // for one core while the window and everything else starve.
    void virtualEcuThreadStaysOrdinary_data()
    {
        QTest::addColumn<int>("ecu");
        QTest::addColumn<int>("setting");
        QTest::newRow("ML4.1") << int(EcuML41) << int(SettingML41);
        QTest::newRow("M1.5 found by Auto") << int(EcuM15) << int(SettingAuto);
    }
    void virtualEcuThreadStaysOrdinary()
    {
        QFETCH(int, ecu);
        QFETCH(int, setting);
        // Without permission the worker cannot run real-time either, so there is nothing to
        // compare.
        if (!realtimePermitted())
            QSKIP("this user may not use real-time scheduling");
        // The baseline is 0, so the single real-time thread found later must belong to this
        // connection.
        QCOMPARE(realtimeThreads(), 0);
        Tester t;
        t.start(defaultConfig(EcuType(ecu)), EcuTypeSetting(setting));
        QTRY_COMPARE_WITH_TIMEOUT(t.connectedType, ecu, 20000);
        QVERIFY(t.waitFor([&] { return t.countTitle(title::Ident, 0) >= 3; }, 20000));
        // Exactly one: the connection worker itself.
        QCOMPARE(realtimeThreads(), 1);
        t.disconnect();
        // Once the worker has ended, no real-time thread is left.
        QTRY_COMPARE_WITH_TIMEOUT(realtimeThreads(), 0, 10000);
    }

    // The window's virtual ports behave like a car unless speed is asked
    // for: paced bytes with the ECU's delays and a real unit's idle timeout.
    void offeredVirtualEcuPacedUnlessFastAsked_data()
    {
        QTest::addColumn<int>("ecu");
        QTest::addColumn<QByteArray>("env");
        QTest::addColumn<bool>("paced");
        QTest::newRow("ML4.1, nothing asked") << int(EcuML41) << QByteArray() << true;
        QTest::newRow("M1.5, nothing asked") << int(EcuM15) << QByteArray() << true;
        // Only "fast", whatever its case, turns pacing off; any other value, such as "slow", still
        // paces.
        QTest::newRow("something else asked") << int(EcuML41) << QByteArray("slow") << true;
        QTest::newRow("ML4.1, fast") << int(EcuML41) << QByteArray("fast") << false;
        QTest::newRow("M1.5, FAST") << int(EcuM15) << QByteArray("FAST") << false;
    }
    void offeredVirtualEcuPacedUnlessFastAsked()
    {
        QFETCH(int, ecu);
        QFETCH(QByteArray, env);
        QFETCH(bool, paced);
        // hadSaved tells an unset variable from one set to an empty value, so the environment is
        // restored exactly.
        const QByteArray saved = qgetenv("KALVERIN_VIRTUAL_ECU");
        const bool hadSaved = qEnvironmentVariableIsSet("KALVERIN_VIRTUAL_ECU");
        if (env.isNull())
            qunsetenv("KALVERIN_VIRTUAL_ECU");
        else
            qputenv("KALVERIN_VIRTUAL_ECU", env);
        // The index picks the type: 1 gives M1.5 and 0 gives ML4.1; the environment is set around
        // both building the factory and calling it.
        std::unique_ptr<PortEndpoint> port = virtualEcuFactory(ecu == int(EcuM15) ? 1 : 0)();
        if (hadSaved)
            qputenv("KALVERIN_VIRTUAL_ECU", saved);
        else
            qunsetenv("KALVERIN_VIRTUAL_ECU");
        auto *v = dynamic_cast<VirtualEcuPort *>(port.get());
        QVERIFY(v);
        QVERIFY(v->emulator());
        const EmuConfig &c = v->emulator()->config();
        QCOMPARE(int(c.ecu), ecu);
        QCOMPARE(c.realtime, paced);
        // Paced ports use 1100 ms, like the simulator's --realtime default; unpaced ones keep the
        // default config's timeout.
        QCOMPARE(c.idleTimeoutMs, paced ? 1100.0 : defaultConfig(EcuML41).idleTimeoutMs);
        // The line's own rate: the one the type answers at.
        QCOMPARE(c.paceBaud, 0);
        // The offered port uses the type's default identification.
        QCOMPARE(c.ident.bosch, defaultConfig(EcuType(ecu)).ident.bosch);
    }

    // A connection through the window's virtual port is paced: the
    // emulator imposed the wire time and the ECU's delays on what it sent.
    void offeredVirtualEcuPacesTheLine()
    {
        const bool hadSaved = qEnvironmentVariableIsSet("KALVERIN_VIRTUAL_ECU");
        const QByteArray saved = qgetenv("KALVERIN_VIRTUAL_ECU");
        qunsetenv("KALVERIN_VIRTUAL_ECU");
        PortEndpointFactory f = virtualEcuFactory(0);
        if (hadSaved)
            qputenv("KALVERIN_VIRTUAL_ECU", saved);
        // The factory runs inside connectTo, possibly off the test thread, so the port pointer is
        // written and read under the mutex.
        VirtualEcuPort *port = nullptr;
        std::mutex m;
        Tester t;
        t.list.QListClear();
        t.list.QListAdd(qAck);
        t.list.handOver();
        QVERIFY(t.conn.connectTo(
            [&]() -> std::unique_ptr<PortEndpoint> {
                auto p = f();
                std::lock_guard l(m);
                port = dynamic_cast<VirtualEcuPort *>(p.get());
                return p;
            },
            SettingML41));
        QTRY_COMPARE_WITH_TIMEOUT(t.connectedType, int(EcuML41), 20000);
        auto stats = [&] {
            std::lock_guard l(m);
            return port ? port->paceStats() : PaceStats{};
        };
        // Sync, key bytes and identification blocks at 8861 baud with the
        // ECU's delays come to well over 100 ms of line time; unpaced, the
        // emulator imposes none.
        QTRY_VERIFY_WITH_TIMEOUT(stats().idealMs > 100.0, 20000);
        // The count of paced writes shows that pacing covered many individual writes, not one
        // large delay.
        QTRY_VERIFY_WITH_TIMEOUT(stats().pacedWrites > 20, 20000);
        t.conn.disconnectFromEcu();
        // Ends the connection before port, the mutex and the captured factory go out of scope.
        t.conn.waitForEnd();
    }

    // Unplugging the virtual adapter under a running connection ends it as
    // a lost connection, and leaves no thread behind.
    void unpluggedPortEndsTheConnection()
    {
        const QSet<QString> tasksBefore = tasks();
        // The descriptor baseline comes before the factory is made, so the check at the end covers
        // everything the unplugged port opened.
        const int fds = openFds();
        {
            VirtualEcuPort *port = nullptr;
            std::mutex m;
            PortEndpointFactory f = virtualEcuFactory(defaultConfig(EcuML41));
            Tester t;
            t.list.QListClear();
            t.list.QListAdd(qAck);
            t.list.handOver();
            QVERIFY(t.conn.connectTo(
                [&]() -> std::unique_ptr<PortEndpoint> {
                    auto p = f();
                    std::lock_guard l(m);
                    port = dynamic_cast<VirtualEcuPort *>(p.get());
                    return p;
                },
                SettingML41));
            QTRY_COMPARE_WITH_TIMEOUT(t.connectedType, int(EcuML41), 20000);
            QVERIFY(t.waitFor([&] { return t.countTitle(title::Ack, 0) >= 5; }, 10000));
            QVERIFY(!t.lost);
            {
                std::lock_guard l(m);
                QVERIFY(port);
                // After unplug the port has no device path and no emulator, while the connection
                // still holds the endpoint.
                port->unplug();
                QVERIFY(port->devicePath().isEmpty());
                QVERIFY(!port->emulator());
            }
            QTRY_VERIFY_WITH_TIMEOUT(t.lost, 5000);
            QTRY_VERIFY_WITH_TIMEOUT(t.finished, 10000);
        }
        // Checked outside the scope, after the Tester has joined the worker and the collector.
        QTRY_VERIFY_WITH_TIMEOUT(newTasks(tasksBefore).isEmpty(), 5000);
        QCOMPARE(openFds(), fds);
    }

    // Builds a virtual port with no connection: it owns one pseudo-terminal and exactly one
    // thread, and its destructor must release both before returning.
    void virtualPortAlone()
    {
        const int fds = openFds();
        const QSet<QString> before = tasks();
        QString path;
        QSet<QString> added;
        {
            VirtualEcuPort port(defaultConfig(EcuML41));
            path = port.devicePath();
            QVERIFY(path.startsWith(QLatin1String("/dev/pts/")));
            QVERIFY(QFileInfo::exists(path));
            QVERIFY(port.errorString().isEmpty());
            QVERIFY(port.emulator());
            added = tasks() - before;
            // The one new thread is the emulator's; the port itself starts no other.
            QCOMPARE(added.size(), 1); // the emulator's thread
        }
        // Gone when the destructor returns, not later.
        QVERIFY(!tasks().intersects(added));
        QCOMPARE(openFds(), fds);
        // The slave path vanishes once its pseudo-terminal is closed.
        QVERIFY(!QFileInfo::exists(path));
    }
};

QTEST_GUILESS_MAIN(TstEmuLink)
#include "tst_emulink.moc"
