// How closely a replay with the recorded delays keeps the recorded ECU's
// timing: a session against the paced emulator with long delays is
// recorded, then replayed with --replay-timing recorded and fast; the
// ECU's delay before the first byte of its blocks and before its other
// bytes are compared (medians, and replay / recording ratios).
//
//   bench_replay [--values N]
#include "Connection.h"
#include "LinkTrace.h"
#include "PtyEcuServer.h"
#include "ReplayTrace.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <thread>

using namespace kalverin;
using namespace kalverin::emu;

namespace {

// Runs the event loop in slices of at most 10 ms until done() holds or ms have passed. A timeout
// is not reported; the caller just goes on.
void spin(const std::function<bool()> &done, int ms)
{
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

// One session of the tester: identification, then n live values.
std::vector<TraceEvent> session(EmuConfig cfg, int values)
{
    PtyEcuServer server(std::move(cfg));
    QString err;
    if (!server.open(&err)) {
        std::fprintf(stderr, "no pseudo-terminal: %s\n", qPrintable(err));
        return {};
    }
    // server.run() loops on its own thread and holds server by reference, so stop() and join()
    // below must come before server goes out of scope.
    std::thread loop([&] { server.run(); });
    TQueryContainer queries;
    TAnswerContainer answers;
    SharedFlags flags;
    Theater theater;
    QueryList list(queries);
    auto trace = std::make_shared<LinkTrace>();
    bool finished = false;
    {
        // The connection lives in this block only, so it is destroyed before the server is
        // stopped.
        Connection conn(queries, answers, flags, theater);
        conn.setTrace(trace);
        QObject::connect(&conn, &Connection::finished, [&] { finished = true; });
        // Identification first: the acknowledge query is sent three times, and the wait below is
        // for four ECU blocks.
        TQueryRec ack = qAck;
        ack.repeat = 3;
        list.QListAdd(ack);
        list.handOver();
        const QString slave = server.slavePath();
        conn.connectTo([slave] { return std::make_unique<DevicePathEndpoint>(slave); }, SettingML41);
        spin([&] { return conn.counters().ecuBlocks.load() >= 4; }, 30000);
        // The list is replaced, not extended, so only the memory read runs, repeated values times;
        // 4 + values ECU blocks mark its end.
        list.QListClear();
        TQueryRec mem = qMem0062;
        mem.repeat = values;
        list.QListAdd(mem);
        list.handOver();
        spin([&] { return conn.counters().ecuBlocks.load() >= std::uint64_t(4 + values); }, 120000);
        conn.disconnectFromEcu();
        // Disconnects, then waits for the finished signal and the connection's end, so the trace
        // is complete before it is copied.
        spin([&] { return finished; }, 30000);
        conn.waitForEnd();
    }
    server.stop();
    loop.join();
    return trace->snapshot();
}

struct Gaps {
    std::vector<double> first, other; // ms before the first / another byte of an ECU block
};

// Takes its argument by value because nth_element reorders it. For an even count it returns the
// upper middle ({1,2,3,4} gives 3), and 0 for none.
double median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::nth_element(v.begin(), v.begin() + std::ptrdiff_t(v.size() / 2), v.end());
    return v[v.size() / 2];
}

// last holds the time of the latest byte on the line in either direction, and an ECU byte inside
// an ECU block is measured from it. For example, a tester complement at 1000 us followed by the
// block's first ECU byte at 5000 us adds 4.0 ms to first.
Gaps gaps(const std::vector<TraceEvent> &ev)
{
    Gaps g;
    std::int64_t last = 0;
    bool inEcu = false, firstByte = false;
    for (const TraceEvent &e : ev) {
        if (e.kind == TraceKind::EcuBlock) {
            inEcu = true;
            firstByte = true;
        } else if (e.kind == TraceKind::TesterBlock || e.kind == TraceKind::Lost) {
            inEcu = false;
        }
        if (e.kind == TraceKind::EcuByte && inEcu) {
            (firstByte ? g.first : g.other).push_back(double(e.us - last) / 1000.0);
            firstByte = false;
        }
        if (e.kind == TraceKind::EcuByte || e.kind == TraceKind::Echo || e.kind == TraceKind::TesterByte ||
            e.kind == TraceKind::TesterComplement || e.kind == TraceKind::EcuComplement)
            last = e.us;
    }
    return g;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    int values = 40;
    const QStringList args = app.arguments();
    // Index 0 is the program name, hence i > 0. A value that is not a number reads as 0 and is
    // raised to 1.
    if (const int i = int(args.indexOf(QStringLiteral("--values"))); i > 0 && i + 1 < args.size())
        values = std::max(1, args[i + 1].toInt());

    EmuConfig cfg = defaultConfig(EcuML41);
    cfg.realtime = true;
    // The recorded ECU waits 40 ms before a block and 4 ms between bytes; the replays' medians are
    // compared with these.
    cfg.blockDelayMs = 40;
    cfg.byteDelayMs = 4;
    const auto recorded = session(cfg, values);
    TraceHeader h;
    h.ecu = QStringLiteral("ML4.1");
    h.baud = kBaudML41;
    auto script = std::make_shared<ReplayScript>();
    QString err;
    // The recorded events are formatted as trace text and parsed back into a script, so the replay
    // runs from a parsed trace.
    if (!parseReplayTrace(formatTrace(h, recorded), script.get(), &err)) {
        std::fprintf(stderr, "trace: %s\n", qPrintable(err));
        return 1;
    }
    const Gaps rec = gaps(recorded);
    std::printf("recording: %zu ECU blocks, median delay before the first byte %.2f ms, before another %.2f ms\n",
                rec.first.size(), median(rec.first), median(rec.other));
    for (const bool recordedTiming : {true, false}) {
        EmuConfig r = defaultConfig(EcuML41);
        r.replay = script;
        r.replayRecordedTiming = recordedTiming;
        r.realtime = true; // paced both ways: only the ECU's own delays differ
        const Gaps g = gaps(session(r, values));
        std::printf("replay, %-8s: %zu ECU blocks, first byte %.2f ms (ratio %.2f), another %.2f ms (ratio %.2f)\n",
                    recordedTiming ? "recorded" : "fast", g.first.size(), median(g.first),
                    median(g.first) / median(rec.first), median(g.other), median(g.other) / median(rec.other));
    }
    return 0;
}
