// What the wire alone costs on this machine: two bare threads on a
// pseudo-terminal, no event loop, no protocol.  One writes a byte at each of
// `rate` evenly spaced deadlines per second (it sleeps to the deadline, as
// a paced emulator must); the other waits for each byte and reads it, and
// writes one byte back for every two it read (as a tester's complement
// after an ECU byte, the echo being the other read).  Their processor time
// is the least that any tester or emulator pays for the same number of
// wake-ups here; the benchmarks print their own figures beside it.  Each
// asks for the real-time priority its counterpart asks for (the link's
// worker 10, the paced emulator 1), where the system grants it.
#pragma once

#include "PtyLine.h"

#include <QFile>

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sched.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <ctime>
#include <thread>

namespace kalverin::bench {

struct WireFloor {
    bool ok = false;
    bool realtime = false;     // both threads got their real-time priority
    double readerPercent = 0;  // % of one core
    double writerPercent = 0;
    double readerUsPerWake = 0;
    double writerUsPerWake = 0;
};

namespace detail {
inline bool realtimePriority(int priority)
{
    sched_param sp{};
    sp.sched_priority = priority;
    return pthread_setschedparam(pthread_self(), SCHED_FIFO, &sp) == 0;
}

inline std::int64_t threadCpuNs()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return std::int64_t(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}
} // namespace detail

// Runs the two threads for `seconds` at `rate` bytes per second.
inline WireFloor measureWireFloor(int rate, int seconds)
{
    WireFloor f;
    if (rate <= 0 || seconds <= 0)
        return f;
    // The emulator's own master side (raw, non-blocking, packet mode).
    emu::PtyMaster pty;
    if (!pty.open(nullptr))
        return f;
    const int master = pty.fd();
    const int slave = ::open(QFile::encodeName(pty.slavePath()).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (slave < 0)
        return f;

    const long total = long(rate) * seconds;
    std::atomic<bool> writerDone{false};
    std::int64_t readerNs = 0, writerNs = 0;
    long readCount = 0;

    std::atomic<int> granted{0};
    std::thread reader([&] {
        granted += detail::realtimePriority(10) ? 1 : 0;
        const std::int64_t c0 = detail::threadCpuNs();
        std::uint8_t b = 0;
        for (;;) {
            pollfd p{slave, POLLIN, 0};
            const timespec ts{0, 200'000'000};
            const int r = ::ppoll(&p, 1, &ts, nullptr);
            if (r == 0 && writerDone.load())
                break;
            if (r <= 0)
                continue;
            if (::read(slave, &b, 1) != 1)
                continue;
            if (++readCount % 2 == 0) {
                const std::uint8_t c = std::uint8_t(~b);
                [[maybe_unused]] const auto w = ::write(slave, &c, 1);
            }
        }
        readerNs = detail::threadCpuNs() - c0;
    });
    std::thread writer([&] {
        granted += detail::realtimePriority(1) ? 1 : 0;
        const std::int64_t c0 = detail::threadCpuNs();
        timespec next{};
        clock_gettime(CLOCK_MONOTONIC, &next);
        const long period = 1'000'000'000L / rate;
        std::uint8_t sink[64];
        for (long i = 0; i < total; ++i) {
            next.tv_nsec += period;
            while (next.tv_nsec >= 1'000'000'000) {
                next.tv_nsec -= 1'000'000'000;
                ++next.tv_sec;
            }
            while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &next, nullptr) != 0) {
            }
            const std::uint8_t b = std::uint8_t(i);
            [[maybe_unused]] const auto w = ::write(master, &b, 1);
            [[maybe_unused]] const auto r = ::read(master, sink, sizeof sink);
        }
        writerNs = detail::threadCpuNs() - c0;
        writerDone.store(true);
    });
    writer.join();
    reader.join();
    ::close(slave);

    f.ok = readCount > 0;
    f.realtime = granted.load() == 2;
    f.readerPercent = 100.0 * double(readerNs) / 1e9 / seconds;
    f.writerPercent = 100.0 * double(writerNs) / 1e9 / seconds;
    f.readerUsPerWake = readCount > 0 ? double(readerNs) / 1e3 / double(readCount) : 0;
    f.writerUsPerWake = double(writerNs) / 1e3 / double(total);
    return f;
}

} // namespace kalverin::bench
