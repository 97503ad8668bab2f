// The port list the settings dialog shows; "COMPort" is a position in it.
#pragma once

#include <QList>
#include <QString>

namespace kalverin {

struct PortEntry {
    QString caption;
    QString device;     // empty for the virtual ECUs
    int virtualEcu = -1; // -1 real port, 0 ML4.1, 1 M1.5
};

// Entry 0 "Virtual ECU ML4.1", entry 1 "Virtual ECU M1.5", then the
// system's serial ports sorted by location, then typedPath if not empty.
QList<PortEntry> buildPortList(const QString &typedPath);

} // namespace kalverin
