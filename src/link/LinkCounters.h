// What a connection has counted so far: plain numbers any thread may
// read while the link runs.
#pragma once

#include <atomic>
#include <cstdint>

namespace kalverin {

// Live counts of one Connection across its connections, written by the
// connection worker, read by any thread.
struct LinkCounters {
    std::atomic<std::uint64_t> ecuBlocks{0};        // complete ECU blocks received
    std::atomic<std::uint64_t> testerBlocks{0};     // blocks sent
    std::atomic<std::uint64_t> timeouts{0};         // checked reads that got nothing
    std::atomic<std::uint64_t> wrongComplements{0}; // ECU complements that were wrong or missing
    std::atomic<std::uint64_t> wrongEchoes{0};      // echoes that were wrong or missing
    std::atomic<std::uint64_t> connects{0};         // connections established
    std::atomic<std::uint64_t> losses{0};           // connections lost (not ended by the user)
};

} // namespace kalverin
