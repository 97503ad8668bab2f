// The whole connection on a real QSerialPort: the test opens a
// pseudo-terminal pair and plays the ECU and the adapter's echo on the
// master side.
#include "Connection.h"
#include "QtSerialLine.h"

#include <QDir>
#include <QSerialPortInfo>
#include <QtTest>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <mutex>
#include <thread>

using namespace kalverin;

namespace {

using Bytes = std::vector<std::uint8_t>;

// The kernel's termios2, which carries a custom baud rate as a number.
struct KernelTermios2 {
    unsigned int c_iflag, c_oflag, c_cflag, c_lflag;
    unsigned char c_line;
    unsigned char c_cc[19];
    unsigned int c_ispeed, c_ospeed;
};
const unsigned long kTCGETS2 = _IOR('T', 0x2A, KernelTermios2);

// The ECU and the adapter on the master side, in packet mode so that the
// tester's purge is visible (the break is not, on a pseudo-terminal).
class PtyEcu {
public:
    PtyEcu(int master, int slave, std::vector<Bytes> blocks) : master_(master), slave_(slave), blocks_(std::move(blocks)) {}
    ~PtyEcu() { stop(); }

    void start() { thread_ = std::thread([this] { run(); }); }
    void stop()
    {
        stop_ = true;
        if (thread_.joinable())
            thread_.join();
    }
    std::vector<Bytes> testerBlocks()
    {
        std::lock_guard<std::mutex> l(m_);
        return got_;
    }
    Bytes keyAnswers()
    {
        std::lock_guard<std::mutex> l(m_);
        return keyAnswers_;
    }
    int baudAtSync() const { return baudAtSync_; }

private:
    enum State { WaitWake, Key1, Key2, Sending, Receiving, Silent };

    void put(std::uint8_t b) { (void)::write(master_, &b, 1); }
    // Next packet: true and a data byte, or a control packet handled here.
    bool next(std::uint8_t &b)
    {
        while (!stop_) {
            if (!pending_.empty()) {
                b = pending_.front();
                pending_.erase(pending_.begin());
                return true;
            }
            pollfd p{master_, POLLIN, 0};
            if (::poll(&p, 1, 50) <= 0)
                continue;
            std::uint8_t buf[256];
            const ssize_t n = ::read(master_, buf, sizeof buf);
            if (n <= 0)
                continue;
            if (buf[0] == TIOCPKT_DATA) {
                pending_.assign(buf + 1, buf + n);
            } else if (buf[0] & TIOCPKT_FLUSHREAD) {
                onFlush();
            }
        }
        return false;
    }
    void onFlush()
    {
        // The tester purged its input: the wake-up may be over.  Answer a
        // little later; a further purge simply throws the answer away.
        // Once the blocks have begun, purges belong to the teardown.
        pending_.clear();
        if (state_ != WaitWake && state_ != Key1)
            return;
        KernelTermios2 t{};
        baudAtFlush_ = ::ioctl(slave_, kTCGETS2, &t) == 0 ? static_cast<int>(t.c_ospeed) : -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        put(0x55);
        put(kKey1);
        state_ = Key1;
    }
    void sendNextBlockByte()
    {
        put(cur_[pos_]);
    }
    void beginBlock()
    {
        if (index_ >= blocks_.size()) {
            state_ = Silent;
            return;
        }
        cur_ = blocks_[index_++];
        pos_ = 0;
        state_ = Sending;
        sendNextBlockByte();
    }
    void run()
    {
        std::uint8_t x;
        while (next(x)) {
            // The adapter's echo.  Not once the ECU is silent: the closed
            // slave falls back to cooked mode and would echo it back.
            if (state_ != Silent)
                put(x);
            switch (state_) {
            case Key1:
                if (x == static_cast<std::uint8_t>(~kKey1)) {
                    baudAtSync_ = baudAtFlush_;
                    record(keyAnswers_, x);
                    put(kKey2);
                    state_ = Key2;
                }
                break;
            case Key2:
                if (x == static_cast<std::uint8_t>(~kKey2)) {
                    record(keyAnswers_, x);
                    beginBlock();
                }
                break;
            case Sending:
                if (x == static_cast<std::uint8_t>(~cur_[pos_])) {
                    ++pos_;
                    sendNextBlockByte();
                    if (pos_ == cur_[0]) {
                        state_ = Receiving;
                        in_.clear();
                    }
                }
                break;
            case Receiving:
                in_.push_back(x);
                if (in_.size() <= in_[0])
                    put(static_cast<std::uint8_t>(~x));
                if (in_.size() == std::size_t(in_[0]) + 1u) {
                    {
                        std::lock_guard<std::mutex> l(m_);
                        got_.push_back(in_);
                    }
                    beginBlock();
                }
                break;
            default:
                break;
            }
        }
    }
    void record(Bytes &where, std::uint8_t b)
    {
        std::lock_guard<std::mutex> l(m_);
        where.push_back(b);
    }

    static constexpr std::uint8_t kKey1 = 0x0A;
    static constexpr std::uint8_t kKey2 = 0x8A;
    int master_;
    int slave_;
    std::vector<Bytes> blocks_;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    std::atomic<int> baudAtSync_{0};
    int baudAtFlush_ = 0;
    Bytes pending_;
    State state_ = WaitWake;
    Bytes cur_;
    std::size_t pos_ = 0;
    std::size_t index_ = 0;
    Bytes in_;
    std::mutex m_;
    std::vector<Bytes> got_;
    Bytes keyAnswers_;
};

QSet<QString> threadIds()
{
    const QStringList l = QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    return QSet<QString>(l.begin(), l.end());
}

// Threads alive now that were not alive before.
int newThreads(const QSet<QString> &before)
{
    return int((threadIds() - before).size());
}

} // namespace

class TstPtyLine : public QObject {
    Q_OBJECT
private slots:
    void connectExchangeAndLose()
    {
        int master = -1, slave = -1;
        char name[128] = {};
        QVERIFY(::openpty(&master, &slave, name, nullptr, nullptr) == 0);
        int one = 1;
        QVERIFY(::ioctl(master, TIOCPKT, &one) == 0);
        const QString device = QString::fromLocal8Bit(name);

        PtyEcu ecu(master, slave,
                   {Bytes{0x03, 0x01, 0xF6, 0x03}, Bytes{0x05, 0x03, 0xF6, 0x41, 0x42, 0x03},
                    Bytes{0x03, 0x05, 0xF6, 0x03}});
        const QSet<QString> threadsBefore = threadIds();
        ecu.start();

        TQueryContainer queries;
        TAnswerContainer answers;
        SharedFlags flags;
        Theater theater;
        QueryList list(queries);
        list.QListAdd(qAck);
        list.handOver();

        QStringList events;
        {
            Connection conn(queries, answers, flags, theater);
            connect(&conn, &Connection::connecting, this, [&] { events << "connecting"; });
            connect(&conn, &Connection::noConnection, this, [&](const QString &r) { events << "noConnection:" + r; });
            connect(&conn, &Connection::connected, this, [&](int t) { events << QStringLiteral("connected:%1").arg(t); });
            connect(&conn, &Connection::connectionLost, this, [&] { events << "lost"; });
            connect(&conn, &Connection::workerError, this, [&](const QString &e) { events << "error:" + e; });
            connect(&conn, &Connection::finished, this, [&] { events << "finished"; });

            QVERIFY(conn.connectTo([device] { return std::make_unique<DevicePathEndpoint>(device); }, SettingML41));
            QTRY_VERIFY_WITH_TIMEOUT(events.contains("finished"), 60000);
            QCOMPARE(events, (QStringList{"connecting", "connected:0", "lost", "finished"}));
            QVERIFY(!conn.isActive());
        }
        ecu.stop();

        QCOMPARE(ecu.baudAtSync(), kBaudML41);
        QCOMPARE(ecu.keyAnswers(), (Bytes{0xF5, 0x75}));
        const auto sent = ecu.testerBlocks();
        QCOMPARE(int(sent.size()), 3);
        QCOMPARE(sent[0], (Bytes{0x03, 0x02, 0x09, 0x03}));
        QCOMPARE(sent[1], (Bytes{0x03, 0x04, 0x09, 0x03}));
        QCOMPARE(sent[2], (Bytes{0x03, 0x06, 0x09, 0x03}));
        QCOMPARE(answers.size(), 3);
        QCOMPARE(int(flags.DetectedEcuType.load()), int(EcuML41));
        QVERIFY(!flags.DialogueRunning.load());
        QCOMPARE(theater.size(), 0);

        // The port is closed: QSerialPort holds it exclusively while open.
        const int again = ::open(name, O_RDWR | O_NOCTTY | O_NONBLOCK);
        QVERIFY2(again >= 0, strerror(errno));
        ::close(again);
        // No thread is left behind.
        QTRY_COMPARE_WITH_TIMEOUT(newThreads(threadsBefore), 0, 20000);

        ::close(slave);
        ::close(master);
    }

    // A device that cannot be opened keeps the system's reason.
    void openFailureKeepsReason()
    {
        QtSerialLine line;
        QVERIFY(!line.open(QStringLiteral("/dev/kalverin-no-such-port"), kBaudML41));
        QVERIFY(!line.isOpen());
        QVERIFY2(line.errorString().contains(QStringLiteral("No such file"), Qt::CaseInsensitive) ||
                     line.errorString().contains(QStringLiteral("not found"), Qt::CaseInsensitive) ||
                     line.errorString().contains(QStringLiteral("exist"), Qt::CaseInsensitive),
                 qPrintable(line.errorString()));
    }

    // On a pseudo-terminal DTR fails and that is no open failure; the
    // custom rate is set; reads wait at most the read time-out.
    void ptyOpenAndTimedRead()
    {
        int master = -1, slave = -1;
        char name[128] = {};
        QVERIFY(::openpty(&master, &slave, name, nullptr, nullptr) == 0);
        QtSerialLine line;
        QVERIFY2(line.open(QString::fromLocal8Bit(name), kBaudML41), qPrintable(line.errorString()));
        QCOMPARE(line.actualBaudRate(), kBaudML41);
        std::uint8_t b = 0;
        QCOMPARE(line.read(&b, 1), 0); // nothing there: empty after the time-out
        const std::uint8_t out[] = {0x12, 0x34};
        QCOMPARE(line.write(out, 2), 2);
        std::uint8_t seen[2] = {};
        QCOMPARE(int(::read(master, seen, 2)), 2);
        QCOMPARE(int(seen[1]), 0x34);
        const std::uint8_t in[] = {0xAB, 0xCD, 0xEF};
        QCOMPARE(int(::write(master, in, 3)), 3);
        std::uint8_t got[3] = {};
        QCOMPARE(line.read(got, 1), 1);
        QCOMPARE(line.read(got + 1, 2), 2); // already buffered bytes count
        QCOMPARE(int(got[2]), 0xEF);
        line.close();
        QVERIFY(!line.isOpen());
        ::close(slave);
        ::close(master);
    }

    // A write that times out gives up its unsent bytes: they must not go
    // out ahead of the next write and put the next exchange out of step.
    void timedOutWriteIsDropped()
    {
        int master = -1, slave = -1;
        char name[128] = {};
        QVERIFY(::openpty(&master, &slave, name, nullptr, nullptr) == 0);
        QtSerialLine line;
        QVERIFY2(line.open(QString::fromLocal8Bit(name), kBaudML41), qPrintable(line.errorString()));
        // Output stopped (as a stalled adapter would): nothing leaves.
        QVERIFY(::tcflow(slave, TCOOFF) == 0);
        const std::uint8_t stale[] = {0x11, 0x22, 0x33};
        QElapsedTimer t;
        t.start();
        QCOMPARE(line.write(stale, 3), 0);
        QVERIFY(t.elapsed() >= SerialLine::kWriteConstantMs);
        QVERIFY(::tcflow(slave, TCOON) == 0);
        const std::uint8_t next = 0x44;
        QCOMPARE(line.write(&next, 1), 1);
        std::uint8_t seen[8] = {};
        int got = 0;
        for (int i = 0; i < 20 && got < 8; ++i) {
            pollfd p{master, POLLIN, 0};
            if (::poll(&p, 1, 100) <= 0)
                break;
            const ssize_t r = ::read(master, seen + got, sizeof seen - std::size_t(got));
            if (r <= 0)
                break;
            got += int(r);
        }
        QCOMPARE(got, 1);
        QCOMPARE(int(seen[0]), 0x44);
        line.close();
        ::close(slave);
        ::close(master);
    }

    // After opening, RTS is low and DTR high.  Needs a port with modem
    // lines (a pseudo-terminal has none): the first serial port that
    // reports them.
    void controlLinesAfterOpen()
    {
        QString device;
        for (const QSerialPortInfo &info : QSerialPortInfo::availablePorts()) {
            const int fd = ::open(info.systemLocation().toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
            if (fd < 0)
                continue;
            int bits = 0;
            const bool modem = ::ioctl(fd, TIOCMGET, &bits) == 0;
            ::close(fd);
            if (modem) {
                device = info.systemLocation();
                break;
            }
        }
        if (device.isEmpty())
            QSKIP("no serial port with modem lines on this machine");
        QtSerialLine line;
        QVERIFY2(line.open(device, kBaudM15), qPrintable(line.errorString()));
        int bits = 0;
        QVERIFY(::ioctl(line.handle(), TIOCMGET, &bits) == 0);
        line.close();
        QVERIFY2(!(bits & TIOCM_RTS), qPrintable(device + " has RTS raised"));
        QVERIFY2(bits & TIOCM_DTR, qPrintable(device + " has DTR low"));
    }

    // The other end going away (an unplugged adapter, an emulator that
    // ended) is a line failure that ends the worker, not a time-out to be
    // waited out byte after byte.
    void hangUpIsALineError()
    {
        int master = -1, slave = -1;
        char name[128] = {};
        QVERIFY(::openpty(&master, &slave, name, nullptr, nullptr) == 0);
        QtSerialLine line;
        QVERIFY2(line.open(QString::fromLocal8Bit(name), kBaudM15), qPrintable(line.errorString()));
        ::close(slave);
        ::close(master);
        std::uint8_t b = 0;
        QVERIFY_THROWS_EXCEPTION(SerialLineError, line.read(&b, 1));
        line.close();
        QVERIFY(!line.isOpen());
    }
};

QTEST_GUILESS_MAIN(TstPtyLine)
#include "tst_ptyline.moc"
