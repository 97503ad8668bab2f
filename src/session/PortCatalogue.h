// Every way a port is named comes down to one place: the list the settings
// dialog and `kalverin-cli ports` show, and what a name, a typed path, a
// stored path or a stored position stands for.
#pragma once

#include "InterpretTypes.h"
#include "PortEndpoint.h"
#include "PortList.h"

#include <QList>
#include <QString>

namespace kalverin {

// What a port name stands for.
struct PortChoice {
    PortEndpointFactory factory;   // empty when the name is not usable
    bool isVirtual = false;
    QString device;                // the device path opened; empty for a virtual ECU
    QString name;                  // as a file names it: the path, or "virtual:ml41"
    QString error;                 // why factory is empty
};

namespace portcatalogue {

// The command line's names of the virtual ECUs, in list order.
inline constexpr const char *kVirtualNames[2] = {"virtual:ml41", "virtual:m15"};

// The virtual ECUs, then the system's serial ports sorted by location,
// then typedPath when it is not empty.  "COMPort" is a position in it.
QList<PortEntry> list(const QString &typedPath = QString());

// A virtual ECU's caption in a language ("Virtual ECU ML4.1" in English).
QString virtualCaption(int ecu, Lang lang);

// What a choice is stored as: a virtual ECU by its name above, the same in
// every language (also when given as its caption in any language), a device
// by its path.
QString storedName(const QString &nameOrCaption);

// A name as the command line gives it: "virtual:ml41", "virtual:m15", a
// virtual ECU's caption (in any language), or a device path.
PortChoice resolve(const QString &name);

// The window's stored choice: the stored path (a device path, a virtual
// ECU's name, or its caption in any language as stored before) names the device whatever was plugged in or out since;
// without one, the position in list().  notFound is the text for a
// position past the end (%1: the position counted from 1).
PortChoice resolveStored(int position, const QString &storedPath, const QString &notFound);

// The device a path names, links resolved, so that two names of one
// device compare equal.
QString canonicalDevice(const QString &path);

} // namespace portcatalogue
} // namespace kalverin
