// The Win32 serial line against a real peer: a COM port that the test's
// Wine prefix maps to a pseudo-terminal, served by the native emulator as
// an ML4.1 with the adapter's echo, which the tests' 9600 baud never wakes
// (tests/windows/with-ecusim.sh sets it up
// and names the port in KALVERIN_TEST_COM).  Bytes go both ways, a read
// with nothing to come times out, the break is set and cleared, and a rate
// the driver does not make is refused with the rate it made.
#include "WinSerialLine.h"

#include <QElapsedTimer>
#include <QtTest>

using namespace kalverin;

class TstWinLine : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void echoBothWays();
    void readTimesOut();
    void breakSetAndCleared();
    void rateNotMadeIsRefused();
    void missingPortSaysWhy();

private:
    QString port_;
};

void TstWinLine::initTestCase()
{
    port_ = qEnvironmentVariable("KALVERIN_TEST_COM");
    if (port_.isEmpty())
        QSKIP("no COM port mapped to a peer (run through with-ecusim.sh)");
}

void TstWinLine::echoBothWays()
{
    WinSerialLine line;
    QVERIFY2(line.open(port_, 9600), qPrintable(line.errorString()));
    QCOMPARE(line.actualBaudRate(), 9600);
    // The adapter echoes every byte of ours; no ECU is awake to answer.
    const std::uint8_t out[3] = {0x12, 0xA5, 0x00};
    QCOMPARE(line.write(out, 3), 3);
    std::uint8_t in[3] = {};
    QCOMPARE(line.read(in, 3), 3);
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(in), 3), QByteArray(reinterpret_cast<const char *>(out), 3));
    line.close();
    QVERIFY(!line.isOpen());
}

void TstWinLine::readTimesOut()
{
    WinSerialLine line;
    QVERIFY2(line.open(port_, 9600), qPrintable(line.errorString()));
    std::uint8_t b = 0;
    QElapsedTimer t;
    t.start();
    QCOMPARE(line.read(&b, 1), 0);
    // The read gives up at its time-out, not at once and not never.
    QVERIFY2(t.elapsed() >= SerialLine::kReadTimeoutMs - 50, qPrintable(QString::number(t.elapsed())));
    QVERIFY2(t.elapsed() < 5 * SerialLine::kReadTimeoutMs, qPrintable(QString::number(t.elapsed())));
}

void TstWinLine::breakSetAndCleared()
{
    WinSerialLine line;
    QVERIFY2(line.open(port_, 9600), qPrintable(line.errorString()));
    QVERIFY2(line.setBreakChecked(true), qPrintable(line.errorString()));
    QVERIFY2(line.setBreakChecked(false), qPrintable(line.errorString()));
    // The line still carries bytes after the break.
    const std::uint8_t out = 0x5A;
    QCOMPARE(line.write(&out, 1), 1);
    std::uint8_t in = 0;
    QCOMPARE(line.read(&in, 1), 1);
    QCOMPARE(in, out);
}

void TstWinLine::rateNotMadeIsRefused()
{
    // Wine makes 8861 baud on a pseudo-terminal as 38400 (a real FTDI or
    // PL2303 driver makes it): the open must fail and say so.
    WinSerialLine line;
    const bool opened = line.open(port_, 8861);
    if (opened) {
        QCOMPARE(line.actualBaudRate(), 8861);
        return;
    }
    QVERIFY(!line.isOpen());
    QVERIFY2(line.errorString().contains(QLatin1String("8861")), qPrintable(line.errorString()));
    QVERIFY2(line.errorString().contains(QLatin1String("38400")), qPrintable(line.errorString()));
}

void TstWinLine::missingPortSaysWhy()
{
    WinSerialLine line;
    QVERIFY(!line.open(QStringLiteral("COM199"), 9600));
    QVERIFY(!line.errorString().isEmpty());
    QVERIFY2(line.errorString().contains(QLatin1String("COM199")), qPrintable(line.errorString()));
}

QTEST_GUILESS_MAIN(TstWinLine)
#include "tst_winline.moc"
