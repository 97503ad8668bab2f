// The pseudo-terminal transport with a plain QSerialPort as the tester:
// wake-up only at the emulated type's rate, restart on every purge and
// on every close, connections one after another.
#include "PtyEcuServer.h"

#include <QSerialPort>
#include <QtTest>

#include <thread>

using namespace kalverin;
using namespace kalverin::emu;

namespace {

struct Served {
    explicit Served(EmuConfig cfg) : server(std::move(cfg))
    {
        QString err;
        ok = server.open(&err);
        if (ok)
            thread = std::thread([this] { server.run(); });
    }
    ~Served()
    {
        server.stop();
        if (thread.joinable())
            thread.join();
    }
    PtyEcuServer server;
    std::thread thread;
    bool ok = false;
};

bool openPort(QSerialPort &p, const QString &path, int baud)
{
    p.setPortName(path);
    if (!p.open(QIODevice::ReadWrite))
        return false;
    p.setDataBits(QSerialPort::Data8);
    p.setParity(QSerialPort::NoParity);
    p.setStopBits(QSerialPort::OneStop);
    p.setFlowControl(QSerialPort::NoFlowControl);
    return p.setBaudRate(baud) && p.baudRate() == baud;
}

// Reads until n bytes came or ms passed.
QByteArray readSome(QSerialPort &p, int n, int ms)
{
    QByteArray got;
    QElapsedTimer t;
    t.start();
    while (got.size() < n && t.elapsed() < ms) {
        if (p.bytesAvailable() == 0)
            p.waitForReadyRead(20);
        got += p.read(n - got.size());
    }
    return got;
}

void writeByte(QSerialPort &p, quint8 b)
{
    p.write(reinterpret_cast<const char *>(&b), 1);
    p.waitForBytesWritten(1000);
}

} // namespace

class TstPtyServer : public QObject {
    Q_OBJECT
private slots:
    void wakeOnlyAtOwnRate_data()
    {
        QTest::addColumn<int>("ecu");
        QTest::addColumn<int>("baud");
        QTest::addColumn<bool>("answers");
        QTest::newRow("ML4.1 at 8861") << int(EcuML41) << 8861 << true;
        QTest::newRow("ML4.1 at 9600") << int(EcuML41) << 9600 << false;
        QTest::newRow("M1.5 at 9600") << int(EcuM15) << 9600 << true;
        QTest::newRow("M1.5 at 8861") << int(EcuM15) << 8861 << false;
    }
    void wakeOnlyAtOwnRate()
    {
        QFETCH(int, ecu);
        QFETCH(int, baud);
        QFETCH(bool, answers);
        Served s(defaultConfig(EcuType(ecu)));
        QVERIFY(s.ok);
        QSerialPort p;
        QVERIFY(openPort(p, s.server.slavePath(), baud));
        // Nothing before the purge.
        QCOMPARE(readSome(p, 1, 300), QByteArray());
        p.clear();
        if (answers) {
            QCOMPARE(readSome(p, 2, 5000), QByteArray("\x55\x01", 2));
        } else {
            QCOMPARE(readSome(p, 1, 500), QByteArray());
            QCOMPARE(s.server.emulator().stats().wakeUps, 0);
        }
        QTRY_VERIFY_WITH_TIMEOUT(s.server.paceStats().purges >= 1, 5000);
    }

    void purgeAndCloseStartOver()
    {
        Served s(defaultConfig(EcuM15));
        QVERIFY(s.ok);
        for (int round = 0; round < 3; ++round) {
            QSerialPort p;
            QVERIFY(openPort(p, s.server.slavePath(), 9600));
            p.clear();
            QCOMPARE(readSome(p, 2, 5000), QByteArray("\x55\x01", 2));
            // A purge in the middle of the key bytes starts the wake-up again.
            p.clear();
            QCOMPARE(readSome(p, 2, 5000), QByteArray("\x55\x01", 2));
            writeByte(p, 0xFE);
            QCOMPARE(readSome(p, 2, 5000), QByteArray("\xFE\x8A", 2));
            writeByte(p, 0x75);
            // Echo, then the length byte of the first identification block.
            const QByteArray b = readSome(p, 2, 5000);
            QCOMPARE(b.size(), 2);
            QCOMPARE(quint8(b[0]), quint8(0x75));
            QCOMPARE(quint8(b[1]), quint8(13));
            QTRY_COMPARE_WITH_TIMEOUT(s.server.emulator().stats().sessions, round + 1, 5000);
            p.close();
            // The emulator notices the close and waits for the next tester.
            QTRY_COMPARE_WITH_TIMEOUT(s.server.paceStats().closes, round + 1, 5000);
            QCOMPARE(s.server.emulator().phase(), EcuEmulator::Phase::Idle);
        }
    }

    void pacedTimeAccounting()
    {
        // The time the paced emulator imposes, summed per byte: wire time
        // of each byte (10 bits) plus the ECU's own pauses.  Bookkeeping
        // only: nothing here depends on how fast the machine is.
        EmuConfig cfg = defaultConfig(EcuM15);
        cfg.realtime = true;
        cfg.paceBaud = 100000; // 0.1 ms a byte
        cfg.byteDelayMs = 0.5;
        cfg.blockDelayMs = 2.0;
        cfg.syncDelayMs = 3.0;
        Served s(cfg);
        QVERIFY(s.ok);
        QSerialPort p;
        QVERIFY(openPort(p, s.server.slavePath(), 9600));
        const double before = s.server.paceStats().idealMs;
        p.clear();
        QCOMPARE(readSome(p, 2, 5000), QByteArray("\x55\x01", 2));
        QVERIFY(qFuzzyCompare(s.server.paceStats().idealMs - before, (3.0 + 0.1) + (0.5 + 0.1)));
        writeByte(p, 0xFE);
        QCOMPARE(readSome(p, 2, 5000), QByteArray("\xFE\x8A", 2));
        QVERIFY(qFuzzyCompare(s.server.paceStats().idealMs - before, 3.7 + 0.1 + 0.6));
        writeByte(p, 0x75);
        QCOMPARE(readSome(p, 2, 5000).size(), 2); // echo, then the first block's length byte
        QVERIFY(qFuzzyCompare(s.server.paceStats().idealMs - before, 4.4 + 0.1 + 2.1));
        QVERIFY(s.server.paceStats().pacedWrites >= 6);
    }

    void echoOfEveryTesterByte()
    {
        Served s(defaultConfig(EcuML41));
        QVERIFY(s.ok);
        QSerialPort p;
        QVERIFY(openPort(p, s.server.slavePath(), 8861));
        // No wake-up: only the adapter's echo.
        const QByteArray junk("\x10\x20\x30", 3);
        p.write(junk);
        p.waitForBytesWritten(1000);
        QCOMPARE(readSome(p, 3, 5000), junk);
    }
};

QTEST_GUILESS_MAIN(TstPtyServer)
#include "tst_ptyserver.moc"
