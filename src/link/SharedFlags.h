// Flags that one thread writes and another reads without a lock.  One
// instance is made by the window at start-up and handed to the link and the
// interpreter through their constructors.
#pragma once

#include <atomic>
#include <cstdint>

namespace kalverin {

// The user's ECU type choice; stored as "DetermType" = setting + 1.
enum EcuTypeSetting : std::uint8_t { SettingML41 = 0, SettingM15 = 1, SettingAuto = 2 };

struct SharedFlags {
    // Set by the dialogue worker when it starts, cleared by the disconnect.
    std::atomic<bool> DialogueRunning{false};
    // Set by the EPROM dialog's Exit: the worker drops the rest of its batch.
    std::atomic<bool> ClearPending{false};
    // The window refuses tab changes while this is false.
    std::atomic<bool> TabChangeAllowed{true};
    // The first visit of the parameters tab after a connect starts playing.
    std::atomic<bool> AutoPlayPending{false};
    // Identification blocks seen in this connection; reset by each new
    // dialogue worker, counted by the interpreter.
    std::atomic<int> IdentBlockCount{0};
    // 0 ML4.1, 1 M1.5, 2 none; 0 before the first attempt (see EcuType).
    std::atomic<std::uint8_t> DetectedEcuType{0};
};

} // namespace kalverin
