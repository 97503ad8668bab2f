// The replay's state over a recorded trace: which wake-up comes next, how
// far each request's recorded answers have been used, which session of
// the recording is being played.  Used by EcuEmulator under its lock.
#pragma once

#include "ReplayTrace.h"

#include <memory>

namespace kalverin::emu {

class ReplayEcu {
public:
    ReplayEcu(std::shared_ptr<const ReplayScript> script, bool strict);

    bool strict() const { return strict_; }
    // What to send after a purge at the ECU's rate; null when the
    // recording never showed a wake-up being answered.
    const ReplayWake *wake();
    // The key bytes were exchanged: the next session of the recording.
    void sessionStarted() { ++session_; }
    // The recorded answer to request after the ECU's block previous (both
    // empty for a session's first block); null when never recorded.
    // Answers of each request come in recorded order; once used up they
    // start over (live values go round the recorded ones).
    const ReplayBytes *answer(const std::vector<std::uint8_t> &previous, const std::vector<std::uint8_t> &request);
    // Recorded faults at this point of the current session, if any.
    const ReplayCut *cut(int ecuBlock) const;
    const ReplayTesterFault *testerFault(int testerBlock, int position) const;
    // The ECU's recorded delay before a complement; negative if none.
    double complementGapMs() const { return script_->complementGapMs; }

private:
    std::shared_ptr<const ReplayScript> script_;
    bool strict_;
    std::size_t nextWake_ = 0;
    int session_ = 0;
    std::map<QByteArray, std::size_t> used_;
};

} // namespace kalverin::emu
