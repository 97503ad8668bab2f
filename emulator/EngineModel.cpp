#include "EngineModel.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace kalverin::emu {

EngineModel::EngineModel(std::uint32_t seed, double ambientC) : rng_(seed), ambient_(ambientC)
{
    opt_.ambientC = ambientC;
    opt_.coolantStartC = ambientC;
}

EngineModel::EngineModel(std::uint32_t seed, const EngineOptions &options)
    : rng_(seed), ambient_(options.ambientC), opt_(options)
{
}

double EngineModel::noise(double amplitude)
{
    std::uniform_real_distribution<double> d(-amplitude, amplitude);
    return d(rng_);
}

EngineState EngineModel::at(double t)
{
    t = std::max(0.0, t);
    if (!opt_.drive.empty())
        return scripted(t);
    EngineState s;

    // Throttle blip: a short rev every kBlipPeriodS, first one after 10 s.
    const double phase = std::fmod(t + kBlipPeriodS / 2.0, kBlipPeriodS);
    double blip = 0.0; // 0 closed .. 1 fully open blip
    if (phase < kBlipLengthS)
        blip = std::sin(std::numbers::pi * phase / kBlipLengthS);
    const bool open = blip > 0.05;

    s.coolantC = 90.0 - (90.0 - opt_.coolantStartC) * std::exp(-t / kWarmTauS);
    s.airTempC = ambient_ + 8.0 * (1.0 - std::exp(-t / (3 * kWarmTauS)));
    const bool warm = s.coolantC > 60.0;
    const double cold = std::clamp((70.0 - s.coolantC) / 50.0, 0.0, 1.0); // 1 cold .. 0 warm

    s.rpm = opt_.idleRpm + 150.0 * cold + 1900.0 * blip + noise(15.0);
    s.ignitionDeg = 10.0 + 18.0 * blip + noise(1.0);
    s.airFlowV = 1.2 + 2.0 * blip + noise(0.03);
    s.torqueMs = 1.6 + 2.2 * blip + noise(0.05);
    s.injectionMs = 2.4 + 0.8 * cold + 3.0 * blip + noise(0.05);
    s.batteryV = opt_.chargeV + noise(0.1);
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
    applyFaults(s, true);
    return s;
}

EngineState EngineModel::scripted(double t)
{
    // The phase at t, and how long the engine has run before it (the
    // coolant warms only while it runs).
    const DrivePhase *phase = &opt_.drive.back();
    double start = 0.0, running = 0.0;
    for (std::size_t i = 0; i < opt_.drive.size(); ++i) {
        const DrivePhase &p = opt_.drive[i];
        if (i + 1 == opt_.drive.size() || t < start + p.seconds) {
            phase = &p;
            break;
        }
        if (p.kind != DrivePhase::Kind::Off)
            running += p.seconds;
        start += p.seconds;
    }
    const double inPhase = t - start;
    const bool on = phase->kind != DrivePhase::Kind::Off;
    if (on)
        running += inPhase;

    EngineState s;
    s.coolantC = 90.0 - (90.0 - opt_.coolantStartC) * std::exp(-running / kWarmTauS);
    s.airTempC = ambient_ + 8.0 * (1.0 - std::exp(-running / (3 * kWarmTauS)));
    const bool warm = s.coolantC > 60.0;
    const double cold = std::clamp((70.0 - s.coolantC) / 50.0, 0.0, 1.0);
    s.coPotV = 2.5 + noise(0.01);
    s.ignitionCoding = 2;
    if (!on) {
        // Ignition on, engine stopped.
        s.batteryV = opt_.batteryV + noise(0.03);
        s.airFlowV = 0.2;
        s.throttleV = 0.45;
        s.o2mV = 450.0 + noise(5.0);
        s.fuelPump = false;
        applyFaults(s, false);
        return s;
    }
    // Pedal: pressed to the floor and let go again, every 3 s.
    double open = 0.0;
    if (phase->kind == DrivePhase::Kind::Pedal)
        open = std::sin(std::numbers::pi * std::fmod(inPhase, 3.0) / 3.0);
    else if (phase->kind == DrivePhase::Kind::Hold)
        open = 0.15;
    const double idle = opt_.idleRpm + 150.0 * cold;
    s.rpm = (phase->kind == DrivePhase::Kind::Hold ? phase->rpm : idle + 2500.0 * open) + noise(15.0);
    s.ignitionDeg = 10.0 + 18.0 * open + noise(1.0);
    s.airFlowV = 1.2 + 2.0 * open + noise(0.03);
    s.torqueMs = 1.6 + 2.2 * open + noise(0.05);
    s.injectionMs = 2.4 + 0.8 * cold + 3.0 * open + noise(0.05);
    s.batteryV = opt_.chargeV + noise(0.1);
    s.throttleV = 0.45 + 4.0 * open;
    s.throttle = open > 0.9 ? Throttle::Full : open > 0.05 ? Throttle::Mid : Throttle::Idle;
    s.lambdaClosed = warm;
    if (warm) {
        const double sw = std::sin(2.0 * std::numbers::pi * t * 1.0);
        s.o2mV = (sw >= 0 ? 800.0 : 100.0) + noise(20.0);
    } else {
        s.o2mV = 450.0 + noise(10.0);
    }
    s.tankVentPct = warm ? 30.0 + 10.0 * std::sin(t / 7.0) : 0.0;
    s.tankVentClosed = !warm;
    applyFaults(s, true);
    return s;
}

void EngineModel::applyFaults(EngineState &s, bool running)
{
    switch (opt_.o2) {
    case EngineOptions::O2::Switching: break;
    case EngineOptions::O2::Stuck: s.o2mV = 450.0 + noise(10.0); break;
    case EngineOptions::O2::Lean: s.o2mV = running ? 60.0 + noise(10.0) : s.o2mV; break;
    case EngineOptions::O2::Rich: s.o2mV = running ? 950.0 + noise(10.0) : s.o2mV; break;
    }
    switch (opt_.coolantSensor) {
    case EngineOptions::CoolantSensor::Ok: s.coolantC += opt_.coolantOffsetC; break;
    case EngineOptions::CoolantSensor::Open: s.coolantC = -40.0; break;
    case EngineOptions::CoolantSensor::Short: s.coolantC = 200.0; break;
    }
    switch (opt_.throttleSwitch) {
    case EngineOptions::ThrottleSwitch::Ok: break;
    case EngineOptions::ThrottleSwitch::StuckIdle: s.throttle = Throttle::Idle; break;
    case EngineOptions::ThrottleSwitch::NeverIdle:
        if (s.throttle == Throttle::Idle)
            s.throttle = Throttle::Mid;
        break;
    }
}

} // namespace kalverin::emu
