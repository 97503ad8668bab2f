// Where the adapter's wires go on the car's 10-pin diagnostic plug.  The
// link's reasons take their words from here, and a test holds the help
// pages and the README to the same table.
#pragma once

#include <QString>

namespace kalverin::wiring {

struct Pin {
    char pin;
    const char *en;   // the adapter wire on this pin
    const char *ru;
};

inline constexpr Pin kPins[] = {
    {'A', "adapter ground", "масса адаптера"},
    {'B', "leave free", "не подключать"},
    {'G', "adapter K-line", "K-line адаптера"},
    {'F', "adapter supply, if it takes power from the car", "питание адаптера, если он питается от автомобиля"},
};

inline constexpr char kGroundPin = 'A';
inline constexpr char kKLinePin = 'G';
inline constexpr char kSupplyPin = 'F';

// "the adapter's ground on pin A and its K-line on pin G", for the
// reasons' lists of what to check.
inline QString groundAndKLine(bool russian)
{
    return russian ? QStringLiteral("масса адаптера на контакте %1 и его K-линия на контакте %2")
                         .arg(QChar::fromLatin1(kGroundPin)).arg(QChar::fromLatin1(kKLinePin))
                   : QStringLiteral("the adapter's ground on pin %1 and its K-line on pin %2")
                         .arg(QChar::fromLatin1(kGroundPin)).arg(QChar::fromLatin1(kKLinePin));
}

} // namespace kalverin::wiring
