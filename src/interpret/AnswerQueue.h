// A plain answer queue with the semantics of the answer container
// (unbounded FIFO, take waits, termination wakes the waiter).  Used where
// no dialogue worker feeds the interpreter: tests, fuzzing, replay.
#pragma once

#include "AnswerInterpret.h"

#include <condition_variable>
#include <deque>
#include <mutex>

namespace kalverin {

class AnswerQueue final : public AnswerSource {
public:
    void put(const TAnswerRec &rec)
    {
        {
            std::lock_guard lock(mutex_);
            queue_.push_back(rec);
        }
        cv_.notify_all();
    }
    bool take(TAnswerRec &rec) override
    {
        std::unique_lock lock(mutex_);
        cv_.wait(lock, [this] { return ended_ || !queue_.empty(); });
        if (ended_)
            return false;
        rec = queue_.front();
        queue_.pop_front();
        return true;
    }
    void wakeForTermination() override
    {
        {
            std::lock_guard lock(mutex_);
            ended_ = true;
        }
        cv_.notify_all();
    }
    std::size_t size() const
    {
        std::lock_guard lock(mutex_);
        return queue_.size();
    }

private:
    mutable std::mutex mutex_;
    std::condition_variable cv_;
    std::deque<TAnswerRec> queue_;
    bool ended_ = false;
};

} // namespace kalverin
