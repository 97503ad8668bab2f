// Which ECU type last answered on each port, kept in the tester's settings
// beside the stored port: a repeat connect on Auto tries that type first
// and saves the silent attempt at the other rate.
#pragma once

#include "QueryCatalogue.h"

#include <QString>

class QSettings;

namespace kalverin::porthistory {

// The settings array of the entries, newest first, each a port and the
// type that answered there ("ML4.1" or "M1.5"):
//   [PortEcuTypes]
//   1\port=/dev/ttyUSB0
//   1\type=ML4.1
//   size=1
inline constexpr const char *kArray = "PortEcuTypes";
// Where earlier versions kept one value per port (0 ML4.1, 1 M1.5) under
// the port's percent-encoded name; read once and moved into kArray.
inline constexpr const char *kOldGroup = "PortEcuType";
// Ports remembered; the one used longest ago goes first.
inline constexpr int kMaxPorts = 32;

// The key a port's entry is kept under: a virtual ECU by its name, a
// device by its path with links resolved; empty for a port with no name.
QString portKey(const QString &name, const QString &device, bool isVirtual);
// The type that last answered on the port of key; EcuNone when none is
// kept or the stored value is no type.
EcuType recall(QSettings &store, const QString &key);
// The type to try first on Auto: a built-in virtual ECU's own (its name
// says it), else the one recall gives.
EcuType firstToTry(QSettings &store, const QString &key);
// Keeps type as the port's, the port as the newest entry.
void remember(QSettings &store, const QString &key, EcuType type);

} // namespace kalverin::porthistory
