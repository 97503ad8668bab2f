// A small idling engine: enough motion for the tester's plots to look like
// a car on the workshop floor.  Pure function of time plus seeded noise.
#pragma once

#include "Encoding.h"

#include <cstdint>
#include <random>
#include <vector>

namespace kalverin::emu {

struct EngineState {
    double rpm = 0;
    double ignitionDeg = 0;
    double injectionMs = 0;
    double airFlowV = 0;
    double batteryV = 0;
    double airTempC = 0;
    double coolantC = 0;
    // A broken coolant sensor circuit: the ECU then reads the wire (an open
    // one at the supply, a shorted one at earth), whatever coolantC says.
    enum class Circuit : std::uint8_t { Intact, Open, Shorted } coolantCircuit = Circuit::Intact;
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

// What the mechanic does with the car, phase by phase from the start of a
// session; the last phase lasts, or the script starts over when it repeats.
// An empty script is the workshop floor's default: idling with a short rev
// every kBlipPeriodS.
struct DrivePhase {
    // Cold: the engine stopped after standing overnight, coolant and intake
    // air at the air's temperature; the next running phase is a cold start.
    enum class Kind { Off, Idle, Hold, Pedal, Cold };
    Kind kind = Kind::Idle;
    double rpm = 0;        // Hold: the speed held
    double seconds = 0;    // how long; the last phase lasts whatever it says
};

// The car's condition, so that the guided checks can meet a good and a bad
// car.  Defaults give a sound engine.
struct EngineOptions {
    double ambientC = 20.0;
    double coolantStartC = 20.0;   // coolant when the session starts
    double idleRpm = 850.0;        // warm idle speed
    enum class O2 { Switching, Stuck, Lean, Rich } o2 = O2::Switching;
    // The coolant sensor: reads true, open circuit (reads very cold), short
    // to earth (reads very hot), or true plus an offset.
    enum class CoolantSensor { Ok, Open, Short } coolantSensor = CoolantSensor::Ok;
    double coolantOffsetC = 0.0;
    double batteryV = 12.6;        // engine not running
    double chargeV = 14.0;         // engine running: the regulator's voltage
    enum class ThrottleSwitch { Ok, StuckIdle, NeverIdle } throttleSwitch = ThrottleSwitch::Ok;
    std::vector<DrivePhase> drive;
    bool driveRepeats = false;     // the script starts over after its last phase
    double warmUpS = 90.0;         // time constant of the coolant's warm-up while running
    // The car's clock against the line's: above 1 the mechanic and the
    // engine act that many times faster (tests that want a whole drive soon).
    double clockScale = 1.0;
};

// The tour: a short round of everything a workshop does with a car, so that
// every guided check finds the conditions it asks for within a few minutes
// from any moment: a cold start, idle, a steady 2000 rpm, a warm idle, the
// pedal pressed and let go, and the engine stopped after standing (as the
// next morning).  The engine warms up in well under a minute.
std::vector<DrivePhase> tourDrive();
constexpr double kTourWarmUpS = 10.0;
// The tour on a car: its phases, repeating, and its quick warm-up.
void useTour(EngineOptions &options);

class EngineModel {
public:
    explicit EngineModel(std::uint32_t seed = 1, double ambientC = 20.0);
    EngineModel(std::uint32_t seed, const EngineOptions &options);
    // State at t seconds after the engine started.
    EngineState at(double seconds);

    static constexpr double kBlipPeriodS = 20.0;
    static constexpr double kBlipLengthS = 2.0;

private:
    double noise(double amplitude);
    EngineState scripted(double t);
    void applyFaults(EngineState &s, bool running);

    std::mt19937 rng_;
    double ambient_;
    EngineOptions opt_;
};

} // namespace kalverin::emu
