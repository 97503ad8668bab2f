// Emulator pacing benchmark, with the real link on the virtual port.
//  1. A whole ML4.1 EPROM download against the paced emulator at a fast
//     emulated bit rate: elapsed time against the ideal time the emulator
//     itself imposes (wire time of every byte plus the ECU delays).
//  2. Live-data sweeps at 8861 baud with the default ECU delays, for 1, 4
//     and 7 parameters, beside the time the wire alone needs.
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

// The whole ML4.1 read plan through the link; lines: the serial line the
// link uses (empty: the tester's own).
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
    const auto plan = epromReadPlan(EcuML41);
    rig.list.QListClear();
    for (const auto &q : plan)
        rig.list.QListAdd(q);
    rig.list.QListAdd(qAck);
    const PaceStats before = rig.stats();
    rig.list.handOver();
    std::vector<Stamped> got;
    const auto until = Clock::now() + std::chrono::minutes(3);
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
                    rig.lost ? " (connection lost)" : " in three minutes");
        return run;
    }
    run.ok = true;
    run.elapsed = seconds(got.back().at - got.front().at);
    run.stats = since(rig.stats(), before);
    return run;
}

void report(const char *what, const EpromRun &r, double ideal)
{
    const PaceStats &s = r.stats;
    std::printf("  %s:\n", what);
    std::printf("    elapsed %.2f s, ratio to ideal %.4f; %.3f ms per exchange over the ideal\n", r.elapsed,
                r.elapsed / ideal, (r.elapsed - ideal) * 1000 / 2520);
    std::printf("    reaction (our byte written -> the next byte read back) mean %.3f ms, p50 %.3f, p99 %.3f,"
                " %.0f per exchange\n",
                s.testerTurnMsTotal / double(s.testerTurns), s.testerTurn.percentileMs(0.5),
                s.testerTurn.percentileMs(0.99), double(s.testerTurns) / 2520);
    std::printf("    emulator writes late mean %.3f ms, p99 %.3f ms (taken out of the next gap)\n",
                s.lateMsTotal / double(s.pacedWrites), s.late.percentileMs(0.99));
    const double reactS = s.testerTurnMsTotal / 1000.0;
    std::printf("    elapsed less the reactions %.2f s, ratio %.4f\n", r.elapsed - reactS,
                (r.elapsed - reactS) / ideal);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IONBF, 0);

    // ---- 1. EPROM download ----------------------------------------------
    {
        EmuConfig cfg = defaultConfig(EcuML41);
        cfg.realtime = true;
        // bench_emulator [pace baud] [ECU byte delay ms] [ECU block delay ms]
        const QStringList a = QCoreApplication::arguments();
        cfg.paceBaud = a.size() > 1 ? a[1].toInt() : 115200;
        cfg.byteDelayMs = a.size() > 2 ? a[2].toDouble() : 0.5;
        cfg.blockDelayMs = a.size() > 3 ? a[3].toDouble() : 2.0;
        if (cfg.paceBaud < 300) {
            std::printf("usage: bench_emulator [pace baud] [ECU byte delay ms] [ECU block delay ms]\n");
            return 2;
        }
        const double bitMs = 1000.0 / cfg.paceBaud;
        // From the first answer to the last: 2520 whole exchanges, the last
        // of them the 8-byte read.
        const double ideal = (2519 * exchangeMs(6, 16, bitMs, cfg.byteDelayMs, cfg.blockDelayMs)
                              + exchangeMs(6, 11, bitMs, cfg.byteDelayMs, cfg.blockDelayMs))
                             / 1000.0;
        std::printf("EPROM download, ML4.1, 2521 reads, paced at %d baud, ECU delays %.1f ms / %.1f ms\n",
                    cfg.paceBaud, cfg.byteDelayMs, cfg.blockDelayMs);
        std::printf("  ideal %.2f s (%.3f ms per exchange, 23 tester reactions in each)\n", ideal,
                    ideal * 1000 / 2520);
        const EpromRun qt = runEprom(cfg, {});
        if (!qt.ok)
            return 1;
        report("tester (Qt serial port)", qt, ideal);
        const EpromRun raw = runEprom(cfg, [] { return std::make_unique<RawFdLine>(); });
        if (!raw.ok)
            return 1;
        report("same link on bare poll/read/write", raw, ideal);
        std::printf("  tester against bare calls: ratio %.4f; the target (tester <= 1.05 x ideal) is %s\n",
                    qt.elapsed / raw.elapsed, qt.elapsed / ideal <= 1.05 ? "met" : "not met");
    }

    // ---- 2. Live-data sweeps --------------------------------------------
    {
        EmuConfig cfg = defaultConfig(EcuML41);
        cfg.realtime = true; // line rate 8861, default delays
        Rig rig;
        if (!rig.connect(cfg)) {
            std::printf("sweeps: no connection\n");
            return 1;
        }
        const double bitMs = 1000.0 / kBaudML41;
        std::printf("\nLive-data sweeps, ML4.1 at %d baud, ECU delays %.1f ms / %.1f ms\n", kBaudML41,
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
            const auto t0 = Clock::now();
            QThread::msleep(8000);
            std::vector<Clock::time_point> marks;
            for (auto &s : rig.collector.take())
                if (s.rec.code == sel.back().q.code)
                    marks.push_back(s.at);
            (void)t0;
            if (marks.size() < 2) {
                std::printf("  %d: too few sweeps\n", count);
                continue;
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
        }
    }
    return 0;
}
