#include "AdapterCheck.h"

#include "QueryCatalogue.h"
#include "Wiring.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#ifndef _WIN32
#include <QSerialPort>

#include <fcntl.h>
#include <unistd.h>
#endif

#include <cerrno>
#include <cmath>
#include <cstring>

namespace kalverin {

namespace {

QString readLine(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readLine()).trimmed();
}

AdapterCheckItem item(const QString &id, CheckVerdict v, AdapterText found, AdapterText todo = {})
{
    AdapterCheckItem i;
    i.id = id;
    i.verdict = v;
    i.found = std::move(found);
    i.todo = std::move(todo);
    return i;
}

// "Use an adapter ..." advice shared by several findings.
const char *const kUseFtdiOrPl2303 = QT_TRANSLATE_NOOP("AdapterCheck", "If the connection fails at the wake-up (no sync byte), use an adapter with an FTDI or PL2303 chip.");

QString usbIds(const TtySysfsInfo &info)
{
    if (!info.usb)
        return {};
    QString s = QStringLiteral(" (USB %1:%2").arg(info.vendorId, info.productId);
    if (!info.product.isEmpty())
        s += QStringLiteral(", \"%1\"").arg(info.product);
    return s + QLatin1Char(')');
}

} // namespace

TtySysfsInfo inspectTty(const QString &port, const QString &sysfsRoot)
{
    TtySysfsInfo info;
    const QString canon = QFileInfo(port).canonicalFilePath();
    info.name = QFileInfo(canon.isEmpty() ? port : canon).fileName();
    const QString classDir = sysfsRoot + QStringLiteral("/class/tty/") + info.name;
    info.known = QFileInfo::exists(classDir);
    if (!info.known)
        return info;
    const QString devDir = QFileInfo(classDir + QStringLiteral("/device")).canonicalFilePath();
    if (devDir.isEmpty())
        return info;
    const QString driverDir = QFileInfo(devDir + QStringLiteral("/driver")).canonicalFilePath();
    if (!driverDir.isEmpty())
        info.driver = QFileInfo(driverDir).fileName();
    for (const QString &p : {devDir + QStringLiteral("/latency_timer"),
                             sysfsRoot + QStringLiteral("/bus/usb-serial/devices/") + info.name +
                                 QStringLiteral("/latency_timer")}) {
        if (QFileInfo::exists(p)) {
            info.latencyPath = p;
            bool ok = false;
            const int v = readLine(p).toInt(&ok);
            info.latencyMs = ok ? v : -1;
            break;
        }
    }
    // The USB device is a few levels above the tty: port, interface, device.
    QDir d(devDir);
    for (int up = 0; up < 6; ++up) {
        if (QFileInfo::exists(d.filePath(QStringLiteral("idVendor")))) {
            info.usb = true;
            info.vendorId = readLine(d.filePath(QStringLiteral("idVendor")));
            info.productId = readLine(d.filePath(QStringLiteral("idProduct")));
            info.product = readLine(d.filePath(QStringLiteral("product")));
            info.manufacturer = readLine(d.filePath(QStringLiteral("manufacturer")));
            break;
        }
        if (!d.cdUp())
            break;
    }
    return info;
}

std::vector<AdapterCheckItem> checkSysfs(const TtySysfsInfo &info)
{
    std::vector<AdapterCheckItem> out;
    const QString ids = usbIds(info);
    AdapterCheckItem drv;
    if (!info.known) {
        drv = item(QStringLiteral("driver"), CheckVerdict::Note,
                   {QT_TRANSLATE_NOOP("AdapterCheck", "%1 is not listed in sysfs: a pseudo-terminal (such as a virtual ECU) "
                                                      "or not a serial device."), {info.name}});
    } else if (info.driver == QLatin1String("ftdi_sio")) {
        drv = item(QStringLiteral("driver"), CheckVerdict::Ok,
                   {QT_TRANSLATE_NOOP("AdapterCheck", "FTDI adapter, driver ftdi_sio%1: makes a real break and the rates 8861 and 9600."),
                    {ids}});
    } else if (info.driver == QLatin1String("pl2303")) {
        drv = item(QStringLiteral("driver"), CheckVerdict::Ok,
                   {QT_TRANSLATE_NOOP("AdapterCheck", "Prolific PL2303 adapter, driver pl2303%1: makes a real break and custom rates."),
                    {ids}});
    } else if (info.driver == QLatin1String("ch341") || info.driver == QLatin1String("ch341-uart")) {
        drv = item(QStringLiteral("driver"), CheckVerdict::Warning,
                   {QT_TRANSLATE_NOOP("AdapterCheck", "WCH CH340/CH341 adapter, driver %1%2. Many of these cannot hold a break: "
                                                      "the driver fakes one of about 200 ms, too short for the 1000 ms and 600 ms "
                                                      "spaces of the wake-up."),
                    {info.driver, ids}},
                   {kUseFtdiOrPl2303, {}});
    } else if (info.driver == QLatin1String("cp210x")) {
        drv = item(QStringLiteral("driver"), CheckVerdict::Note,
                   {QT_TRANSLATE_NOOP("AdapterCheck", "Silicon Labs CP210x adapter, driver cp210x%1. Some CP210x chips make only "
                                                      "rates from a fixed table; the rate check shows what the driver set."),
                    {ids}});
    } else if (info.driver == QLatin1String("cdc_acm")) {
        drv = item(QStringLiteral("driver"), CheckVerdict::Warning,
                   {QT_TRANSLATE_NOOP("AdapterCheck", "A USB modem-class device (driver cdc_acm%1), not a usual K-line adapter: "
                                                      "break and custom rates depend on its firmware."),
                    {ids}},
                   {QT_TRANSLATE_NOOP("AdapterCheck", "Prefer an FTDI or PL2303 K-line adapter."), {}});
    } else if (info.usb) {
        drv = item(QStringLiteral("driver"), CheckVerdict::Warning,
                   {QT_TRANSLATE_NOOP("AdapterCheck", "USB serial adapter with driver \"%1\"%2, not one known to work with this tester."),
                    {info.driver, ids}},
                   {QT_TRANSLATE_NOOP("AdapterCheck", "If the connection fails, try an FTDI or PL2303 adapter."), {}});
    } else {
        drv = item(QStringLiteral("driver"), CheckVerdict::Note,
                   {QT_TRANSLATE_NOOP("AdapterCheck", "Not a USB adapter (driver \"%1\"): a built-in serial port."), {info.driver}});
    }
    drv.values[QStringLiteral("driver")] = info.driver;
    drv.values[QStringLiteral("usb")] = info.usb;
    drv.values[QStringLiteral("vendor_id")] = info.vendorId;
    drv.values[QStringLiteral("product_id")] = info.productId;
    out.push_back(drv);

    if (info.driver == QLatin1String("ftdi_sio")) {
        // The command names the running system's path, not a test's root.
        const QString path = QStringLiteral("/sys/bus/usb-serial/devices/%1/latency_timer").arg(info.name);
        const QString command = QStringLiteral("echo 1 | sudo tee %1").arg(path);
        const QString rule = QStringLiteral("ACTION==\"add\", SUBSYSTEM==\"usb-serial\", DRIVER==\"ftdi_sio\", "
                                            "ATTR{latency_timer}=\"1\"");
        const QString ruleFile = QStringLiteral("/etc/udev/rules.d/99-ftdi-latency.rules");
        AdapterCheckItem lat;
        if (info.latencyMs < 0) {
            lat = item(QStringLiteral("latency"), CheckVerdict::Warning,
                       {QT_TRANSLATE_NOOP("AdapterCheck", "The FTDI latency timer could not be read."), {}},
                       {QT_TRANSLATE_NOOP("AdapterCheck", "Set it to 1 ms: %1"), {command}});
        } else if (info.latencyMs > 2) {
            lat = item(QStringLiteral("latency"), CheckVerdict::Warning,
                       {QT_TRANSLATE_NOOP("AdapterCheck", "The FTDI latency timer is %1 ms: each byte from the ECU may wait that "
                                                          "long before the tester sees it, which slows every exchange and can make "
                                                          "the ECU give up."),
                        {QString::number(info.latencyMs)}},
                       {QT_TRANSLATE_NOOP("AdapterCheck", "Set it to 1 ms now: %1\nTo keep it after replugging, put this line into "
                                                          "%2:\n%3\nthen run: sudo udevadm control --reload-rules, and plug the "
                                                          "adapter in again."),
                        {command, ruleFile, rule}});
        } else {
            lat = item(QStringLiteral("latency"), CheckVerdict::Ok,
                       {QT_TRANSLATE_NOOP("AdapterCheck", "The FTDI latency timer is %1 ms."), {QString::number(info.latencyMs)}});
        }
        lat.values[QStringLiteral("latency_ms")] = info.latencyMs;
        out.push_back(lat);
    }
    return out;
}

AdapterCheckItem permissionItem(const QString &port, int openErrno, const QString &group, bool inGroup)
{
    AdapterCheckItem i;
    if (openErrno == 0) {
        i = item(QStringLiteral("permission"), CheckVerdict::Ok, {QT_TRANSLATE_NOOP("AdapterCheck", "%1 can be opened."), {port}});
    } else if (openErrno == EACCES || openErrno == EPERM) {
        const QString g = group.isEmpty() ? QStringLiteral("dialout") : group;
        i = item(QStringLiteral("permission"), CheckVerdict::Problem,
                 {inGroup ? QT_TRANSLATE_NOOP("AdapterCheck", "No permission to open %1 (it belongs to the group \"%2\", "
                                                              "of which you are a member).")
                          : QT_TRANSLATE_NOOP("AdapterCheck", "No permission to open %1 (it belongs to the group \"%2\", "
                                                              "of which you are not a member)."),
                  {port, g}},
                 {QT_TRANSLATE_NOOP("AdapterCheck", "Add yourself to the group: sudo usermod -aG %1 $USER, then log out and in again."),
                  {g}});
    } else if (openErrno == EBUSY) {
        i = item(QStringLiteral("permission"), CheckVerdict::Problem,
                 {QT_TRANSLATE_NOOP("AdapterCheck", "%1 is in use by another program."), {port}},
                 {QT_TRANSLATE_NOOP("AdapterCheck", "Close the other program (or another copy of this tester)."), {}});
    } else if (openErrno == ENOENT || openErrno == ENODEV || openErrno == ENXIO) {
        i = item(QStringLiteral("permission"), CheckVerdict::Problem,
                 {QT_TRANSLATE_NOOP("AdapterCheck", "%1 does not exist (%2)."),
                  {port, QString::fromLocal8Bit(std::strerror(openErrno))}},
                 {QT_TRANSLATE_NOOP("AdapterCheck", "Plug the adapter in and choose its port again."), {}});
    } else {
        i = item(QStringLiteral("permission"), CheckVerdict::Problem,
                 {QT_TRANSLATE_NOOP("AdapterCheck", "%1 cannot be opened: %2."),
                  {port, QString::fromLocal8Bit(std::strerror(openErrno))}});
    }
    i.values[QStringLiteral("errno")] = openErrno;
    i.values[QStringLiteral("group")] = group;
    return i;
}

#ifndef _WIN32
namespace {

bool openPort(QSerialPort &p, const QString &port, int baud)
{
    p.setPortName(port);
    p.setDataBits(QSerialPort::Data8);
    p.setParity(QSerialPort::NoParity);
    p.setStopBits(QSerialPort::OneStop);
    p.setFlowControl(QSerialPort::NoFlowControl);
    p.setBaudRate(baud);
    if (!p.open(QIODevice::ReadWrite))
        return false;
    return p.setBaudRate(baud);
}

AdapterCheckItem baudItem(const QString &port, int baud)
{
    QSerialPort p;
    AdapterCheckItem i;
    const QString id = QStringLiteral("baud-%1").arg(baud);
    if (!openPort(p, port, baud)) {
        const QString why = p.errorString();
        i = item(id, CheckVerdict::Problem,
                 {QT_TRANSLATE_NOOP("AdapterCheck", "%1 baud is refused: %2."), {QString::number(baud), why}},
                 {QT_TRANSLATE_NOOP("AdapterCheck", "The adapter cannot talk to this ECU type; use an FTDI or PL2303 adapter."), {}});
        i.values[QStringLiteral("baud_set")] = -1;
    } else {
        const int set = readBackBaud(int(p.handle()));
        if (set < 0) {
            i = item(id, CheckVerdict::Note,
                     {QT_TRANSLATE_NOOP("AdapterCheck", "%1 baud is accepted; the driver's rate cannot be read back."),
                      {QString::number(baud)}});
        } else if (std::abs(set - baud) * 100 <= baud * 2) {
            i = item(id, CheckVerdict::Ok, {QT_TRANSLATE_NOOP("AdapterCheck", "%1 baud is accepted; the driver set %2."),
                                            {QString::number(baud), QString::number(set)}});
        } else {
            i = item(id, CheckVerdict::Problem,
                     {QT_TRANSLATE_NOOP("AdapterCheck", "%1 baud was asked for, but the driver set %2: too far off for the ECU."),
                      {QString::number(baud), QString::number(set)}},
                     {QT_TRANSLATE_NOOP("AdapterCheck", "Use an adapter that makes custom rates (FTDI, PL2303)."), {}});
        }
        i.values[QStringLiteral("baud_set")] = set;
        p.close();
    }
    i.values[QStringLiteral("baud_asked")] = baud;
    return i;
}

// Reads what comes within ms, Qt's buffer first.
QByteArray readFor(QSerialPort &p, int ms, int want)
{
    QByteArray got;
    QDeadlineTimer deadline(ms, Qt::PreciseTimer);
    while (got.size() < want) {
        if (p.bytesAvailable() > 0) {
            got += p.readAll();
            continue;
        }
        const qint64 left = deadline.remainingTime();
        if (left <= 0)
            break;
        p.waitForReadyRead(int(left));
    }
    return got;
}

bool containsInOrder(const QByteArray &hay, const QByteArray &needle)
{
    int k = 0;
    for (char c : hay) {
        if (k < needle.size() && c == needle[k])
            ++k;
    }
    return k == needle.size();
}

QString hexBytes(const QByteArray &b)
{
    return b.isEmpty() ? QStringLiteral("-") : QString::fromLatin1(b.toHex(' ').toUpper());
}

} // namespace

std::vector<AdapterCheckItem> checkAdapter(const AdapterCheckOptions &o)
{
    std::vector<AdapterCheckItem> out = checkSysfs(inspectTty(o.port, o.sysfsRoot));
    const QByteArray path = QFile::encodeName(o.port);
    const int fd = ::open(path.constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    const int err = fd < 0 ? errno : 0;
    if (fd >= 0)
        ::close(fd);
    const QFileInfo fi(o.port);
    bool inGroup = false;
    if (fi.exists()) {
        const gid_t gid = fi.groupId();
        inGroup = getegid() == gid;
        gid_t groups[256];
        const int n = getgroups(256, groups);
        for (int k = 0; k < n; ++k)
            inGroup = inGroup || groups[k] == gid;
    }
    out.push_back(permissionItem(o.port, err, fi.exists() ? fi.group() : QString(), inGroup));
    if (err != 0 || !o.probeLine)
        return out;

    int lineBaud = 0;
    for (const int baud : {kBaudML41, kBaudM15}) {
        AdapterCheckItem b = baudItem(o.port, baud);
        if (!lineBaud && b.verdict != CheckVerdict::Problem)
            lineBaud = baud;
        out.push_back(b);
    }
    if (!lineBaud)
        return out;

    QSerialPort p;
    if (!openPort(p, o.port, lineBaud))
        return out;
    p.clear(QSerialPort::AllDirections);

    // Echo: a pattern no idle ECU answers, looked for in order among
    // whatever else comes.
    const QByteArray pattern = QByteArray::fromHex("A55AF00F");
    p.write(pattern);
    p.waitForBytesWritten(1000);
    const QByteArray got = readFor(p, o.echoWaitMs, pattern.size());
    AdapterCheckItem echo;
    if (containsInOrder(got, pattern)) {
        echo = item(QStringLiteral("echo"), CheckVerdict::Ok,
                    {QT_TRANSLATE_NOOP("AdapterCheck", "Our bytes come back as the echo: a single-wire K-line adapter with power."), {}});
    } else if (got.isEmpty()) {
        echo = item(QStringLiteral("echo"), CheckVerdict::Note,
                    {QT_TRANSLATE_NOOP("AdapterCheck", "Our bytes are not echoed. With no car connected this can be normal: most "
                                                       "adapters take their power from pin %1 of the diagnostic socket."),
                     {QString(QChar::fromLatin1(wiring::kSupplyPin))}},
                    {QT_TRANSLATE_NOOP("AdapterCheck", "With the car connected and the ignition on, an adapter that still does not "
                                                       "echo is not a single-wire K-line adapter or gets no power."), {}});
    } else {
        echo = item(QStringLiteral("echo"), CheckVerdict::Warning,
                    {QT_TRANSLATE_NOOP("AdapterCheck", "Sent %1, read back %2: the echo is changed or incomplete."),
                     {hexBytes(pattern), hexBytes(got)}},
                    {QT_TRANSLATE_NOOP("AdapterCheck", "Check the adapter's wiring and power; the rate may be wrong for this adapter."), {}});
    }
    echo.values[QStringLiteral("echoed")] = containsInOrder(got, pattern);
    echo.values[QStringLiteral("read")] = hexBytes(got);
    out.push_back(echo);

    // Break: how long setting and clearing take; a driver that fakes the
    // break shows here as refused or as slow.
    QElapsedTimer t;
    t.start();
    const bool setOk = p.setBreakEnabled(true);
    const double setMs = double(t.nsecsElapsed()) / 1e6;
    const QString setErr = setOk ? QString() : p.errorString();
    p.clearError();
    QThread::msleep(10);
    t.restart();
    const bool clearOk = p.setBreakEnabled(false);
    const double clearMs = double(t.nsecsElapsed()) / 1e6;
    const QString clearErr = clearOk ? QString() : p.errorString();
    p.clearError();
    AdapterCheckItem brk;
    if (!setOk || !clearOk) {
        const QString why = setOk ? clearErr : setErr;
        brk = item(QStringLiteral("break"), CheckVerdict::Problem,
                   {QT_TRANSLATE_NOOP("AdapterCheck", "The driver refuses the break (%1): the wake-up cannot be sent."), {why}},
                   {QT_TRANSLATE_NOOP("AdapterCheck", "Use an adapter that makes a real break (FTDI, PL2303)."), {}});
    } else if (setMs > 20 || clearMs > 20) {
        brk = item(QStringLiteral("break"), CheckVerdict::Warning,
                   {QT_TRANSLATE_NOOP("AdapterCheck", "Setting the break took %1 ms, clearing it %2 ms: the driver seems to "
                                                      "imitate the break, and the wake-up's edges will be late."),
                    {QString::number(setMs, 'f', 2), QString::number(clearMs, 'f', 2)}},
                   {QT_TRANSLATE_NOOP("AdapterCheck", "If the connection fails at the wake-up, use an FTDI or PL2303 adapter."), {}});
    } else {
        brk = item(QStringLiteral("break"), CheckVerdict::Ok,
                   {QT_TRANSLATE_NOOP("AdapterCheck", "The break is set in %1 ms and cleared in %2 ms."),
                    {QString::number(setMs, 'f', 3), QString::number(clearMs, 'f', 3)}});
    }
    brk.values[QStringLiteral("set_ms")] = setMs;
    brk.values[QStringLiteral("clear_ms")] = clearMs;
    out.push_back(brk);
    p.clear(QSerialPort::AllDirections);
    p.close();
    return out;
}

#endif

CheckVerdict worstVerdict(const std::vector<AdapterCheckItem> &items)
{
    CheckVerdict w = CheckVerdict::Ok;
    for (const AdapterCheckItem &i : items)
        w = std::max(w, i.verdict);
    return w;
}

} // namespace kalverin
