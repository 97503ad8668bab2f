#include "AnswerNotices.h"

#include "ThreadCheck.h"

#include <Block.h>
#include <QueryCatalogue.h>

#include <algorithm>

namespace kalverin {

void AnswerNotices::hold()
{
    if (!holding())
        deadline_ = std::chrono::steady_clock::now() + std::chrono::milliseconds(kHoldMs);
}

void AnswerNotices::pulse()
{
    hold();
    pulseHeld_ = true;
}

void AnswerNotices::beforeEvent()
{
    eventSinceAnswer_ = true;
    flush();
}

void AnswerNotices::answer(int blockTitle, int queryCode, int faultBlockCount)
{
    // The session counts fault reads and follows the erase by these; and
    // an answer that woke the window anyway gains nothing by waiting.
    const bool urgent = eventSinceAnswer_ || blockTitle == title::FaultAnswer || queryCode == qcode::FaultRead
                        || queryCode == qcode::FaultErase;
    eventSinceAnswer_ = false;
    hold();
    answers_.push_back({blockTitle, queryCode, faultBlockCount});
    if (urgent)
        flush();
}

void AnswerNotices::flush()
{
    if (!holding())
        return;
    threadcheck::handOver(&events_);
    // The pulse only lights the indicator: one stands for all held.
    if (pulseHeld_)
        emit events_.indicatorPulse();
    pulseHeld_ = false;
    for (const Held &h : answers_)
        emit events_.answerInterpreted(h.title, h.queryCode, h.faultBlockCount);
    answers_.clear();
}

int AnswerNotices::msToDeadline() const
{
    if (!holding())
        return -1;
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline_ - std::chrono::steady_clock::now());
    return static_cast<int>(std::max<std::chrono::milliseconds::rep>(0, left.count()));
}

} // namespace kalverin
