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

std::vector<DrivePhase> tourDrive()
{
    using K = DrivePhase::Kind;
    // Every condition comes round once in about two minutes: the engine
    // stopped for 15 s, a cold start, 2000 rpm for 15 and 35 s, a warm
    // idle of 35 s, the pedal pressed and let go twice.
    return {{K::Idle, 0, 15}, {K::Hold, 2000, 15}, {K::Idle, 0, 35}, {K::Pedal, 0, 6},
            {K::Idle, 0, 6},  {K::Hold, 2000, 35}, {K::Cold, 0, 15}};
}

void useTour(EngineOptions &options)
{
    options.drive = tourDrive();
    options.driveRepeats = true;
    options.warmUpS = kTourWarmUpS;
}

EngineState EngineModel::at(double t)
{
    t = std::max(0.0, t) * opt_.clockScale;
    if (!opt_.drive.empty())
        return scripted(t);
    EngineState s;

    // Throttle blip: a short rev every kBlipPeriodS, first one after 10 s.
    const double phase = std::fmod(t + kBlipPeriodS / 2.0, kBlipPeriodS);
    double blip = 0.0; // 0 closed .. 1 fully open blip
    if (phase < kBlipLengthS)
        blip = std::sin(std::numbers::pi * phase / kBlipLengthS);
    const bool open = blip > 0.05;

    s.coolantC = 90.0 - (90.0 - opt_.coolantStartC) * std::exp(-t / opt_.warmUpS);
    s.airTempC = ambient_ + 8.0 * (1.0 - std::exp(-t / (3 * opt_.warmUpS)));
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
    using K = DrivePhase::Kind;
    const std::vector<DrivePhase> &drive = opt_.drive;
    const auto runs = [](const DrivePhase &p) { return p.kind != K::Off && p.kind != K::Cold; };
    // How long the engine has run since it last was cold (the coolant
    // warms only while it runs), and what it warmed from.
    double running = 0.0;
    double fromC = opt_.coolantStartC;
    double round = 0.0;
    for (const DrivePhase &p : drive)
        round += p.seconds;
    if (opt_.driveRepeats && round > 0 && t >= round) {
        const double rounds = std::floor(t / round);
        t = std::max(0.0, t - rounds * round);
        // What the rounds before left: a round with a cold phase starts
        // from the running after it, one without adds its whole running.
        double perRound = 0.0, afterCold = 0.0;
        bool hasCold = false;
        for (const DrivePhase &p : drive) {
            if (p.kind == K::Cold) {
                hasCold = true;
                afterCold = 0.0;
            } else if (runs(p)) {
                afterCold += p.seconds;
                perRound += p.seconds;
            }
        }
        if (hasCold) {
            running = afterCold;
            fromC = opt_.ambientC;
        } else {
            running = rounds * perRound;
        }
    }
    const DrivePhase *phase = &drive.back();
    double start = 0.0;
    for (std::size_t i = 0; i < drive.size(); ++i) {
        const DrivePhase &p = drive[i];
        if (p.kind == K::Cold) {
            running = 0.0;
            fromC = opt_.ambientC;
        }
        if (i + 1 == drive.size() || t < start + p.seconds) {
            phase = &p;
            break;
        }
        if (runs(p))
            running += p.seconds;
        start += p.seconds;
    }
    const double inPhase = t - start;
    const bool on = runs(*phase);
    if (on)
        running += inPhase;

    EngineState s;
    s.coolantC = 90.0 - (90.0 - fromC) * std::exp(-running / opt_.warmUpS);
    s.airTempC = ambient_ + 8.0 * (1.0 - std::exp(-running / (3 * opt_.warmUpS)));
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
    // Pedal: pressed to the floor and let go again within 1.5 s, then
    // released for 1.5 s, every 3 s.
    double open = 0.0;
    if (phase->kind == DrivePhase::Kind::Pedal) {
        const double x = std::fmod(inPhase, 3.0);
        open = x < 1.5 ? std::sin(std::numbers::pi * x / 1.5) : 0.0;
    }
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
    case EngineOptions::CoolantSensor::Open:
        s.coolantC = -40.0;
        s.coolantCircuit = EngineState::Circuit::Open;
        break;
    case EngineOptions::CoolantSensor::Short:
        s.coolantC = 200.0;
        s.coolantCircuit = EngineState::Circuit::Shorted;
        break;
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
