// The link trace reader on arbitrary bytes.  Whatever it accepts must be
// written back by the writer as a trace that reads the same, and the
// emulator's own reader (the replay) must take any trace the recorder can
// have written.
#include <LinkTrace.h>
#include <ReplayTrace.h>

#include <cmath>
#include <cstdlib>

using namespace kalverin;

namespace {

// What the recorder itself writes: times in order, a known ECU and rate,
// only the connect-step marks, and a failure only with a stage.
bool recorderCouldWrite(const TraceHeader &h, const std::vector<TraceEvent> &ev)
{
    if (h.ecu != QLatin1String("ML4.1") && h.ecu != QLatin1String("M1.5") && h.ecu != QLatin1String("none"))
        return false;
    if (h.baud < 0 || h.baud > 65535)
        return false;
    std::int64_t last = 0;
    for (const TraceEvent &e : ev) {
        if (e.us < last)
            return false;
        last = e.us;
        if (e.kind == TraceKind::Mark && e.value < 2)
            return false;
        if (e.kind == TraceKind::Failed && e.value == 0)
            return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray text(reinterpret_cast<const char *>(data), qsizetype(size));
    TraceHeader h;
    std::vector<TraceEvent> ev;
    QString error;
    if (!parseTrace(text, &h, &ev, &error)) {
        // A refusal names the line.
        if (!error.startsWith(QLatin1String("line ")))
            std::abort();
        return 0;
    }
    for (const TraceEvent &e : ev)
        if (e.us < 0 || int(e.kind) < 1 || int(e.kind) > int(TraceKind::Failed))
            std::abort();

    const QByteArray written = formatTrace(h, ev);
    TraceHeader h2;
    std::vector<TraceEvent> ev2;
    QString error2;
    if (!parseTrace(written, &h2, &ev2, &error2) || h2 != h || ev2 != ev)
        std::abort();
    if (formatTrace(h2, ev2) != written)
        std::abort();

    const TraceFigures f = traceFigures(ev);
    if (f.turnaroundSamples < 0 || !std::isfinite(f.turnaroundP50Us) || !std::isfinite(f.turnaroundP99Us)
        || f.turnaroundP50Us > f.turnaroundP99Us || !std::isfinite(f.blocksPerSecond) || f.blocksPerSecond < 0)
        std::abort();

    if (recorderCouldWrite(h, ev)) {
        emu::ReplayScript script;
        QString why;
        if (!emu::parseReplayTrace(written, &script, &why))
            std::abort();
    }
    return 0;
}
