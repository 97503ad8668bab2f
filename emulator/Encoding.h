// Engineering value -> raw byte(s), the inverses of the tester's decoding
// rules; the temperatures from the sensor's own curve.  Written independently of the tester's decoders on purpose: a
// fault in either side then shows up as a mismatch instead of cancelling.
#pragma once

#include <cstdint>

namespace kalverin::emu {

// Ignition advance table (degrees by raw).
int ignOfRaw(std::uint8_t raw);

// Coolant and intake air sensors: the NTC's resistance at celsius (rising
// without end toward absolute zero), and the byte the ECU's divider and
// ADC make of a resistance (0 ohm: 0, an open circuit: 255).
double ntcOhms(double celsius);
std::uint8_t rawOfSensorOhms(double ohms);
// The byte a sound sensor gives at celsius.
std::uint8_t rawOfTemp(double celsius);
// Raw byte whose table advance is nearest to degrees, never raw 0 (which
// reads as a fixed 10 degrees).
std::uint8_t rawOfIgn(double degrees);

// Linear scales, rounded to the nearest raw step and clamped to 0..255.
std::uint8_t rawOfRpm(double rpm);          // raw * 40
std::uint8_t rawOfVolts5(double volts);     // raw * 5 / 256
std::uint8_t rawOfBattery(double volts);    // raw / 15 + 0.4
std::uint8_t rawOfO2(double millivolts);    // raw * 4.87
std::uint8_t rawOfTorqueMs(double ms);      // raw * 0.05
std::uint8_t rawOfPercent(double percent);  // raw * 100 / 256

// ML4.1 injection word at 0x0062: ms = (65535 - word) * 0.3 / 250.
std::uint16_t ml41InjectionWord(double ms);
// M1.5 injection in the 0xEE block: ms = (word & 0x7FFF) / 500.
std::uint16_t m15InjectionWord(double ms);

// Throttle switch positions as the two low bits carry them.
enum class Throttle : std::uint8_t { Mid = 0, Full = 1, Idle = 2 };

} // namespace kalverin::emu
