// Which ECU type last answered on each port, kept in the tester's settings
// beside the stored port: a repeat connect on Auto tries that type first
// and saves the silent attempt at the other rate.
#pragma once

#include "QueryCatalogue.h"

#include <QString>

class QSettings;

namespace kalverin::porthistory {

// The settings group of the entries: one value per port, 0 ML4.1, 1 M1.5.
inline constexpr const char *kGroup = "PortEcuType";

// The key a port's entry is kept under: a virtual ECU by its name, a
// device by its path with links resolved; empty for a port with no name.
QString portKey(const QString &name, const QString &device, bool isVirtual);
// The type that last answered on the port of key; EcuNone when none is
// kept or the stored value is no type.
EcuType recall(QSettings &store, const QString &key);
void remember(QSettings &store, const QString &key, EcuType type);

} // namespace kalverin::porthistory
