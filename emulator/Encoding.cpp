#include "Encoding.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>

namespace kalverin::emu {

namespace {

// Sensor characteristic, 16 raw steps per row.
constexpr std::array<std::int16_t, 256> kTemp = {
    197, 194, 191, 189, 186, 184, 181, 178, 176, 173, 171, 168, 165, 163, 160, 158,
    155, 152, 150, 147, 145, 142, 139, 137, 134, 132, 129, 126, 124, 121, 119, 116,
    114, 112, 111, 110, 109, 108, 107, 106, 105, 104, 103, 102, 101, 100, 99, 98,
    97, 95, 94, 93, 92, 91, 90, 89, 88, 87, 86, 85, 84, 83, 82, 81,
    80, 79, 78, 78, 77, 77, 76, 76, 75, 74, 74, 73, 73, 72, 72, 71,
    71, 70, 69, 69, 68, 68, 67, 67, 66, 65, 65, 64, 64, 63, 63, 62,
    62, 61, 61, 60, 60, 59, 59, 58, 58, 57, 57, 56, 56, 55, 55, 54,
    54, 53, 53, 52, 52, 51, 51, 50, 50, 49, 49, 48, 48, 47, 47, 46,
    46, 45, 44, 44, 43, 43, 42, 42, 41, 41, 40, 40, 39, 39, 38, 38,
    37, 36, 36, 35, 35, 34, 34, 33, 33, 32, 32, 31, 31, 30, 30, 29,
    29, 28, 28, 27, 27, 26, 26, 25, 25, 24, 24, 23, 23, 22, 22, 21,
    21, 20, 20, 19, 19, 18, 18, 17, 17, 17, 16, 16, 15, 15, 14, 14,
    13, 13, 12, 12, 11, 11, 10, 10, 9, 9, 8, 8, 7, 7, 6, 6,
    6, 5, 4, 3, 3, 2, 1, 0, 0, 0, -1, -2, -3, -3, -4, -5,
    -6, -6, -7, -8, -9, -10, -10, -11, -12, -13, -14, -14, -15, -16, -17, -18,
    -19, -20, -21, -22, -24, -25, -26, -28, -29, -30, -32, -33, -34, -36, -37, -38,
};

std::uint8_t clampRaw(double v)
{
    if (!(v > 0.0)) // also NaN
        return 0;
    if (v >= 255.0)
        return 255;
    return static_cast<std::uint8_t>(std::lround(v));
}

// Nearest table entry; the first of equally near ones.
template <typename F>
std::uint8_t nearestRaw(double target, int from, F value)
{
    int best = from;
    double bestErr = std::abs(value(from) - target);
    for (int r = from + 1; r < 256; ++r) {
        const double err = std::abs(value(r) - target);
        if (err < bestErr) {
            best = r;
            bestErr = err;
        }
    }
    return static_cast<std::uint8_t>(best);
}

} // namespace

int tempOfRaw(std::uint8_t raw) { return kTemp[raw]; }

int ignOfRaw(std::uint8_t raw)
{
    if (raw == 0)
        return 10;
    // Floor division: (435 - 3r) goes negative above r = 145.
    const int n = 435 - 3 * raw;
    return n >= 0 ? n / 4 : -((-n + 3) / 4);
}

std::uint8_t rawOfTemp(double celsius)
{
    return nearestRaw(celsius, 0, [](int r) { return double(kTemp[std::size_t(r)]); });
}

std::uint8_t rawOfIgn(double degrees)
{
    return nearestRaw(degrees, 1, [](int r) { return double(ignOfRaw(std::uint8_t(r))); });
}

std::uint8_t rawOfRpm(double rpm) { return clampRaw(rpm / 40.0); }
std::uint8_t rawOfVolts5(double volts) { return clampRaw(volts * 256.0 / 5.0); }
std::uint8_t rawOfBattery(double volts) { return clampRaw((volts - 0.4) * 15.0); }
std::uint8_t rawOfO2(double millivolts) { return clampRaw(millivolts / 4.87); }
std::uint8_t rawOfTorqueMs(double ms) { return clampRaw(ms / 0.05); }
std::uint8_t rawOfPercent(double percent) { return clampRaw(percent * 256.0 / 100.0); }

std::uint16_t ml41InjectionWord(double ms)
{
    double steps = std::round(ms * 250.0 / 0.3);
    steps = std::clamp(steps, 0.0, 65535.0);
    return static_cast<std::uint16_t>(65535 - static_cast<int>(steps));
}

std::uint16_t m15InjectionWord(double ms)
{
    double steps = std::round(ms * 500.0);
    steps = std::clamp(steps, 0.0, 32767.0);
    return static_cast<std::uint16_t>(steps);
}

} // namespace kalverin::emu
