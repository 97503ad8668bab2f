#include "EngineModel.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace kalverin::emu {

EngineModel::EngineModel(std::uint32_t seed, double ambientC) : rng_(seed), ambient_(ambientC) {}

double EngineModel::noise(double amplitude)
{
    std::uniform_real_distribution<double> d(-amplitude, amplitude);
    return d(rng_);
}

EngineState EngineModel::at(double t)
{
    t = std::max(0.0, t);
    EngineState s;

    // Throttle blip: a short rev every kBlipPeriodS, first one after 10 s.
    const double phase = std::fmod(t + kBlipPeriodS / 2.0, kBlipPeriodS);
    double blip = 0.0; // 0 closed .. 1 fully open blip
    if (phase < kBlipLengthS)
        blip = std::sin(std::numbers::pi * phase / kBlipLengthS);
    const bool open = blip > 0.05;

    s.coolantC = 90.0 - (90.0 - ambient_) * std::exp(-t / kWarmTauS);
    s.airTempC = ambient_ + 8.0 * (1.0 - std::exp(-t / (3 * kWarmTauS)));
    const bool warm = s.coolantC > 60.0;
    const double cold = std::clamp((70.0 - s.coolantC) / 50.0, 0.0, 1.0); // 1 cold .. 0 warm

    s.rpm = 850.0 + 150.0 * cold + 1900.0 * blip + noise(15.0);
    s.ignitionDeg = 10.0 + 18.0 * blip + noise(1.0);
    s.airFlowV = 1.2 + 2.0 * blip + noise(0.03);
    s.torqueMs = 1.6 + 2.2 * blip + noise(0.05);
    s.injectionMs = 2.4 + 0.8 * cold + 3.0 * blip + noise(0.05);
    s.batteryV = 14.0 + noise(0.1);
    s.coPotV = 2.5 + noise(0.01);
    s.throttleV = 0.45 + 2.5 * blip;
    s.throttle = open ? Throttle::Mid : Throttle::Idle;

    s.lambdaClosed = warm && !open;
    if (warm) {
        // Switching sensor, about once a second between rich and lean.
        const double sw = std::sin(2.0 * std::numbers::pi * t * 1.0);
        s.o2mV = (sw >= 0 ? 800.0 : 100.0) + noise(20.0);
    } else {
        s.o2mV = 450.0 + noise(10.0);
    }
    s.tankVentPct = warm ? 30.0 + 10.0 * std::sin(t / 7.0) : 0.0;
    s.tankVentClosed = !warm;
    s.torqueControl = s.automatic;
    return s;
}

} // namespace kalverin::emu
