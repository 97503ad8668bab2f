// Emulator pacing benchmark, with the real link on the virtual port.
//  1. A whole ML4.1 EPROM download against the paced emulator at a fast
//     emulated bit rate: elapsed time against the ideal time the emulator
//     itself imposes (wire time of every byte plus the ECU delays).
//  2. Live-data sweeps at 8861 baud with the default ECU delays, for 1, 4
//     and 7 parameters, beside the time the wire alone needs.
// --real: the whole ML4.1 download at 8861 baud and the whole M1.5 download
// at 9600 baud, each through the tester and through bare system calls, with
// one summary line for each at the end.  --sweeps: step 2 alone.
#include "Connection.h"
#include "RawFdLine.h"
#include "VirtualEcuPort.h"

#include <QCoreApplication>
#include <QThread>

#include <chrono>
#include <cstdio>
#include <mutex>

using namespace kalverin;
using namespace kalverin::emu;
using Clock = std::chrono::steady_clock;

namespace {

struct Stamped {
    TAnswerRec rec;
    Clock::time_point at;
};

class Collector : public Worker {
public:
    explicit Collector(TAnswerContainer &a) : answers_(a) { start(true); }
    ~Collector() override { stopAndJoin(); }
    std::vector<Stamped> take()
    {
        std::lock_guard lock(m_);
        std::vector<Stamped> out;
        out.swap(recs_);
        return out;
    }

protected:
    void body() override
    {
        for (;;) {
            TAnswerRec r;
            answers_.AnswerTake(*this, r);
            const auto now = Clock::now();
            std::lock_guard lock(m_);
            recs_.push_back({r, now});
        }
    }

private:
    TAnswerContainer &answers_;
    std::mutex m_;
    std::vector<Stamped> recs_;
};

struct Rig {
    TQueryContainer queries;
    TAnswerContainer answers;
    SharedFlags flags;
    Theater theater;
    QueryList list{queries};
    Connection conn{queries, answers, flags, theater};
    Collector collector{answers};
    std::atomic<int> type{-1};
    std::atomic<bool> lost{false};
    std::mutex portMutex;
    VirtualEcuPort *port = nullptr;

    PaceStats stats()
    {
        std::lock_guard lock(portMutex);
        return port ? port->paceStats() : PaceStats{};
    }

    bool connect(const EmuConfig &cfg)
    {
        list.QListClear();
        list.QListAdd(qAck);
        list.handOver();
        QObject::connect(&conn, &Connection::connected, [this](int t) { type = t; });
        QObject::connect(&conn, &Connection::connectionLost, [this] { lost = true; });
        // Our own factory, so the port's pacing figures can be read.
        auto factory = [this, cfg]() -> std::unique_ptr<PortEndpoint> {
            auto p = std::make_unique<VirtualEcuPort>(cfg);
            std::lock_guard lock(portMutex);
            port = p.get();
            return p;
        };
        conn.connectTo(factory, cfg.ecu == EcuM15 ? SettingM15 : SettingML41);
        const auto until = Clock::now() + std::chrono::seconds(30);
        while (type < 0 && Clock::now() < until)
            QThread::msleep(10);
        QThread::msleep(500); // identification
        collector.take();
        return type == cfg.ecu;
    }
    ~Rig()
    {
        conn.disconnectFromEcu();
        conn.waitForEnd();
    }
};

// Ideal time of one exchange: the tester's block of Lq + 1 bytes, each
// but the end byte echoed and complemented, then the ECU's block of La + 1
// bytes after its block pause, each but the end byte complemented.
double exchangeMs(int lq, int la, double bitMs, double d, double D)
{
    const double bt = 10 * bitMs;
    return (2 * lq + 1) * bt + lq * d + D + (2 * la + 1) * bt + la * d;
}

double seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

struct EpromRun {
    bool ok = false;
    double elapsed = 0;
    PaceStats stats; // this run only
};

PaceStats since(const PaceStats &a, const PaceStats &b)
{
    PaceStats d = a;
    d.pacedWrites -= b.pacedWrites;
    d.lateMsTotal -= b.lateMsTotal;
    d.testerTurns -= b.testerTurns;
    d.testerTurnMsTotal -= b.testerTurnMsTotal;
    d.late = a.late.since(b.late);
    d.testerTurn = a.testerTurn.since(b.testerTurn);
    return d;
}

// The whole EPROM read plan of the configured ECU through the link;
// lines: the serial line the link uses (empty: the tester's own).
EpromRun runEprom(const EmuConfig &cfg, SerialLineFactory lines)
{
    EpromRun run;
    Rig rig;
    if (lines)
        rig.conn.setSerialLineFactory(std::move(lines));
    if (!rig.connect(cfg)) {
        std::printf("EPROM: no connection\n");
        return run;
    }
    const auto plan = epromReadPlan(cfg.ecu);
    rig.list.QListClear();
    for (const auto &q : plan)
        rig.list.QListAdd(q);
    rig.list.QListAdd(qAck);
    const PaceStats before = rig.stats();
    rig.list.handOver();
    std::vector<Stamped> got;
    // Room for a paced download at the line's own rate (about four minutes
    // for the ML4.1 with the default ECU delays).
    const auto until = Clock::now() + std::chrono::minutes(cfg.paceBaud >= 100000 ? 3 : 15);
    int n = 0;
    while (n < int(plan.size()) && Clock::now() < until && !rig.lost) {
        for (auto &s : rig.collector.take())
            if (s.rec.block[2] == title::EpromAnswer) {
                got.push_back(s);
                ++n;
            }
        QThread::msleep(20);
    }
    if (n < int(plan.size())) {
        std::printf("EPROM: only %d of %zu answers%s\n", n, plan.size(),
                    rig.lost ? " (connection lost)" : " in the time allowed");
        return run;
    }
    run.ok = true;
    run.elapsed = seconds(got.back().at - got.front().at);
    run.stats = since(rig.stats(), before);
    return run;
}

// Ideal time of a download from its first answer to its last: every
// exchange after the first, at the emulator's pace.
double idealEpromSeconds(const EmuConfig &cfg)
{
    const double bitMs = 1000.0 / (cfg.paceBaud > 0 ? cfg.paceBaud : cfg.lineBaud());
    double ms = 0;
    const auto plan = epromReadPlan(cfg.ecu);
    for (std::size_t i = 1; i < plan.size(); ++i)
        ms += exchangeMs(plan[i].block[0], 3 + plan[i].block[3], bitMs, cfg.byteDelayMs, cfg.blockDelayMs);
    return ms / 1000.0;
}

int exchangesOf(const EmuConfig &cfg) { return int(epromReadPlan(cfg.ecu).size()) - 1; }

void report(const char *what, const EpromRun &r, double ideal, int exchanges)
{
    const PaceStats &s = r.stats;
    std::printf("  %s:\n", what);
    std::printf("    elapsed %.2f s, ratio to ideal %.4f; %.3f ms per exchange over the ideal\n", r.elapsed,
                r.elapsed / ideal, (r.elapsed - ideal) * 1000 / exchanges);
    std::printf("    reaction (our byte written -> the next byte read back) mean %.3f ms, p50 %.3f, p99 %.3f,"
                " %.0f per exchange\n",
                s.testerTurnMsTotal / double(s.testerTurns), s.testerTurn.percentileMs(0.5),
                s.testerTurn.percentileMs(0.99), double(s.testerTurns) / exchanges);
    std::printf("    emulator writes late mean %.3f ms, p99 %.3f ms (taken out of the next gap)\n",
                s.lateMsTotal / double(s.pacedWrites), s.late.percentileMs(0.99));
    const double reactS = s.testerTurnMsTotal / 1000.0;
    std::printf("    elapsed less the reactions %.2f s, ratio %.4f\n", r.elapsed - reactS,
                (r.elapsed - reactS) / ideal);
}

struct Download {
    bool ok = false;
    double tester = 0, bare = 0, ideal = 0;
};

// One download through the tester's serial line and the same through bare
// system calls, one after the other in this process.
Download testerAndBare(const EmuConfig &cfg, const char *title)
{
    Download d;
    d.ideal = idealEpromSeconds(cfg);
    const int exchanges = exchangesOf(cfg);
    std::printf("%s, %d reads, paced at %d baud, ECU delays %.1f ms / %.1f ms\n", title, exchanges + 1,
                cfg.paceBaud > 0 ? cfg.paceBaud : cfg.lineBaud(), cfg.byteDelayMs, cfg.blockDelayMs);
    std::printf("  ideal %.2f s (%.3f ms per exchange)\n", d.ideal, d.ideal * 1000 / exchanges);
    const EpromRun qt = runEprom(cfg, {});
    if (!qt.ok)
        return d;
    report("tester (Qt serial port, reads and writes on its descriptor)", qt, d.ideal, exchanges);
    const EpromRun raw = runEprom(cfg, [] { return std::make_unique<RawFdLine>(); });
    if (!raw.ok)
        return d;
    report("same link on bare poll/read/write", raw, d.ideal, exchanges);
    d.ok = true;
    d.tester = qt.elapsed;
    d.bare = raw.elapsed;
    return d;
}

// Live-data sweeps at 8861 baud with the default ECU delays; the sweep
// time of 1, 4 and 7 parameters (empty on failure).
std::vector<double> sweepsOn(SerialLineFactory lines, const char *what)
{
    EmuConfig cfg = defaultConfig(EcuML41);
    cfg.realtime = true; // line rate 8861, default delays
    Rig rig;
    if (lines)
        rig.conn.setSerialLineFactory(std::move(lines));
    if (!rig.connect(cfg)) {
        std::printf("sweeps: no connection\n");
        return {};
    }
    std::vector<double> out;
    const double bitMs = 1000.0 / kBaudML41;
    std::printf("\nLive-data sweeps, %s, ML4.1 at %d baud, ECU delays %.1f ms / %.1f ms\n", what, kBaudML41,
                cfg.byteDelayMs, cfg.blockDelayMs);
    std::printf("  %-7s %-9s %-12s %-16s %-18s %s\n", "params", "sweeps/s", "sweep ms", "wire-only ms",
                "wire+delays ms", "measured/ideal");
    // Play's list: qAck first, then one query per parameter in code order;
    // answer lengths as the emulator sends them.
    struct P {
        TQueryRec q;
        int answerL;
    };
    const std::vector<P> all = {{qMem003A, 4}, {qChannel7, 5}, {qMem0062, 5}, {qChannel0, 5},
                                {qChannel1, 5}, {qChannel2, 5}, {qChannel3, 5}};
    for (int count : {1, 4, 7}) {
        std::vector<P> sel;
        if (count == 1)
            sel = {all[0]};
        else if (count == 4)
            sel = {all[0], all[2], all[3], all[4]};
        else
            sel = all;
        rig.list.QListClear();
        rig.list.QListAdd(qAck);
        for (const P &p : sel)
            rig.list.QListAdd(p.q);
        rig.list.handOver();
        QThread::msleep(1500);
        rig.collector.take();
        QThread::msleep(8000);
        std::vector<Clock::time_point> marks;
        for (auto &s : rig.collector.take())
            if (s.rec.code == sel.back().q.code)
                marks.push_back(s.at);
        if (marks.size() < 2) {
            std::printf("  %d: too few sweeps\n", count);
            return {};
        }
        const double span = seconds(marks.back() - marks.front());
        const double rate = (marks.size() - 1) / span;
        double wire = exchangeMs(3, 3, bitMs, 0, 0); // qAck and its answer
        double full = exchangeMs(3, 3, bitMs, cfg.byteDelayMs, cfg.blockDelayMs);
        for (const P &p : sel) {
            wire += exchangeMs(p.q.block[0], p.answerL, bitMs, 0, 0);
            full += exchangeMs(p.q.block[0], p.answerL, bitMs, cfg.byteDelayMs, cfg.blockDelayMs);
        }
        std::printf("  %-7d %-9.2f %-12.1f %-16.1f %-18.1f %.3f\n", count, rate, 1000.0 / rate, wire, full,
                    (1000.0 / rate) / full);
        out.push_back(1000.0 / rate);
    }
    return out;
}

// The sweeps through the tester, then through bare calls as the floor.
int runSweeps()
{
    const auto tester = sweepsOn({}, "tester");
    if (tester.empty())
        return 1;
    const auto bare = sweepsOn([] { return std::make_unique<RawFdLine>(); }, "bare poll/read/write");
    if (bare.empty())
        return 1;
    std::printf("  tester/bare sweep time: 1 parameter %.3f, 4 parameters %.3f, 7 parameters %.3f\n",
                tester[0] / bare[0], tester[1] / bare[1], tester[2] / bare[2]);
    return 0;
}

// Both downloads at the rates cars use, with the emulator's default ECU
// delays; the two summary lines come last.
int runReal()
{
    std::printf("Downloads at the line speeds cars use (a shared machine: figures vary from run to run)\n");
    EmuConfig ml = defaultConfig(EcuML41);
    ml.realtime = true;
    const Download a = testerAndBare(ml, "EPROM download, ML4.1");
    if (!a.ok)
        return 1;
    EmuConfig m15 = defaultConfig(EcuM15);
    m15.realtime = true;
    std::printf("\n");
    const Download b = testerAndBare(m15, "EPROM download, M1.5");
    if (!b.ok)
        return 1;
    std::printf("\n");
    std::printf("ML4.1 download at %d baud: tester/ideal %.4f, tester/bare %.4f\n", kBaudML41, a.tester / a.ideal,
                a.tester / a.bare);
    std::printf("M1.5 download at %d baud: tester/ideal %.4f, tester/bare %.4f\n", kBaudM15, b.tester / b.ideal,
                b.tester / b.bare);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    const QStringList a = QCoreApplication::arguments();
    if (a.size() > 1 && a[1] == QLatin1String("--real"))
        return runReal();
    if (a.size() > 1 && a[1] == QLatin1String("--sweeps"))
        return runSweeps();

    // ---- 1. EPROM download at a fast emulated rate -----------------------
    {
        EmuConfig cfg = defaultConfig(EcuML41);
        cfg.realtime = true;
        // bench_emulator [pace baud] [ECU byte delay ms] [ECU block delay ms]
        cfg.paceBaud = a.size() > 1 ? a[1].toInt() : 115200;
        cfg.byteDelayMs = a.size() > 2 ? a[2].toDouble() : 0.5;
        cfg.blockDelayMs = a.size() > 3 ? a[3].toDouble() : 2.0;
        if (cfg.paceBaud < 300) {
            std::printf("usage: bench_emulator [pace baud] [ECU byte delay ms] [ECU block delay ms]\n"
                        "       bench_emulator --real     both downloads at 8861 / 9600 baud\n"
                        "       bench_emulator --sweeps   live-data sweeps only\n");
            return 2;
        }
        const Download d = testerAndBare(cfg, "EPROM download, ML4.1");
        if (!d.ok)
            return 1;
        std::printf("  tester against bare calls: ratio %.4f; the target (tester <= 1.05 x ideal) is %s\n",
                    d.tester / d.bare, d.tester / d.ideal <= 1.05 ? "met" : "not met");
    }

    // ---- 2. Live-data sweeps --------------------------------------------
    return runSweeps();
}
