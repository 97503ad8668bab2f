#include "PtyEcuServer.h"

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <poll.h>
#include <pthread.h>
#include <sched.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <unistd.h>

namespace kalverin::emu {

std::int64_t monotonicNs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return std::int64_t(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}

void LatencyHistogram::add(double ms)
{
    const auto i = ms <= 0 ? std::size_t(0) : std::min(counts.size() - 1, std::size_t(ms / kStepMs));
    ++counts[i];
}

double LatencyHistogram::percentileMs(double fraction) const
{
    std::int64_t total = 0;
    for (auto c : counts)
        total += c;
    if (total == 0)
        return 0;
    const double want = fraction * double(total);
    std::int64_t seen = 0;
    for (std::size_t i = 0; i < counts.size(); ++i) {
        seen += counts[i];
        if (double(seen) >= want)
            return double(i + 1) * kStepMs;
    }
    return double(counts.size()) * kStepMs;
}

LatencyHistogram LatencyHistogram::since(const LatencyHistogram &before) const
{
    LatencyHistogram d;
    for (std::size_t i = 0; i < counts.size(); ++i)
        d.counts[i] = counts[i] - before.counts[i];
    return d;
}

PtyEcuServer::PtyEcuServer(EmuConfig config)
    : emu_(std::make_shared<EcuEmulator>(std::move(config), monotonicNs() / 1'000'000))
{
    stopFd_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
}

PtyEcuServer::~PtyEcuServer()
{
    pty_.close();
    if (stopFd_ >= 0)
        ::close(stopFd_);
}

bool PtyEcuServer::open(QString *error)
{
    if (stopFd_ < 0) {
        if (error)
            *error = QStringLiteral("eventfd failed");
        return false;
    }
    return pty_.open(error);
}

void PtyEcuServer::stop()
{
    stopping_ = true;
    const std::uint64_t one = 1;
    if (stopFd_ >= 0)
        [[maybe_unused]] auto n = ::write(stopFd_, &one, sizeof one);
}

PaceStats PtyEcuServer::paceStats() const
{
    std::lock_guard lock(statsMutex_);
    return stats_;
}

void PtyEcuServer::resetPaceStats()
{
    std::lock_guard lock(statsMutex_);
    stats_ = {};
}

double PtyEcuServer::byteTimeNs() const
{
    const int baud = emu_->config().paceBaud > 0 ? emu_->config().paceBaud
                     : lineBaud_ > 0            ? lineBaud_
                                                : emu_->config().lineBaud();
    return 10.0 * 1e9 / baud; // start bit, 8 data bits, stop bit
}

void PtyEcuServer::onPurge(std::int64_t nowNs)
{
    // Whatever we still meant to send is gone with the tester's buffer.
    pending_.clear();
    cursorNs_ = rxWireNs_ = nowNs;
    lastWriteNs_ = lastWriteDueNs_ = 0; // a new line: no lateness to carry over
    lineBaud_ = ptyBaudRate(pty_.fd());
    {
        std::lock_guard lock(statsMutex_);
        ++stats_.purges;
    }
    if (lineBaud_ == emu_->config().lineBaud())
        emu_->wake(nowNs / 1'000'000);
    else
        emu_->lineReset();
    schedule(nowNs);
}

void PtyEcuServer::onData(const std::uint8_t *data, int n, std::int64_t nowNs)
{
    // On the line the tester's byte follows our last byte by the tester's
    // own reaction time.  When that byte of ours went out late (the host
    // woke us late), the tester reacted late by as much: put its byte back
    // on the line's timeline, so our own lateness does not pile up into
    // every later byte.  Nothing goes out before the byte has arrived.
    // A byte arriving with nothing of ours pending answers our last write.
    const bool answers = pending_.empty() && lastWriteNs_ > 0;
    std::int64_t lineNs = nowNs;
    if (answers && emu_->config().realtime && lastWriteNs_ > lastWriteDueNs_)
        lineNs = std::max(nowNs - (lastWriteNs_ - lastWriteDueNs_), lastWriteDueNs_);
    {
        std::lock_guard lock(statsMutex_);
        stats_.bytesIn += n;
        if (answers) {
            const double turnMs = double(nowNs - lastWriteNs_) / 1e6;
            ++stats_.testerTurns;
            stats_.testerTurnMsTotal += turnMs;
            stats_.testerTurn.add(turnMs);
        }
    }
    for (int i = 0; i < n; ++i) {
        emu_->receive(data[i], nowNs / 1'000'000);
        schedule(lineNs);
    }
}

void PtyEcuServer::schedule(std::int64_t nowNs)
{
    const std::vector<LineOut> out = emu_->takeOutput();
    if (out.empty())
        return;
    const bool paced = emu_->config().realtime;
    const double bt = byteTimeNs();
    double ideal = 0;
    for (const LineOut &o : out) {
        if (!paced) {
            pending_.push_back({nowNs, o.byte});
            continue;
        }
        if (o.echo) {
            // The tester's own byte is on the wire from the moment it
            // arrived (or from the end of its previous byte).
            rxWireNs_ = std::max(rxWireNs_, nowNs) + std::int64_t(bt);
            cursorNs_ = std::max(cursorNs_, rxWireNs_);
            pending_.push_back({rxWireNs_, o.byte});
            ideal += bt;
        } else {
            cursorNs_ = std::max(cursorNs_, nowNs) + std::int64_t(o.gapMs * 1e6 + bt);
            pending_.push_back({cursorNs_, o.byte});
            ideal += o.gapMs * 1e6 + bt;
        }
    }
    if (ideal > 0) {
        std::lock_guard lock(statsMutex_);
        stats_.idealMs += ideal / 1e6;
    }
}

void PtyEcuServer::flushDue(std::int64_t nowNs)
{
    std::uint8_t buf[512];
    while (!pending_.empty() && pending_.front().dueNs <= nowNs) {
        int n = 0;
        for (auto it = pending_.begin(); it != pending_.end() && it->dueNs <= nowNs && n < int(sizeof buf); ++it)
            buf[n++] = it->byte;
        const ssize_t w = ::write(pty_.fd(), buf, std::size_t(n));
        if (w < 0) {
            if (errno == EAGAIN || errno == EINTR)
                return; // the tester is not reading; try again later
            pending_.clear(); // no tester on the line
            return;
        }
        const std::int64_t t = monotonicNs();
        std::lock_guard lock(statsMutex_);
        if (emu_->config().realtime) {
            for (ssize_t i = 0; i < w; ++i) {
                const double late = double(t - pending_[std::size_t(i)].dueNs) / 1e6;
                ++stats_.pacedWrites;
                stats_.lateMsTotal += late;
                stats_.lateMsMax = std::max(stats_.lateMsMax, late);
                stats_.late.add(late);
            }
        }
        lastWriteDueNs_ = pending_[std::size_t(w - 1)].dueNs;
        pending_.erase(pending_.begin(), pending_.begin() + w);
        stats_.bytesOut += w;
        lastWriteNs_ = t;
    }
}

void PtyEcuServer::run()
{
    // Fine-grained sleeps for the paced mode, and a better chance of
    // being on time on a busy machine (best effort: may be refused).
    ::prctl(PR_SET_TIMERSLACK, 1UL, 0, 0, 0);
    if (emu_->config().realtime) {
        // The lowest real-time priority where permitted: the loop only ever
        // blocks in ppoll, so it cannot starve anyone.
        sched_param sp{};
        sp.sched_priority = 1;
        if (pthread_setschedparam(pthread_self(), SCHED_FIFO, &sp) != 0)
            ::setpriority(PRIO_PROCESS, ::gettid(), -10);
    }
    std::uint8_t buf[4096];
    while (!stopping_) {
        const std::int64_t now = monotonicNs();
        flushDue(now);

        pollfd fds[2] = {{pty_.fd(), POLLIN, 0}, {stopFd_, POLLIN, 0}};
        bool wantWrite = !pending_.empty() && pending_.front().dueNs <= now;
        if (wantWrite)
            fds[0].events |= POLLOUT;
        timespec ts{};
        timespec *tsp = nullptr;
        if (!pending_.empty() && !wantWrite) {
            const std::int64_t wait = std::max<std::int64_t>(0, pending_.front().dueNs - now);
            ts.tv_sec = wait / 1'000'000'000;
            ts.tv_nsec = wait % 1'000'000'000;
            tsp = &ts;
        }
        const int r = ::ppoll(fds, 2, tsp, nullptr);
        if (r < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        if (fds[1].revents & POLLIN)
            break;
        if (fds[0].revents & POLLIN) {
            const ssize_t n = ::read(pty_.fd(), buf, sizeof buf);
            const std::int64_t t = monotonicNs();
            if (n > 0) {
                slaveOpen_ = true;
                if (buf[0] == TIOCPKT_DATA) {
                    onData(buf + 1, int(n - 1), t);
                } else if (buf[0] & TIOCPKT_FLUSHREAD) {
                    onPurge(t);
                }
                continue;
            }
            if (n < 0 && errno != EIO && errno != EAGAIN && errno != EINTR)
                break;
        }
        if (fds[0].revents & (POLLHUP | POLLERR)) {
            if (slaveOpen_) {
                // The tester closed the port: back to waiting for a wake-up.
                slaveOpen_ = false;
                pending_.clear();
                lastWriteNs_ = lastWriteDueNs_ = 0;
                emu_->lineReset();
                std::lock_guard lock(statsMutex_);
                ++stats_.closes;
            } else {
                // While nobody has the slave open the master reports a
                // hang-up continuously: look again a little later.  A
                // tester's first purge waits in the packet status until
                // then, and its wake-up takes seconds, so 200 ms costs it
                // nothing and keeps an unused emulator asleep.
                const timespec pause{0, 200'000'000};
                pollfd s{stopFd_, POLLIN, 0};
                ::ppoll(&s, 1, &pause, nullptr);
            }
        }
    }
}

} // namespace kalverin::emu
