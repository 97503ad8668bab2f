// The emulator's replay reader on arbitrary bytes.  What it accepts must
// be a script the replaying ECU can play: whole blocks as answers, a
// recorded gap for every byte, indices that point at answers, and faults
// placed in sessions the recording had.
#include <ReplayEcu.h>
#include <ReplayTrace.h>

#include <Block.h>

#include <cmath>
#include <cstdlib>

using namespace kalverin;
using namespace kalverin::emu;

namespace {

void checkBytes(const ReplayBytes &b)
{
    if (b.bytes.size() != b.gapsMs.size())
        std::abort();
    for (double g : b.gapsMs)
        if (!std::isfinite(g) || g < 0)
            std::abort();
}

bool whole(const ReplayBytes &b)
{
    return !b.bytes.empty() && b.bytes[0] >= 3 && b.bytes[0] <= kMaxBlockLength
        && b.bytes.size() == std::size_t(b.bytes[0]) + 1;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray text(reinterpret_cast<const char *>(data), qsizetype(size));
    auto script = std::make_shared<ReplayScript>();
    QString error;
    if (!parseReplayTrace(text, script.get(), &error)) {
        if (!error.startsWith(QLatin1String("line ")) || error.contains(QLatin1Char('\n')))
            std::abort();
        return 0;
    }
    const ReplayScript &s = *script;
    if (s.sessions < 0 || s.baud < 0 || s.baud > 65535)
        std::abort();
    if (!(s.complementGapMs == -1 || (std::isfinite(s.complementGapMs) && s.complementGapMs >= 0)))
        std::abort();
    int completeWakes = 0;
    for (const ReplayWake &w : s.wakes) {
        checkBytes(w.first);
        checkBytes(w.second);
        completeWakes += w.complete;
    }
    if (completeWakes != s.sessions)
        std::abort();
    for (const ReplayBytes &a : s.answers) {
        checkBytes(a);
        if (!whole(a))
            std::abort();
    }
    for (const auto &[key, list] : s.byKey)
        for (int i : list)
            if (i < 0 || std::size_t(i) >= s.answers.size())
                std::abort();
    for (const ReplayTesterFault &f : s.testerFaults)
        if (f.session < 1 || f.session > s.sessions || f.block < 1 || f.position < 0)
            std::abort();
    for (const ReplayCut &c : s.cuts) {
        checkBytes(c.bytes);
        if (c.session < 1 || c.session > s.sessions || c.block < 1)
            std::abort();
    }

    // Play it: every wake-up, and each answer's block as the previous one
    // with every answer's block as the request, a bounded number of times.
    for (bool strict : {false, true}) {
        ReplayEcu ecu(script, strict);
        for (std::size_t i = 0; i <= s.wakes.size(); ++i) {
            const ReplayWake *w = ecu.wake();
            if (w && (w < s.wakes.data() || w >= s.wakes.data() + s.wakes.size()))
                std::abort();
        }
        ecu.sessionStarted();
        const std::size_t n = std::min<std::size_t>(s.answers.size(), 16);
        for (std::size_t p = 0; p <= n; ++p) {
            const std::vector<std::uint8_t> prev = p < n ? s.answers[p].bytes : std::vector<std::uint8_t>{};
            for (std::size_t q = 0; q <= n; ++q) {
                const std::vector<std::uint8_t> req = q < n ? s.answers[q].bytes : std::vector<std::uint8_t>{};
                for (int round = 0; round < 2; ++round) {
                    const ReplayBytes *a = ecu.answer(prev, req);
                    if (a && (a < s.answers.data() || a >= s.answers.data() + s.answers.size() || !whole(*a)))
                        std::abort();
                }
            }
            ecu.cut(int(p));
            ecu.testerFault(int(p), 0);
        }
    }
    return 0;
}
