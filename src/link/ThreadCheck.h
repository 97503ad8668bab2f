// Hand-overs through Qt's event queue, made visible to the thread checker.
// A worker that posts data to another thread (a queued signal) is ordered
// before the receiver by Qt's own lock, which the checker cannot see (Qt is
// not built with it): the sender marks the hand-over on a channel right
// before it posts, the receiver marks the take-over when the event arrives.
// Without the checker both are empty and cost nothing.
#pragma once

#if defined(__SANITIZE_THREAD__)
#include <sanitizer/tsan_interface.h>
#endif

namespace kalverin::threadcheck {

inline void handOver([[maybe_unused]] const void *channel)
{
#if defined(__SANITIZE_THREAD__)
    __tsan_release(const_cast<void *>(channel));
#endif
}

inline void takeOver([[maybe_unused]] const void *channel)
{
#if defined(__SANITIZE_THREAD__)
    __tsan_acquire(const_cast<void *>(channel));
#endif
}

} // namespace kalverin::threadcheck
