// Per-byte turnaround of the tester on a pseudo-terminal, idle and with
// both cores busy, beside the raw round trip of the same pseudo-terminal
// through a minimal echo loop; and the timing error of the wake-up edges.
//
// Also the same turnaround with the link trace recording and without, in
// alternating runs of one process, and their ratio.
//
//   bench_link [--bytes N] [--wakeups N] [--trace-only]
#include "BlockLink.h"
#include "Containers.h"
#include "Dialogue.h"
#include "QtSerialLine.h"
#include "TracingLine.h"

#include <QCoreApplication>

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sched.h>
#include <pty.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>
#include <vector>

using namespace kalverin;
using Clock = std::chrono::steady_clock;

namespace {

double usSince(Clock::time_point t)
{
    return std::chrono::duration<double, std::micro>(Clock::now() - t).count();
}

// Waits up to timeoutMs for one byte. It returns false on a timeout, on a poll error or when read
// does not yield exactly one byte.
bool readOne(int fd, std::uint8_t &b, int timeoutMs = 2000)
{
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, timeoutMs) <= 0)
        return false;
    return ::read(fd, &b, 1) == 1;
}

// The result is ignored; a lost write shows up as a timeout in the next readOne.
void writeOne(int fd, std::uint8_t b)
{
    (void)::write(fd, &b, 1);
}

struct Stats {
    double p50 = 0, p99 = 0, max = 0;
};

// v is taken by value, so sorting leaves the caller's samples alone. For 10000 samples, p50 is
// v[5000] and p99 is v[9900]. The min keeps the p99 index in range for a single sample (index 0).
// Empty input gives zeros, which the ratio printers test with > 0.
Stats stats(std::vector<double> v)
{
    Stats s;
    if (v.empty())
        return s;
    std::sort(v.begin(), v.end());
    s.p50 = v[v.size() / 2];
    s.p99 = v[std::min(v.size() - 1, v.size() * 99 / 100)];
    s.max = v.back();
    return s;
}

// The ECU side is hardware on a real line: give the bench's own threads
// the same real-time priority as the tester where permitted, so that what
// is measured is the tester, not the bench.
bool raisePriority()
{
    sched_param sp{};
    // Returns false when the system refuses SCHED_FIFO; the bench then runs at normal scheduling.
    sp.sched_priority = 10;
    return pthread_setschedparam(pthread_self(), SCHED_FIFO, &sp) == 0;
}

void makeRaw(int fd)
{
    termios t{};
    tcgetattr(fd, &t);
    // Without raw mode the terminal's line discipline would echo bytes, buffer them up to a
    // newline and translate them.
    cfmakeraw(&t);
    tcsetattr(fd, TCSANOW, &t);
}

// Raw round trip: master write -> slave read -> slave write -> master read.
std::vector<double> rawEcho(int bytes)
{
    int master, slave;
    openpty(&master, &slave, nullptr, nullptr, nullptr);
    makeRaw(slave);
    makeRaw(master);
    std::atomic<bool> stop{false};
    // Replies with each byte's complement, as the tester does. The 50 ms read timeout lets the
    // thread see stop within about 50 ms.
    std::thread echo([&] {
        raisePriority();
        std::uint8_t b;
        while (!stop) {
            if (readOne(slave, b, 50))
                writeOne(slave, static_cast<std::uint8_t>(~b));
        }
    });
    std::vector<double> rtt;
    rtt.reserve(bytes);
    // A sample runs from before the write to after the reply is read. A missing reply ends the
    // loop, so fewer than bytes samples can come back.
    for (int i = 0; i < bytes; ++i) {
        const auto t = Clock::now();
        writeOne(master, static_cast<std::uint8_t>(i));
        std::uint8_t b;
        if (!readOne(master, b))
            break;
        rtt.push_back(usSince(t));
    }
    stop = true;
    echo.join();
    close(slave);
    close(master);
    return rtt;
}

// A worker that opens the slave with the production line and runs the
// block dialogue on it.
class TesterWorker : public Worker {
public:
    TesterWorker(QString dev, TQueryContainer &q, TAnswerContainer &a, SharedFlags &f,
                 std::shared_ptr<LinkTrace> trace = {})
        : dev_(std::move(dev)), q_(q), a_(a), f_(f), trace_(std::move(trace))
    {
    }
    ~TesterWorker() override { stopAndJoin(); }
    std::atomic<bool> ready{false};

protected:
    void body() override
    {
        // The tracing wrapper goes around the Qt line only when a trace is given, so one worker
        // serves both the traced and the untraced runs.
        std::unique_ptr<SerialLine> owned = std::make_unique<QtSerialLine>();
        if (trace_)
            owned = std::make_unique<TracingLine>(std::move(owned), trace_);
        SerialLine &line = *owned;
        if (!line.open(dev_, kBaudML41)) {
            std::fprintf(stderr, "open failed: %s\n", qPrintable(line.errorString()));
            return;
        }
        BlockLink link(line, terminateFlag());
        DialogueLoop loop(link, q_, a_, f_);
        // Set only after the line is open and the link and loop are built; testerTurnaround polls
        // it before playing the ECU.
        ready = true;
        loop.run(*this);
    }

private:
    QString dev_;
    TQueryContainer &q_;
    TAnswerContainer &a_;
    SharedFlags &f_;
    std::shared_ptr<LinkTrace> trace_;
};

// Drains answers so the queue does not grow.
class Drain : public Worker {
public:
    explicit Drain(TAnswerContainer &a) : a_(a) {}
    ~Drain() override { stopAndJoin(); }

protected:
    void body() override
    {
        TAnswerRec r;
        for (;;)
            a_.AnswerTake(*this, r);
    }

private:
    TAnswerContainer &a_;
};

// The ECU plays blocks of L = 35 on the master; each data byte's time from
// its write to its complement's arrival is one sample.  The adapter's echo
// is played too.
std::vector<double> testerTurnaround(int bytes, std::shared_ptr<LinkTrace> trace = {})
{
    int master, slave;
    char name[128];
    openpty(&master, &slave, name, nullptr, nullptr);
    makeRaw(master);
    TQueryContainer q;
    TAnswerContainer a;
    SharedFlags f;
    QueryList list(q);
    // Only qAck is queued, so every tester block the master reads is that one query.
    list.QListAdd(qAck);
    list.handOver();
    TesterWorker tester(QString::fromLocal8Bit(name), q, a, f, std::move(trace));
    Drain drain(a);
    drain.start();
    tester.start(true);
    while (!tester.ready)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));

    std::vector<double> samples;
    samples.reserve(bytes);
    std::uint8_t counter = 0;
    bool ok = true;
    while (ok && int(samples.size()) < bytes) {
        // ECU block: 35 acknowledged bytes, then the end byte.
        std::uint8_t block[36];
        // Block layout: the length 35 at index 0, a counter at 1, the title 0xFB at 2, filler from
        // 3 to 34 and the end byte 0x03 at 35. The counter is the tester's last counter plus one.
        block[0] = 35;
        block[1] = counter;
        block[2] = 0xFB;
        for (int i = 3; i < 35; ++i)
            block[i] = static_cast<std::uint8_t>(i * 7 + counter);
        block[35] = 0x03;
        for (int i = 0; i < 35 && ok; ++i) {
            const auto t = Clock::now();
            writeOne(master, block[i]);
            std::uint8_t c;
            ok = readOne(master, c);
            samples.push_back(usSince(t));
            // Plays the adapter's echo of the tester's complement, so the tester sees on its line
            // what it would see on a real one.
            writeOne(master, c); // the echo of the tester's complement
        }
        writeOne(master, block[35]);
        // The tester's answer: echo each byte, complement all but the end.
        std::uint8_t len = 0;
        // Reads the tester's block: byte 0 is its length, every byte is echoed, and bytes 0 to
        // len-1 are also complemented. Byte len is the end byte and ends the loop. For a length of
        // 3, bytes 0, 1 and 2 get complements and byte 3 does not.
        for (int i = 0; ok; ++i) {
            std::uint8_t b;
            ok = readOne(master, b);
            if (!ok)
                break;
            writeOne(master, b);
            if (i == 0)
                len = b;
            if (i < len)
                writeOne(master, static_cast<std::uint8_t>(~b));
            if (i == 1)
                counter = static_cast<std::uint8_t>(b + 1);
            if (i == len)
                break;
        }
    }
    // The tester and drain threads are stopped before the pseudo-terminal's descriptors are
    // closed.
    tester.stopAndJoin();
    drain.stopAndJoin();
    close(slave);
    close(master);
    if (!ok)
        std::fprintf(stderr, "the exchange stalled after %zu bytes\n", samples.size());
    return samples;
}

// Records the time of every break edge of the production line.
class EdgeLine : public SerialLine {
public:
    // Forwards every call unchanged; setBreak alone also stamps the time, after the inner call has
    // returned.
    explicit EdgeLine(SerialLine &inner) : inner_(inner) {}
    std::vector<Clock::time_point> edges;
    bool open(const QString &d, int b) override { return inner_.open(d, b); }
    void close() override { inner_.close(); }
    bool isOpen() const override { return inner_.isOpen(); }
    int read(std::uint8_t *b, int n) override { return inner_.read(b, n); }
    int write(const std::uint8_t *b, int n) override { return inner_.write(b, n); }
    void purge() override { inner_.purge(); }
    void setBreak(bool on) override
    {
        inner_.setBreak(on);
        edges.push_back(Clock::now());
    }
    QString errorString() const override { return inner_.errorString(); }

private:
    SerialLine &inner_;
};

class WakeWorker : public Worker {
public:
    WakeWorker(QString dev, int n) : dev_(std::move(dev)), n_(n) {}
    ~WakeWorker() override { stopAndJoin(); }
    double worst = 0, sum = 0;
    int count = 0;

protected:
    void body() override
    {
        QtSerialLine real;
        EdgeLine line(real);
        if (!line.open(dev_, kBaudML41))
            return;
        EcuConnector c(line, *this, dev_);
        // Target times of edges 1 to 3 in ms, measured from edge 0. Each error is the absolute
        // difference, so one wake-up adds three errors to sum and count.
        const double want[] = {0, 1000, 1200, 1800};
        for (int k = 0; k < n_; ++k) {
            line.edges.clear();
            // The edges are read at indexes 1 to 3 without a size check, so each WakeEcu call must
            // make at least four setBreak calls.
            c.WakeEcu();
            for (int i = 1; i < 4; ++i) {
                const double got =
                    std::chrono::duration<double, std::milli>(line.edges[std::size_t(i)] - line.edges[0]).count();
                const double err = std::abs(got - want[i]);
                worst = std::max(worst, err);
                sum += err;
                ++count;
            }
        }
    }

private:
    QString dev_;
    int n_;
};

std::vector<pid_t> spinners(int n)
{
    std::vector<pid_t> pids;
    for (int i = 0; i < n; ++i) {
        const pid_t p = fork();
        if (p == 0) {
            // An ordinary process: never inherit the bench's real-time
            // priority, and die with the bench.
            sched_param sp{};
            sched_setscheduler(0, SCHED_OTHER, &sp);
            // The child is killed if the bench dies, so the spinners cannot outlive it.
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            // The atomic add gives the loop a side effect, so it keeps a core busy instead of
            // being removed.
            std::atomic<unsigned long> x{0};
            for (;;)
                x.fetch_add(1, std::memory_order_relaxed);
        }
        pids.push_back(p);
    }
    return pids;
}

void stopSpinners(const std::vector<pid_t> &pids)
{
    for (pid_t p : pids) {
        // Killing and then reaping each child leaves no zombie behind.
        kill(p, SIGKILL);
        waitpid(p, nullptr, 0);
    }
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const bool rt = raisePriority();
    int bytes = 10000;
    int wakeups = 20;
    bool traceOnly = false;
    // --trace-only takes no value. An option given last without its value ends the parsing, and
    // unknown words are skipped. A value atoi cannot read becomes 0.
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--trace-only"))
            traceOnly = true;
        else if (i + 1 >= argc)
            break;
        else if (!std::strcmp(argv[i], "--bytes"))
            bytes = std::atoi(argv[++i]);
        else if (!std::strcmp(argv[i], "--wakeups"))
            wakeups = std::atoi(argv[++i]);
    }

    std::printf("per-byte turnaround over %d bytes (microseconds); real-time priority %s\n", bytes,
                rt ? "granted (tester and bench threads SCHED_FIFO 10)" : "not permitted (normal scheduling)");

    {
        // Alternating runs, so drift in the machine's load hits both sides.
        std::vector<double> off, on;
        auto trace = std::make_shared<LinkTrace>();
        // Four rounds of bytes/4 samples per side: with 10000 bytes, 2500 per run and 10000 per
        // side.
        for (int round = 0; round < 4; ++round) {
            auto a = testerTurnaround(bytes / 4);
            // The one trace object is shared by all four traced runs, so recorded() totals the
            // events of all of them.
            auto b = testerTurnaround(bytes / 4, trace);
            off.insert(off.end(), a.begin(), a.end());
            on.insert(on.end(), b.begin(), b.end());
        }
        const Stats sOff = stats(off), sOn = stats(on);
        std::printf("  link trace off        p50 %8.1f  p99 %8.1f  max %9.1f\n", sOff.p50, sOff.p99, sOff.max);
        std::printf("  link trace on         p50 %8.1f  p99 %8.1f  max %9.1f   (%llu events recorded)\n", sOn.p50,
                    sOn.p99, sOn.max, static_cast<unsigned long long>(trace->recorded()));
        const double ratio = sOff.p50 > 0 ? sOn.p50 / sOff.p50 : 0;
        std::printf("  trace on/off ratio p50 %5.3f  p99 %5.3f  (target p50 <= 1.05): %s\n", ratio,
                    sOff.p99 > 0 ? sOn.p99 / sOff.p99 : 0, ratio <= 1.05 ? "met" : "NOT met");
    }
    if (traceOnly)
        return 0;
    const Stats rawIdle = stats(rawEcho(bytes));
    const Stats idle = stats(testerTurnaround(bytes));
    // The 200 ms pause lets the two spinners start running before the loaded measurements.
    auto spin = spinners(2);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    const Stats rawLoad = stats(rawEcho(bytes));
    const Stats load = stats(testerTurnaround(bytes));
    stopSpinners(spin);

    // Each ratio is the tester's figure over the raw echo's figure from the same load state; it is
    // 0 when the raw run gave no samples.
    auto row = [](const char *what, const Stats &s, const Stats &raw) {
        std::printf("  %-22s p50 %8.1f  p99 %8.1f  max %9.1f   raw echo p50 %7.1f p99 %7.1f   ratio p50 %5.2f p99 %5.2f\n",
                    what, s.p50, s.p99, s.max, raw.p50, raw.p99, raw.p50 > 0 ? s.p50 / raw.p50 : 0,
                    raw.p99 > 0 ? s.p99 / raw.p99 : 0);
    };
    row("idle", idle, rawIdle);
    row("two spinning processes", load, rawLoad);
    std::printf("  target: p99 under load <= 2000 us (an ECU waits about 50 ms): %s\n",
                load.p99 <= 2000 ? "met" : "NOT met");

    int master, slave;
    char name[128];
    // A fresh pseudo-terminal for the wake-up test; the worker opens its slave by name, and
    // nothing reads the master.
    openpty(&master, &slave, name, nullptr, nullptr);
    WakeWorker w(QString::fromLocal8Bit(name), wakeups);
    w.start(true);
    // join waits until all the wake-ups have run, so worst, sum and count are final when they are
    // printed.
    w.join();
    close(slave);
    close(master);
    // The mean is taken over count, which is three errors per wake-up; a count of 0 prints a mean
    // of 0.
    std::printf("wake-up edges over %d wake-ups: worst error %.3f ms, mean %.3f ms (target <= 2 ms; a bit lasts 200 ms): %s\n",
                wakeups, w.worst, w.count ? w.sum / w.count : 0.0, w.worst <= 2 ? "met" : "NOT met");
    return 0;
}
