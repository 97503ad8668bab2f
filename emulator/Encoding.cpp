#include "Encoding.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace kalverin::emu {

namespace {

// The coolant and intake air sensors: a 2.5 kOhm (at 20 deg C) NTC
// thermistor fed from 5 V through 1 kOhm inside the ECU; the ADC reads the
// voltage across the sensor, 256 steps to 5 V.  Resistances are the middle
// (geometric mean) of the workshop figures for this sensor family; the
// curve between two of them is ln R linear in 1/T, which is how an NTC
// behaves over a few tens of degrees.  Built from the sensor, not from the
// tester's display table, so that a wrong entry there shows as a mismatch.
struct NtcPoint {
    double celsius, ohmsLow, ohmsHigh;
};
constexpr std::array<NtcPoint, 8> kNtc = {{
    {-30, 20000, 30000},
    {-10, 7000, 11400},
    {20, 2100, 2900},
    {40, 1000, 1300},
    {60, 565, 670},
    {80, 295, 365},
    {90, 240, 260},
    {110, 140, 160},
}};
constexpr double kPullUpOhms = 1000.0;
constexpr double kKelvin = 273.15;

double inverseKelvin(double celsius) { return 1.0 / (celsius + kKelvin); }
double lnNominal(const NtcPoint &p) { return 0.5 * (std::log(p.ohmsLow) + std::log(p.ohmsHigh)); }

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

int ignOfRaw(std::uint8_t raw)
{
    if (raw == 0)
        return 10;
    // Floor division: (435 - 3r) goes negative above r = 145.
    const int n = 435 - 3 * raw;
    return n >= 0 ? n / 4 : -((-n + 3) / 4);
}

double ntcOhms(double celsius)
{
    if (std::isnan(celsius))
        return celsius;
    if (celsius <= -kKelvin)
        return std::numeric_limits<double>::infinity();
    // The segment holding the temperature; beyond the ends, the end one.
    std::size_t i = 1;
    while (i + 1 < kNtc.size() && celsius > kNtc[i].celsius)
        ++i;
    const NtcPoint &a = kNtc[i - 1], &b = kNtc[i];
    const double x = inverseKelvin(celsius), xa = inverseKelvin(a.celsius), xb = inverseKelvin(b.celsius);
    const double lnR = lnNominal(a) + (x - xa) / (xb - xa) * (lnNominal(b) - lnNominal(a));
    return std::exp(lnR);
}

std::uint8_t rawOfSensorOhms(double ohms)
{
    if (std::isinf(ohms) && ohms > 0)
        return 255; // open circuit: the input sits at the supply
    return clampRaw(256.0 * ohms / (ohms + kPullUpOhms));
}

std::uint8_t rawOfTemp(double celsius) { return rawOfSensorOhms(ntcOhms(celsius)); }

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
