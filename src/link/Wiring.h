// Where the adapter's wires go on the car's 10-pin diagnostic plug.  The
// link's reasons take their pins from here, and a test holds the help
// pages and the README to the same table.
#pragma once

#include <QtGlobal>

namespace kalverin::wiring {

struct Pin {
    char pin;
    const char *what;   // the adapter wire on this pin, English; translated where shown ("Wiring")
};

inline constexpr Pin kPins[] = {
    {'A', QT_TRANSLATE_NOOP("Wiring", "adapter ground")},
    {'B', QT_TRANSLATE_NOOP("Wiring", "leave free")},
    {'G', QT_TRANSLATE_NOOP("Wiring", "adapter K-line")},
    {'F', QT_TRANSLATE_NOOP("Wiring", "adapter supply, if it takes power from the car")},
};

inline constexpr char kGroundPin = 'A';
inline constexpr char kKLinePin = 'G';
inline constexpr char kSupplyPin = 'F';

} // namespace kalverin::wiring
