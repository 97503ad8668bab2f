// Serves one emulated ECU on the master side of a pseudo-terminal: turns
// the tester's purges into wake-ups (only at the emulated type's baud
// rate), feeds it the tester's bytes, writes its answers, optionally paced
// like the real line, and starts over whenever the tester closes the port.
#pragma once

#include "EcuEmulator.h"
#include "PtyLine.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>

namespace kalverin::emu {

// Latencies in 5 µs steps up to 2 ms; the last bucket takes the rest.
struct LatencyHistogram {
    static constexpr double kStepMs = 0.005;
    std::array<std::int64_t, 401> counts{};
    void add(double ms);
    // The latency below which the given fraction of the samples lies.
    double percentileMs(double fraction) const;
    LatencyHistogram since(const LatencyHistogram &before) const;
};

struct PaceStats {
    double idealMs = 0;        // wire and ECU delays imposed while pacing
    std::int64_t bytesOut = 0; // bytes written to the tester
    std::int64_t bytesIn = 0;  // tester bytes read
    int purges = 0;            // input purges seen
    int closes = 0;            // times the tester closed the line
    // Pacing accuracy: how late paced writes went out, and how long the
    // tester took from our last write to its next byte.
    std::int64_t pacedWrites = 0;
    double lateMsTotal = 0;
    double lateMsMax = 0;
    std::int64_t testerTurns = 0;
    double testerTurnMsTotal = 0;
    LatencyHistogram late;
    LatencyHistogram testerTurn;
};

class PtyEcuServer {
public:
    explicit PtyEcuServer(EmuConfig config);
    ~PtyEcuServer();
    PtyEcuServer(const PtyEcuServer &) = delete;
    PtyEcuServer &operator=(const PtyEcuServer &) = delete;

    // Opens the pseudo-terminal pair; the slave path is then valid.
    bool open(QString *error);
    QString slavePath() const { return pty_.slavePath(); }

    // Serves until stop(); runs on the calling thread.
    void run();
    // Any thread; run() returns soon after.
    void stop();
    // Once run() has returned: closes the master, the slave hangs up.
    void closeLine() { pty_.close(); }

    EcuEmulator &emulator() { return *emu_; }
    std::shared_ptr<EcuEmulator> sharedEmulator() const { return emu_; }
    PaceStats paceStats() const;
    void resetPaceStats();

private:
    struct Pending {
        std::int64_t dueNs;
        std::uint8_t byte;
    };

    void onPurge(std::int64_t nowNs);
    void onData(const std::uint8_t *data, int n, std::int64_t nowNs);
    void schedule(std::int64_t nowNs);
    void flushDue(std::int64_t nowNs);
    double byteTimeNs() const;

    PtyMaster pty_;
    std::shared_ptr<EcuEmulator> emu_;
    int stopFd_ = -1;
    std::atomic<bool> stopping_{false};

    std::deque<Pending> pending_;
    std::int64_t cursorNs_ = 0;   // when the last scheduled byte has left the wire
    std::int64_t rxWireNs_ = 0;   // when the tester's last byte has left the wire
    int lineBaud_ = 0;
    bool slaveOpen_ = false;
    std::int64_t lastWriteNs_ = 0;    // when our last byte was written
    std::int64_t lastWriteDueNs_ = 0; // when it was due

    mutable std::mutex statsMutex_;
    PaceStats stats_;
};

std::int64_t monotonicNs();

} // namespace kalverin::emu
