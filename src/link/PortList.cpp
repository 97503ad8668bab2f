#include "PortList.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <QSerialPortInfo>
#endif

#include <algorithm>

namespace kalverin {

namespace {

#ifdef _WIN32
// The system's serial ports as Windows lists them: the values under
// HARDWARE\DEVICEMAP\SERIALCOMM name "COM1", "COM7" ...; COM2 before COM10.
QStringList systemPorts()
{
    QStringList names;
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"HARDWARE\\DEVICEMAP\\SERIALCOMM", 0, KEY_READ, &key) != ERROR_SUCCESS)
        return names;
    for (DWORD i = 0;; ++i) {
        wchar_t valueName[256];
        DWORD nameLen = 256;
        wchar_t data[256];
        DWORD dataLen = sizeof data;
        DWORD type = 0;
        const LONG r = RegEnumValueW(key, i, valueName, &nameLen, nullptr, &type, reinterpret_cast<BYTE *>(data), &dataLen);
        if (r == ERROR_NO_MORE_ITEMS)
            break;
        if (r != ERROR_SUCCESS || type != REG_SZ)
            continue;
        names << QString::fromWCharArray(data, int(dataLen / sizeof(wchar_t))).section(QChar(0), 0, 0).trimmed();
    }
    RegCloseKey(key);
    names.removeAll(QString());
    std::sort(names.begin(), names.end(), [](const QString &a, const QString &b) {
        const int na = a.mid(3).toInt(), nb = b.mid(3).toInt();
        return na != nb ? na < nb : a < b;
    });
    names.removeDuplicates();
    return names;
}
#else
QStringList systemPorts()
{
    QStringList locations;
    for (const QSerialPortInfo &info : QSerialPortInfo::availablePorts())
        locations << info.systemLocation();
    std::sort(locations.begin(), locations.end());
    locations.removeDuplicates();
    return locations;
}
#endif

} // namespace

QList<PortEntry> buildPortList(const QString &typedPath)
{
    QList<PortEntry> list;
    list.append({QStringLiteral("Virtual ECU ML4.1"), QString(), 0});
    list.append({QStringLiteral("Virtual ECU M1.5"), QString(), 1});
    for (const QString &loc : systemPorts())
        list.append({loc, loc, -1});
    const QString typed = typedPath.trimmed();
    if (!typed.isEmpty())
        list.append({typed, typed, -1});
    return list;
}

} // namespace kalverin
