// The adapter check: sysfs findings on fake FTDI, PL2303, CH340, CP210x and
// built-in ports, the permission finding for each open failure, and the
// port findings on real pseudo-terminals, one with the emulator (and its
// adapter echo) behind it and one with nothing.
#include "AdapterCheck.h"
#include "AdapterCheckTexts.h"
#include "VirtualEcuPort.h"

#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <pty.h>
#include <unistd.h>

using namespace kalverin;

Q_DECLARE_METATYPE(kalverin::CheckVerdict)

namespace {

void writeFile(const QString &path, const QByteArray &text)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(text);
}

void link(const QString &target, const QString &linkPath)
{
    QDir().mkpath(QFileInfo(linkPath).path());
    QVERIFY2(QFile::link(target, linkPath), qPrintable(linkPath));
}

// A sysfs tree shaped like the kernel's: the tty class entry links to the
// port device under the USB interface under the USB device; the port's
// driver links into bus/usb-serial/drivers.
void fakeUsbTty(const QString &root, const QString &tty, const QString &driver, const QString &vid,
                const QString &pid, const QString &product, int latency)
{
    const QString usbDev = root + "/devices/pci0000:00/0000:00:14.0/usb1/1-1";
    const QString port = usbDev + "/1-1:1.0/" + tty;
    QDir().mkpath(port);
    writeFile(usbDev + "/idVendor", vid.toLatin1() + "\n");
    writeFile(usbDev + "/idProduct", pid.toLatin1() + "\n");
    writeFile(usbDev + "/product", product.toLatin1() + "\n");
    writeFile(usbDev + "/1-1:1.0/bInterfaceNumber", "00\n");
    QDir().mkpath(root + "/bus/usb-serial/drivers/" + driver);
    link("../../../../../../../bus/usb-serial/drivers/" + driver, port + "/driver");
    if (latency >= 0)
        writeFile(port + "/latency_timer", QByteArray::number(latency) + "\n");
    QDir().mkpath(root + "/class/tty/" + tty);
    link("../../../devices/pci0000:00/0000:00:14.0/usb1/1-1/1-1:1.0/" + tty, root + "/class/tty/" + tty + "/device");
}

const AdapterCheckItem *find(const std::vector<AdapterCheckItem> &items, const QString &id)
{
    for (const auto &i : items)
        if (i.id == id)
            return &i;
    return nullptr;
}

} // namespace

class TstAdapterCheck : public QObject {
    Q_OBJECT
private slots:
    void sysfs_data()
    {
        QTest::addColumn<QString>("driver");
        QTest::addColumn<int>("latency");
        QTest::addColumn<CheckVerdict>("driverVerdict");
        QTest::addColumn<int>("latencyVerdict"); // -1: no latency finding
        QTest::addColumn<QString>("mustSay");
        QTest::newRow("FTDI at 16 ms") << "ftdi_sio" << 16 << CheckVerdict::Ok << int(CheckVerdict::Warning) << "FTDI";
        QTest::newRow("FTDI at 1 ms") << "ftdi_sio" << 1 << CheckVerdict::Ok << int(CheckVerdict::Ok) << "FTDI";
        QTest::newRow("FTDI at 2 ms") << "ftdi_sio" << 2 << CheckVerdict::Ok << int(CheckVerdict::Ok) << "FTDI";
        QTest::newRow("FTDI at 3 ms") << "ftdi_sio" << 3 << CheckVerdict::Ok << int(CheckVerdict::Warning) << "FTDI";
        QTest::newRow("FTDI, timer unreadable") << "ftdi_sio" << -1 << CheckVerdict::Ok << int(CheckVerdict::Warning) << "FTDI";
        QTest::newRow("PL2303") << "pl2303" << -1 << CheckVerdict::Ok << -1 << "PL2303";
        QTest::newRow("CH340") << "ch341-uart" << -1 << CheckVerdict::Warning << -1 << "200 ms";
        QTest::newRow("CP210x") << "cp210x" << -1 << CheckVerdict::Note << -1 << "CP210x";
        QTest::newRow("unknown USB driver") << "mos7720" << -1 << CheckVerdict::Warning << -1 << "mos7720";
    }
    void sysfs()
    {
        QFETCH(QString, driver);
        QFETCH(int, latency);
        QFETCH(CheckVerdict, driverVerdict);
        QFETCH(int, latencyVerdict);
        QFETCH(QString, mustSay);
        QTemporaryDir root;
        fakeUsbTty(root.path(), "ttyUSB0", driver, "0403", "6001", "USB <-> Serial", latency);

        const TtySysfsInfo info = inspectTty(QStringLiteral("/dev/ttyUSB0"), root.path());
        QCOMPARE(info.name, QStringLiteral("ttyUSB0"));
        QVERIFY(info.known);
        QCOMPARE(info.driver, driver);
        QVERIFY(info.usb);
        QCOMPARE(info.vendorId, QStringLiteral("0403"));
        QCOMPARE(info.productId, QStringLiteral("6001"));
        QCOMPARE(info.latencyMs, latency);

        const auto items = checkSysfs(info);
        const AdapterCheckItem *d = find(items, "driver");
        QVERIFY(d);
        QCOMPARE(d->verdict, driverVerdict);
        QVERIFY2(adapterText(d->found, Lang::English).contains(mustSay), qPrintable(adapterText(d->found, Lang::English)));
        for (const Lang lang : {Lang::Russian, Lang::German}) {
            const QString t = adapterText(d->found, lang);
            QVERIFY(!t.isEmpty() && t != adapterText(d->found, Lang::English));
            QCOMPARE(t.contains(info.driver), adapterText(d->found, Lang::English).contains(info.driver));
        }
        QCOMPARE(adapterText(d->todo, Lang::English).isEmpty(), adapterText(d->todo, Lang::Russian).isEmpty());
        if (driverVerdict == CheckVerdict::Warning)
            QVERIFY(!adapterText(d->todo, Lang::English).isEmpty());
        const AdapterCheckItem *l = find(items, "latency");
        QCOMPARE(l != nullptr, latencyVerdict >= 0);
        if (l) {
            QCOMPARE(int(l->verdict), latencyVerdict);
            QCOMPARE(l->values.value("latency_ms").toInt(), latency);
            if (l->verdict == CheckVerdict::Warning) {
                for (const QString &t : {adapterText(l->todo, Lang::English), adapterText(l->todo, Lang::Russian)}) {
                    QVERIFY2(t.contains("echo 1 | sudo tee /sys/bus/usb-serial/devices/ttyUSB0/latency_timer"), qPrintable(t));
                    if (latency > 2)
                        QVERIFY(t.contains("ATTR{latency_timer}=\"1\"") && t.contains("/etc/udev/rules.d/"));
                }
                if (latency > 2)
                    QVERIFY(adapterText(l->found, Lang::English).contains(QString::number(latency) + " ms"));
            }
        }
    }

    // The port is found through its /dev/serial/by-id link; ports without a
    // USB device or without a sysfs entry are told apart.
    void otherPorts()
    {
        QTemporaryDir root;
        fakeUsbTty(root.path(), "ttyUSB3", "ftdi_sio", "0403", "6015", "FT230X Basic UART", 16);
        QTemporaryDir dev;
        writeFile(dev.path() + "/ttyUSB3", "");
        link("../../ttyUSB3", dev.path() + "/serial/by-id/usb-FTDI_FT230X_Basic_UART_D30A5F3B-if00-port0");
        const TtySysfsInfo byId =
            inspectTty(dev.path() + "/serial/by-id/usb-FTDI_FT230X_Basic_UART_D30A5F3B-if00-port0", root.path());
        QCOMPARE(byId.name, QStringLiteral("ttyUSB3"));
        QCOMPARE(byId.latencyMs, 16);
        QCOMPARE(byId.product, QStringLiteral("FT230X Basic UART"));

        // A built-in port: a driver but no USB device above it.
        QDir().mkpath(root.path() + "/devices/platform/serial8250/tty/ttyS0");
        QDir().mkpath(root.path() + "/bus/platform/drivers/serial8250");
        link("../../../../../bus/platform/drivers/serial8250", root.path() + "/devices/platform/serial8250/tty/ttyS0/driver");
        QDir().mkpath(root.path() + "/class/tty/ttyS0");
        link("../../../devices/platform/serial8250/tty/ttyS0", root.path() + "/class/tty/ttyS0/device");
        const auto s0 = checkSysfs(inspectTty("/dev/ttyS0", root.path()));
        QCOMPARE(int(s0.size()), 1);
        QCOMPARE(s0[0].verdict, CheckVerdict::Note);
        QVERIFY(adapterText(s0[0].found, Lang::English).contains("serial8250"));
        QVERIFY(!s0[0].values.value("usb").toBool());

        // A pseudo-terminal is not in sysfs at all.
        const auto pts = checkSysfs(inspectTty("/dev/pts/7", root.path()));
        QCOMPARE(int(pts.size()), 1);
        QCOMPARE(pts[0].verdict, CheckVerdict::Note);
        QVERIFY(adapterText(pts[0].found, Lang::English).contains("pseudo-terminal"));
    }

    void permission_data()
    {
        QTest::addColumn<int>("err");
        QTest::addColumn<CheckVerdict>("verdict");
        QTest::addColumn<QString>("todoSays");
        QTest::newRow("opened") << 0 << CheckVerdict::Ok << QString();
        QTest::newRow("permission denied") << int(EACCES) << CheckVerdict::Problem << "sudo usermod -aG dialout $USER";
        QTest::newRow("busy") << int(EBUSY) << CheckVerdict::Problem << "Close the other program";
        QTest::newRow("gone") << int(ENOENT) << CheckVerdict::Problem << "Plug the adapter in";
    }
    void permission()
    {
        QFETCH(int, err);
        QFETCH(CheckVerdict, verdict);
        QFETCH(QString, todoSays);
        const AdapterCheckItem i = permissionItem("/dev/ttyUSB0", err, "dialout", false);
        QCOMPARE(i.id, QStringLiteral("permission"));
        QCOMPARE(i.verdict, verdict);
        QVERIFY2(adapterText(i.todo, Lang::English).contains(todoSays), qPrintable(adapterText(i.todo, Lang::English)));
        if (!todoSays.isEmpty())
            QVERIFY(!adapterText(i.todo, Lang::Russian).isEmpty());
        QCOMPARE(i.values.value("errno").toInt(), err);
    }

    // The port part on a real pseudo-terminal with the emulator behind it:
    // both rates taken and read back, the echo there, the break quick.
    void emulatorPort()
    {
        VirtualEcuPort ecu(emu::defaultConfig(EcuML41));
        QVERIFY2(!ecu.devicePath().isEmpty(), qPrintable(ecu.errorString()));
        QTemporaryDir root;
        AdapterCheckOptions o;
        o.port = ecu.devicePath();
        o.sysfsRoot = root.path();
        const auto items = checkAdapter(o);
        QStringList ids;
        for (const auto &i : items)
            ids << i.id;
        QCOMPARE(ids, (QStringList{"driver", "permission", "baud-8861", "baud-9600", "echo", "break"}));
        QCOMPARE(find(items, "permission")->verdict, CheckVerdict::Ok);
        for (const int baud : {8861, 9600}) {
            const AdapterCheckItem *b = find(items, QStringLiteral("baud-%1").arg(baud));
            QCOMPARE(b->verdict, CheckVerdict::Ok);
            QCOMPARE(b->values.value("baud_set").toInt(), baud);
            QVERIFY(adapterText(b->found, Lang::English).contains(QString::number(baud)));
        }
        const AdapterCheckItem *e = find(items, "echo");
        QCOMPARE(e->verdict, CheckVerdict::Ok);
        QVERIFY(e->values.value("echoed").toBool());
        const AdapterCheckItem *br = find(items, "break");
        QCOMPARE(br->verdict, CheckVerdict::Ok);
        QVERIFY(br->values.value("set_ms").toDouble() >= 0);
        QVERIFY(worstVerdict(items) <= CheckVerdict::Note);
        const QString en = formatAdapterReport(items, Lang::English);
        const QString ru = formatAdapterReport(items, Lang::Russian);
        QCOMPARE(en.count("[OK]"), 5);
        // The tags stay fixed for scripts; the words around them are Russian.
        QCOMPARE(ru.count(QStringLiteral("[OK]")), 5);
        QVERIFY(!ru.contains(QStringLiteral("НОРМА")));
        QVERIFY(ru != en);
    }

    // Nothing behind the pseudo-terminal: no echo, which without a car is
    // only a note, with the advice for when a car is connected.
    void silentPort()
    {
        int master = -1, slave = -1;
        char name[128];
        QCOMPARE(::openpty(&master, &slave, name, nullptr, nullptr), 0);
        ::close(slave);
        AdapterCheckOptions o;
        o.port = QString::fromLocal8Bit(name);
        QTemporaryDir root;
        o.sysfsRoot = root.path();
        o.echoWaitMs = 100;
        const auto items = checkAdapter(o);
        ::close(master);
        const AdapterCheckItem *e = find(items, "echo");
        QVERIFY(e);
        QCOMPARE(e->verdict, CheckVerdict::Note);
        QVERIFY(!e->values.value("echoed").toBool());
        QVERIFY(adapterText(e->found, Lang::English).contains("no car"));
        QVERIFY(!adapterText(e->todo, Lang::English).isEmpty() && !adapterText(e->todo, Lang::Russian).isEmpty());
    }

    void missingPort()
    {
        AdapterCheckOptions o;
        o.port = QStringLiteral("/dev/ttyUSB_no_such_adapter");
        QTemporaryDir root;
        o.sysfsRoot = root.path();
        const auto items = checkAdapter(o);
        QCOMPARE(int(items.size()), 2); // driver, permission: nothing else can be tried
        QCOMPARE(items[1].verdict, CheckVerdict::Problem);
        QCOMPARE(worstVerdict(items), CheckVerdict::Problem);
        QVERIFY(formatAdapterReport(items, Lang::English).contains("[PROBLEM]"));
    }
};

QTEST_GUILESS_MAIN(TstAdapterCheck)
#include "tst_adaptercheck.moc"
