// The Windows pieces that need no ECU: the settings in the registry key
// with the value types the tester has always used, the port list from the
// system's serial-port map, file names Windows keeps for devices, and the
// report file replaced in one step.
#include "AppSettings.h"
#include "ConsoleEvents.h"
#include "OutputPlan.h"
#include "PortList.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <csignal>
#include <thread>

#include <windows.h>

using namespace kalverin;

namespace {

// A value under HKEY_CURRENT_USER\SOFTWARE\Kalverin: its type and data.
bool regValue(const wchar_t *name, DWORD &type, QByteArray &data)
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, L"SOFTWARE\\Kalverin", 0, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    DWORD size = 0;
    LONG r = RegQueryValueExW(key, name, nullptr, &type, nullptr, &size);
    if (r == ERROR_SUCCESS) {
        data.resize(int(size));
        r = RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE *>(data.data()), &size);
    }
    RegCloseKey(key);
    return r == ERROR_SUCCESS;
}

} // namespace

class TstWinPlatform : public QObject {
    Q_OBJECT
private slots:
    void settingsInTheRegistryKey();
    void portListFromTheSystemMap();
    void deviceNames_data();
    void deviceNames();
    void plannedOutputsRefuseDeviceNames();
    void consoleEvents_data();
    void consoleEvents();
    void consoleEventsWithoutOwner();
};

void TstWinPlatform::settingsInTheRegistryKey()
{
    {
        AppSettings s;
        s.writeString(QStringLiteral("IFace"), QStringLiteral("ENG"));
        s.writeBool(QStringLiteral("ES"), true);
        s.writeInt(QStringLiteral("COMPort"), 3);
        s.sync();
    }
    DWORD type = 0;
    QByteArray data;
    QVERIFY(regValue(L"COMPort", type, data));
    QCOMPARE(type, DWORD(REG_DWORD));
    QCOMPARE(*reinterpret_cast<const DWORD *>(data.constData()), DWORD(3));
    QVERIFY(regValue(L"ES", type, data));
    QCOMPARE(type, DWORD(REG_DWORD));
    QCOMPARE(*reinterpret_cast<const DWORD *>(data.constData()), DWORD(1));
    QVERIFY(regValue(L"IFace", type, data));
    QCOMPARE(type, DWORD(REG_SZ));
    QCOMPARE(QString::fromWCharArray(reinterpret_cast<const wchar_t *>(data.constData())), QStringLiteral("ENG"));
    // And read back through the same store.
    AppSettings s;
    QCOMPARE(s.readInt(QStringLiteral("COMPort"), 0), 3);
    QCOMPARE(s.readBool(QStringLiteral("ES"), false), true);
}

void TstWinPlatform::portListFromTheSystemMap()
{
    // Two ports in the system's map (as a driver enters them): listed after
    // the virtual ECUs, COM2 before COM17.
    HKEY key = nullptr;
    QCOMPARE(RegCreateKeyExW(HKEY_LOCAL_MACHINE, L"HARDWARE\\DEVICEMAP\\SERIALCOMM", 0, nullptr, REG_OPTION_VOLATILE,
                             KEY_ALL_ACCESS, nullptr, &key, nullptr),
             LONG(ERROR_SUCCESS));
    const wchar_t com17[] = L"COM17";
    const wchar_t com2[] = L"COM2";
    RegSetValueExW(key, L"\\Device\\KalverinTest17", 0, REG_SZ, reinterpret_cast<const BYTE *>(com17), sizeof com17);
    RegSetValueExW(key, L"\\Device\\KalverinTest2", 0, REG_SZ, reinterpret_cast<const BYTE *>(com2), sizeof com2);
    const QList<PortEntry> list = buildPortList(QString());
    RegDeleteValueW(key, L"\\Device\\KalverinTest17");
    RegDeleteValueW(key, L"\\Device\\KalverinTest2");
    RegCloseKey(key);

    QVERIFY(list.size() >= 4);
    QCOMPARE(list.at(0).virtualEcu, 0);
    QCOMPARE(list.at(1).virtualEcu, 1);
    QStringList devices;
    for (const PortEntry &e : list)
        devices << e.device;
    const int i2 = devices.indexOf(QStringLiteral("COM2"));
    const int i17 = devices.indexOf(QStringLiteral("COM17"));
    QVERIFY2(i2 >= 2 && i17 > i2, qPrintable(devices.join(QLatin1Char(','))));
}

void TstWinPlatform::deviceNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("why");
    const int ok = int(OutputRefusal::Why::Exists);
    const int device = int(OutputRefusal::Why::DeviceName);
    const int ending = int(OutputRefusal::Why::BadEnding);
    QTest::newRow("plain") << QStringLiteral("car.csv") << ok;
    QTest::newRow("NUL") << QStringLiteral("NUL") << device;
    QTest::newRow("nul with an extension") << QStringLiteral("nul.csv") << device;
    QTest::newRow("con") << QStringLiteral("con.pdf") << device;
    QTest::newRow("COM1") << QStringLiteral("COM1.bin") << device;
    QTest::newRow("LPT9") << QStringLiteral("lpt9") << device;
    QTest::newRow("COM10 is a name") << QStringLiteral("COM10.bin") << ok;
    QTest::newRow("console") << QStringLiteral("CONSOLE.txt") << ok;
    QTest::newRow("trailing dot") << QStringLiteral("report.") << ending;
    QTest::newRow("trailing space") << QStringLiteral("report.pdf ") << ending;
}

void TstWinPlatform::deviceNames()
{
    QFETCH(QString, name);
    QFETCH(int, why);
    QCOMPARE(int(windowsNameProblem(name)), why);
}

void TstWinPlatform::plannedOutputsRefuseDeviceNames()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString good = dir.filePath(QStringLiteral("car.csv"));
    const QString nul = dir.filePath(QStringLiteral("NUL.csv"));
    const OutputCheck c = checkOutputs({{OutputKind::Recording, good, true}, {OutputKind::Image, nul, true}});
    QCOMPARE(c.refusals.size(), 1);
    QCOMPARE(c.refusals.first().path, nul);
    QCOMPARE(c.refusals.first().why, OutputRefusal::Why::DeviceName);
    QVERIFY(!outputRefusalReason(c.refusals.first(), Lang::English).isEmpty());
}

void TstWinPlatform::consoleEvents_data()
{
    QTest::addColumn<int>("event");
    QTest::addColumn<int>("signal"); // 0: not taken
    QTest::addColumn<bool>("waits"); // the system ends the process on return
    QTest::newRow("Ctrl+C") << int(CTRL_C_EVENT) << int(SIGINT) << false;
    QTest::newRow("Ctrl+Break") << int(CTRL_BREAK_EVENT) << int(SIGBREAK) << false;
    QTest::newRow("console closed") << int(CTRL_CLOSE_EVENT) << int(SIGTERM) << true;
    QTest::newRow("logoff") << int(CTRL_LOGOFF_EVENT) << int(SIGTERM) << true;
    QTest::newRow("shutdown") << int(CTRL_SHUTDOWN_EVENT) << int(SIGTERM) << true;
    QTest::newRow("unknown event") << 77 << 0 << false;
}

// The system's side is played by a thread of its own calling the handler;
// the owner's thread (this one) gets the signal through its event queue.
void TstWinPlatform::consoleEvents()
{
    QFETCH(int, event);
    QFETCH(int, signal);
    QFETCH(bool, waits);
    QList<int> got;
    std::atomic<bool> returned{false};
    bool returnedBeforeDone = false;
    ConsoleEvents *events = nullptr;
    ConsoleEvents owner([&](int sig) {
        got.append(sig);
        // A shutdown takes a while (actuator off, files written): the
        // handler must still be waiting when it is over.
        QTest::qWait(300);
        returnedBeforeDone = returned;
        events->done();
    });
    events = &owner;
    QVERIFY(owner.isActive());
    // One owner at a time: a second one installs nothing.
    ConsoleEvents second([](int) {});
    QVERIFY(!second.isActive());

    bool taken = false;
    std::thread system([&] {
        taken = ConsoleEvents::handle(DWORD(event));
        returned = true;
    });
    QTRY_VERIFY_WITH_TIMEOUT(returned, ConsoleEvents::kCloseWaitMs + 2000);
    system.join();
    QCOMPARE(taken, signal != 0);
    if (signal == 0) {
        QTest::qWait(50);
        QVERIFY(got.isEmpty());
        return;
    }
    QTRY_COMPARE(got, QList<int>{signal});
    if (waits)
        QVERIFY2(!returnedBeforeDone, "the handler returned before the shutdown was done");
}

void TstWinPlatform::consoleEventsWithoutOwner()
{
    {
        ConsoleEvents gone([](int) {});
    }
    // No program left to end cleanly: the system's default applies.
    QVERIFY(!ConsoleEvents::handle(CTRL_CLOSE_EVENT));
}

QTEST_GUILESS_MAIN(TstWinPlatform)
#include "tst_winplatform.moc"
