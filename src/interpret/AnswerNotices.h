// The interpreter's per-answer notices: the indicator's pulse and
// answerInterpreted.  Sent one by one they wake the window thread for every
// block of a live sweep, though most of those blocks change nothing it shows
// until the sweep completes.  Such notices are held here and go out
// together, in their order, just before the interpreter's next other event
// (a sweep, faults, identification...), or at the latest kHoldMs after the
// first was held.  Notices that somebody waits on (fault answers, the
// erase) and those of answers that caused an event go out at once.
// Interpreter worker thread only.
#pragma once

#include "InterpretEvents.h"

#include <chrono>
#include <vector>

namespace kalverin {

class AnswerNotices {
public:
    static constexpr int kHoldMs = 500;

    explicit AnswerNotices(InterpretEvents &events) : events_(events) {}

    // An answer was taken: the indicator's pulse, held.
    void pulse();
    // Another event is about to be emitted: what is held goes first.
    void beforeEvent();
    // The answer has been interpreted (after its own events).
    void answer(int blockTitle, int queryCode, int faultBlockCount);
    // Sends everything held, in order.
    void flush();

    // How long the taker may wait for the next answer before what is held
    // must go out: -1 when nothing is held, 0 when it is due.
    int msToDeadline() const;
    bool holding() const { return pulseHeld_ || !answers_.empty(); }

private:
    struct Held {
        int title;
        int queryCode;
        int faultBlockCount;
    };
    void hold();

    InterpretEvents &events_;
    bool pulseHeld_ = false;
    bool eventSinceAnswer_ = false;
    std::vector<Held> answers_;
    std::chrono::steady_clock::time_point deadline_;
};

} // namespace kalverin
