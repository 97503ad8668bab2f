// A small idling engine: enough motion for the tester's plots to look like
// a car on the workshop floor.  Pure function of time plus seeded noise.
#pragma once

#include "Encoding.h"

#include <cstdint>
#include <random>

namespace kalverin::emu {

struct EngineState {
    double rpm = 0;
    double ignitionDeg = 0;
    double injectionMs = 0;
    double airFlowV = 0;
    double batteryV = 0;
    double airTempC = 0;
    double coolantC = 0;
    double coPotV = 0;
    double o2mV = 0;
    double torqueMs = 0;     // load signal shown as "TC (ms)"
    double throttleV = 0;    // throttle position sensor (M1.5)
    double tankVentPct = 0;
    Throttle throttle = Throttle::Idle;
    // Switch states.
    bool automatic = false;
    bool o2Present = true;
    bool lambdaClosed = false;
    bool torqueControl = false;
    bool acDrive = false;
    bool acSwitch = false;
    bool fuelPump = true;
    bool tankVentClosed = true;
    std::uint8_t ignitionCoding = 2; // 0..7
};

class EngineModel {
public:
    explicit EngineModel(std::uint32_t seed = 1, double ambientC = 20.0);
    // State at t seconds after the engine started.
    EngineState at(double seconds);

    static constexpr double kBlipPeriodS = 20.0;
    static constexpr double kBlipLengthS = 2.0;
    static constexpr double kWarmTauS = 90.0;

private:
    double noise(double amplitude);

    std::mt19937 rng_;
    double ambient_;
};

} // namespace kalverin::emu
