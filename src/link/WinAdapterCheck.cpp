// The adapter check on Windows: what the system tells of the port (the
// driver that entered it in the serial-port map, an FTDI adapter's latency
// timer from its device parameters), then the same probes of the line as
// elsewhere: the rates the driver makes, the echo, the break.
#include "AdapterCheck.h"

#include "QueryCatalogue.h"
#include "WinSerialLine.h"
#include "Wiring.h"

#include <QElapsedTimer>
#include <QThread>

#include <windows.h>

#include <cmath>

namespace kalverin {

namespace {

AdapterCheckItem item(const QString &id, CheckVerdict v, AdapterText found, AdapterText todo = {})
{
    AdapterCheckItem i;
    i.id = id;
    i.verdict = v;
    i.found = std::move(found);
    i.todo = std::move(todo);
    return i;
}

const char *const kUseFtdiOrPl2303 = QT_TRANSLATE_NOOP("AdapterCheck", "If the connection fails at the wake-up (no sync byte), use an adapter with an FTDI or PL2303 chip.");
const char *const kLatencyAdvice = QT_TRANSLATE_NOOP("AdapterCheck", "Set it to 1 ms: Device Manager, Ports (COM & LPT), the adapter's port, Properties, Port Settings, Advanced, Latency Timer (msec): 1; then unplug the adapter and plug it in again.");

QString shortName(const QString &port)
{
    QString p = port;
    if (p.startsWith(QLatin1String("\\\\.\\")))
        p = p.mid(4);
    return p.toUpper();
}

// The name the driver gave the port in HARDWARE\DEVICEMAP\SERIALCOMM
// ("\Device\VCP0" for FTDI, "\Device\ProlificSerial0" ...); empty when the
// port is not listed.
QString driverEntry(const QString &port)
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"HARDWARE\\DEVICEMAP\\SERIALCOMM", 0, KEY_READ, &key) != ERROR_SUCCESS)
        return {};
    QString found;
    for (DWORD i = 0;; ++i) {
        wchar_t name[256];
        DWORD nameLen = 256;
        wchar_t data[256];
        DWORD dataLen = sizeof data;
        DWORD type = 0;
        const LONG r = RegEnumValueW(key, i, name, &nameLen, nullptr, &type, reinterpret_cast<BYTE *>(data), &dataLen);
        if (r == ERROR_NO_MORE_ITEMS)
            break;
        if (r != ERROR_SUCCESS || type != REG_SZ)
            continue;
        const QString com = QString::fromWCharArray(data, int(dataLen / sizeof(wchar_t))).section(QChar(0), 0, 0).trimmed();
        if (com.compare(shortName(port), Qt::CaseInsensitive) == 0) {
            found = QString::fromWCharArray(name, int(nameLen));
            break;
        }
    }
    RegCloseKey(key);
    return found;
}

// An FTDI port's latency timer: the device parameters of the FTDIBUS
// device whose PortName is the port.  -1 when none is found.
int ftdiLatency(const QString &port)
{
    HKEY bus = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"SYSTEM\\CurrentControlSet\\Enum\\FTDIBUS", 0, KEY_READ, &bus) != ERROR_SUCCESS)
        return -1;
    int latency = -1;
    for (DWORD i = 0; latency < 0; ++i) {
        wchar_t dev[256];
        DWORD devLen = 256;
        if (RegEnumKeyExW(bus, i, dev, &devLen, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
            break;
        HKEY d = nullptr;
        if (RegOpenKeyExW(bus, dev, 0, KEY_READ, &d) != ERROR_SUCCESS)
            continue;
        for (DWORD k = 0; latency < 0; ++k) {
            wchar_t inst[256];
            DWORD instLen = 256;
            if (RegEnumKeyExW(d, k, inst, &instLen, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
                break;
            const std::wstring params = std::wstring(inst) + L"\\Device Parameters";
            HKEY p = nullptr;
            if (RegOpenKeyExW(d, params.c_str(), 0, KEY_READ, &p) != ERROR_SUCCESS)
                continue;
            wchar_t name[64];
            DWORD nameLen = sizeof name;
            DWORD value = 0;
            DWORD valueLen = sizeof value;
            if (RegQueryValueExW(p, L"PortName", nullptr, nullptr, reinterpret_cast<BYTE *>(name), &nameLen) == ERROR_SUCCESS
                && QString::fromWCharArray(name).section(QChar(0), 0, 0).compare(shortName(port), Qt::CaseInsensitive) == 0
                && RegQueryValueExW(p, L"LatencyTimer", nullptr, nullptr, reinterpret_cast<BYTE *>(&value), &valueLen) == ERROR_SUCCESS)
                latency = int(value);
            RegCloseKey(p);
        }
        RegCloseKey(d);
    }
    RegCloseKey(bus);
    return latency;
}

bool containsInOrder(const QByteArray &hay, const QByteArray &needle)
{
    int k = 0;
    for (char c : hay)
        if (k < needle.size() && c == needle[k])
            ++k;
    return k == needle.size();
}

QString hexBytes(const QByteArray &b)
{
    return b.isEmpty() ? QStringLiteral("-") : QString::fromLatin1(b.toHex(' ').toUpper());
}

AdapterCheckItem driverItem(const QString &port, const QString &entry)
{
    const QString e = entry.toLower();
    AdapterCheckItem drv;
    if (entry.isEmpty()) {
        drv = item(QStringLiteral("driver"), CheckVerdict::Note,
                   {QT_TRANSLATE_NOOP("AdapterCheck", "%1 is not in the system's list of serial ports."), {shortName(port)}});
    } else if (e.contains(QLatin1String("vcp"))) {
        drv = item(QStringLiteral("driver"), CheckVerdict::Ok,
                   {QT_TRANSLATE_NOOP("AdapterCheck", "FTDI adapter (Windows driver %1): makes a real break and the rates 8861 and 9600."),
                    {entry}});
    } else if (e.contains(QLatin1String("prolific"))) {
        drv = item(QStringLiteral("driver"), CheckVerdict::Ok,
                   {QT_TRANSLATE_NOOP("AdapterCheck", "Prolific PL2303 adapter (Windows driver %1): makes a real break and custom rates."),
                    {entry}});
    } else if (e.contains(QLatin1String("wch")) || e.contains(QLatin1String("ch34"))) {
        drv = item(QStringLiteral("driver"), CheckVerdict::Warning,
                   {QT_TRANSLATE_NOOP("AdapterCheck", "WCH CH340/CH341 adapter (Windows driver %1). Many of these cannot hold a "
                                                      "break long enough for the 1000 ms and 600 ms spaces of the wake-up."),
                    {entry}},
                   {kUseFtdiOrPl2303, {}});
    } else if (e.contains(QLatin1String("silab"))) {
        drv = item(QStringLiteral("driver"), CheckVerdict::Note,
                   {QT_TRANSLATE_NOOP("AdapterCheck", "Silicon Labs CP210x adapter (Windows driver %1). Some CP210x chips make only "
                                                      "rates from a fixed table; the rate check shows what the driver set."),
                    {entry}});
    } else if (e.contains(QLatin1String("usbser"))) {
        drv = item(QStringLiteral("driver"), CheckVerdict::Warning,
                   {QT_TRANSLATE_NOOP("AdapterCheck", "A USB modem-class device (Windows driver %1), not a usual K-line adapter: "
                                                      "break and custom rates depend on its firmware."),
                    {entry}},
                   {QT_TRANSLATE_NOOP("AdapterCheck", "Prefer an FTDI or PL2303 K-line adapter."), {}});
    } else {
        drv = item(QStringLiteral("driver"), CheckVerdict::Note,
                   {QT_TRANSLATE_NOOP("AdapterCheck", "Serial port with the Windows driver %1."), {entry}});
    }
    drv.values[QStringLiteral("driver")] = entry;
    return drv;
}

AdapterCheckItem baudItem(const QString &port, int baud)
{
    WinSerialLine line;
    AdapterCheckItem i;
    const QString id = QStringLiteral("baud-%1").arg(baud);
    // The line refuses a rate the driver does not make; ask the driver
    // what it made, for the figure.
    const bool opened = line.open(port, baud);
    const int set = opened ? line.actualBaudRate() : -1;
    if (opened && std::abs(set - baud) * 100 <= baud * 2) {
        i = item(id, CheckVerdict::Ok, {QT_TRANSLATE_NOOP("AdapterCheck", "%1 baud is accepted; the driver set %2."),
                                        {QString::number(baud), QString::number(set)}});
    } else {
        i = item(id, CheckVerdict::Problem,
                 {QT_TRANSLATE_NOOP("AdapterCheck", "%1 baud is refused: %2."), {QString::number(baud), line.errorString()}},
                 {QT_TRANSLATE_NOOP("AdapterCheck", "The adapter cannot talk to this ECU type; use an FTDI or PL2303 adapter."), {}});
    }
    i.values[QStringLiteral("baud_set")] = set;
    i.values[QStringLiteral("baud_asked")] = baud;
    return i;
}

} // namespace

std::vector<AdapterCheckItem> checkAdapter(const AdapterCheckOptions &o)
{
    std::vector<AdapterCheckItem> out;
    const QString entry = driverEntry(o.port);
    out.push_back(driverItem(o.port, entry));
    if (entry.toLower().contains(QLatin1String("vcp"))) {
        const int latency = ftdiLatency(o.port);
        AdapterCheckItem lat;
        if (latency < 0) {
            lat = item(QStringLiteral("latency"), CheckVerdict::Warning,
                       {QT_TRANSLATE_NOOP("AdapterCheck", "The FTDI latency timer could not be read."), {}}, {kLatencyAdvice, {}});
        } else if (latency > 2) {
            lat = item(QStringLiteral("latency"), CheckVerdict::Warning,
                       {QT_TRANSLATE_NOOP("AdapterCheck", "The FTDI latency timer is %1 ms: each byte from the ECU may wait that "
                                                          "long before the tester sees it, which slows every exchange and can make "
                                                          "the ECU give up."),
                        {QString::number(latency)}},
                       {kLatencyAdvice, {}});
        } else {
            lat = item(QStringLiteral("latency"), CheckVerdict::Ok,
                       {QT_TRANSLATE_NOOP("AdapterCheck", "The FTDI latency timer is %1 ms."), {QString::number(latency)}});
        }
        lat.values[QStringLiteral("latency_ms")] = latency;
        out.push_back(lat);
    }

    // Whether the port opens at all, at the rate every adapter makes.
    {
        WinSerialLine probe;
        AdapterCheckItem perm;
        if (probe.open(o.port, 9600)) {
            perm = item(QStringLiteral("permission"), CheckVerdict::Ok,
                        {QT_TRANSLATE_NOOP("AdapterCheck", "%1 can be opened."), {shortName(o.port)}});
        } else {
            perm = item(QStringLiteral("permission"), CheckVerdict::Problem,
                        {QT_TRANSLATE_NOOP("AdapterCheck", "%1 cannot be opened: %2."), {shortName(o.port), probe.errorString()}},
                        {QT_TRANSLATE_NOOP("AdapterCheck", "Plug the adapter in and choose its port again; close any other "
                                                           "program that uses the port."),
                         {}});
        }
        const bool ok = perm.verdict == CheckVerdict::Ok;
        out.push_back(perm);
        if (!ok || !o.probeLine)
            return out;
    }

    int lineBaud = 0;
    for (const int baud : {kBaudML41, kBaudM15}) {
        AdapterCheckItem b = baudItem(o.port, baud);
        if (!lineBaud && b.verdict != CheckVerdict::Problem)
            lineBaud = baud;
        out.push_back(b);
    }
    if (!lineBaud)
        return out;

    WinSerialLine line;
    if (!line.open(o.port, lineBaud))
        return out;
    const QByteArray pattern = QByteArray::fromHex("A55AF00F");
    line.write(reinterpret_cast<const std::uint8_t *>(pattern.constData()), int(pattern.size()));
    QByteArray got;
    QElapsedTimer waited;
    waited.start();
    while (got.size() < pattern.size() && waited.elapsed() < o.echoWaitMs) {
        std::uint8_t b = 0;
        if (line.read(&b, 1) == 1)
            got.append(char(b));
    }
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

    QElapsedTimer t;
    t.start();
    const bool setOk = line.setBreakChecked(true);
    const double setMs = double(t.nsecsElapsed()) / 1e6;
    const QString setErr = setOk ? QString() : line.errorString();
    QThread::msleep(10);
    t.restart();
    const bool clearOk = line.setBreakChecked(false);
    const double clearMs = double(t.nsecsElapsed()) / 1e6;
    const QString clearErr = clearOk ? QString() : line.errorString();
    AdapterCheckItem brk;
    if (!setOk || !clearOk) {
        brk = item(QStringLiteral("break"), CheckVerdict::Problem,
                   {QT_TRANSLATE_NOOP("AdapterCheck", "The driver refuses the break (%1): the wake-up cannot be sent."),
                    {setOk ? clearErr : setErr}},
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
    line.purge();
    line.close();
    return out;
}

} // namespace kalverin
