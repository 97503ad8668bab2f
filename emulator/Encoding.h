// Engineering value -> raw byte(s), the inverses of the tester's decoding
// tables.  Written independently of the tester's decoders on purpose: a
// fault in either side then shows up as a mismatch instead of cancelling.
#pragma once

#include <cstdint>

namespace kalverin::emu {

// Temperature table of the coolant and intake air sensors (deg C by raw).
int tempOfRaw(std::uint8_t raw);
// Ignition advance table (degrees by raw).
int ignOfRaw(std::uint8_t raw);

// Raw byte whose table temperature is nearest to celsius (ties: lowest raw).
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
