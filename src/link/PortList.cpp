#include "PortList.h"

#include <QSerialPortInfo>

#include <algorithm>

namespace kalverin {

QList<PortEntry> buildPortList(const QString &typedPath)
{
    QList<PortEntry> list;
    list.append({QStringLiteral("Virtual ECU ML4.1"), QString(), 0});
    list.append({QStringLiteral("Virtual ECU M1.5"), QString(), 1});
    QStringList locations;
    for (const QSerialPortInfo &info : QSerialPortInfo::availablePorts())
        locations << info.systemLocation();
    std::sort(locations.begin(), locations.end());
    locations.removeDuplicates();
    for (const QString &loc : locations)
        list.append({loc, loc, -1});
    const QString typed = typedPath.trimmed();
    if (!typed.isEmpty())
        list.append({typed, typed, -1});
    return list;
}

} // namespace kalverin
