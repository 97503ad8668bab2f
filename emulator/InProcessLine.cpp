#include "InProcessLine.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace kalverin::emu {

namespace {

std::int64_t nowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Sleeps until the given time.  Windows' sleeps end on its timer's tick
// (1 ms at best), far coarser than a byte at 9600 baud, so the last
// stretch is waited out by yielding.
void waitUntil(std::int64_t dueNs)
{
#ifdef _WIN32
    constexpr std::int64_t kTick = 2'000'000;
    const std::int64_t left = dueNs - nowNs();
    if (left > kTick)
        std::this_thread::sleep_for(std::chrono::nanoseconds(left - kTick));
    while (nowNs() < dueNs)
        std::this_thread::yield();
#else
    const std::int64_t left = dueNs - nowNs();
    if (left > 0)
        std::this_thread::sleep_for(std::chrono::nanoseconds(left));
#endif
}

// A byte's time on the unpaced line: about 100 kBd.
constexpr double kFastByteNs = 100'000.0;

} // namespace

InProcessLine::InProcessLine(std::shared_ptr<EcuEmulator> emu) : emu_(std::move(emu)) {}

InProcessLine::~InProcessLine()
{
    close();
}

bool InProcessLine::open(const QString &, int baud)
{
    close();
    baud_ = baud;
    open_ = true;
    purge();
    return true;
}

void InProcessLine::close()
{
    if (!open_)
        return;
    open_ = false;
    pending_.clear();
    lastReadNs_ = lastReadDueNs_ = 0;
    // The tester let go of the line: the ECU waits for a wake-up again.
    emu_->lineReset();
}

double InProcessLine::byteTimeNs() const
{
    const int baud = emu_->config().paceBaud > 0 ? emu_->config().paceBaud
                     : baud_ > 0                 ? baud_
                                                 : emu_->config().lineBaud();
    return 10.0 * 1e9 / baud; // start bit, 8 data bits, stop bit
}

void InProcessLine::purge()
{
    if (!open_)
        return;
    // What the ECU still meant to send is gone with the buffer; at the
    // ECU's own rate the purge after the wake-up pattern wakes it, at
    // another rate the ECU hears nothing it understands.
    const std::int64_t t = nowNs();
    pending_.clear();
    cursorNs_ = rxWireNs_ = t;
    lastReadNs_ = lastReadDueNs_ = 0;
    if (baud_ == emu_->config().lineBaud())
        emu_->wake(t / 1'000'000);
    else
        emu_->lineReset();
    schedule(t);
}

void InProcessLine::schedule(std::int64_t lineNs)
{
    const std::vector<LineOut> out = emu_->takeOutput();
    // Unpaced, the ECU still answers byte by byte on a fast line (as over
    // a pseudo-terminal): with no time between bytes at all it answers
    // tens of thousands of blocks a second, more than the tester's window
    // can take in, and the answers the tester waits for queue up behind
    // the rest.
    const bool paced = emu_->config().realtime;
    const double bt = paced ? byteTimeNs() : kFastByteNs;
    for (const LineOut &o : out) {
        if (o.echo) {
            // The tester's own byte is on the wire from the moment it was
            // written (or from the end of its previous byte).
            rxWireNs_ = std::max(rxWireNs_, lineNs) + std::int64_t(bt);
            cursorNs_ = std::max(cursorNs_, rxWireNs_);
            pending_.push_back({rxWireNs_, o.byte});
        } else {
            cursorNs_ = std::max(cursorNs_, lineNs) + std::int64_t((paced ? o.gapMs * 1e6 : 0.0) + bt);
            pending_.push_back({cursorNs_, o.byte});
        }
    }
}

int InProcessLine::write(const std::uint8_t *buf, int n)
{
    if (!open_ || n <= 0)
        return 0;
    const std::int64_t t = nowNs();
    // On the wire the tester's byte follows the ECU's last byte by the
    // tester's reaction time.  When the tester took that byte late (its
    // sleep overshot), it answered late by as much: the byte goes back on
    // the line's timeline so that the lateness does not pile up.
    std::int64_t lineNs = t;
    if (pending_.empty() && lastReadNs_ > 0 && emu_->config().realtime && lastReadNs_ > lastReadDueNs_)
        lineNs = std::max(t - (lastReadNs_ - lastReadDueNs_), lastReadDueNs_);
    for (int i = 0; i < n; ++i) {
        emu_->receive(buf[i], t / 1'000'000);
        schedule(lineNs);
    }
    return n;
}

int InProcessLine::read(std::uint8_t *buf, int n)
{
    if (!open_ || n <= 0)
        return 0;
    const std::int64_t deadline = nowNs() + std::int64_t(kReadTimeoutMs) * 1'000'000;
    int got = 0;
    for (;;) {
        std::int64_t t = nowNs();
        while (got < n && !pending_.empty() && pending_.front().dueNs <= t) {
            buf[got++] = pending_.front().byte;
            lastReadDueNs_ = pending_.front().dueNs;
            lastReadNs_ = t;
            pending_.pop_front();
        }
        if (got >= n)
            return got;
        if (t >= deadline)
            return got;
        // Nothing more will come from an ECU that has nothing scheduled:
        // wait out the time-out as a real line would.
        const std::int64_t next = pending_.empty() ? deadline : std::min(deadline, pending_.front().dueNs);
        waitUntil(next);
    }
}

InProcessEcuPort::InProcessEcuPort(EmuConfig config, QString name)
    : emu_(std::make_shared<EcuEmulator>(std::move(config), nowNs() / 1'000'000)), name_(std::move(name))
{
}

std::unique_ptr<SerialLine> InProcessEcuPort::makeLine()
{
    return std::make_unique<InProcessLine>(emu_);
}

} // namespace kalverin::emu
