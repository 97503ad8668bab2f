/*
 * Records link events into a fixed-size ring of packed 64-bit slots filled by one writing thread
 * and copied by any other, and turns such a copy into a line-based text file and back. recordAt
 * packs time, kind and value into one slot and advances head_; snapshot copies the newest slots
 * and drops any the writer overwrote during the copy. header gathers session figures and comment
 * fields, set from other threads through atomics or a mutex. formatTrace writes a header line,
 * comment lines and one line per event; parseTrace reads that text back, and traceFigures derives
 * turnaround and block-rate figures from events.
 */
#include "LinkTrace.h"

#include "LinkReasons.h"
#include "SerialLine.h"

#include <QDateTime>
#include <QFile>
#include <QSaveFile>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <new>

#ifndef KALVERIN_VERSION_STRING
// Fallback when the build defines no version, so the header's program field is never empty.
#define KALVERIN_VERSION_STRING "unknown"
#endif

namespace kalverin {

namespace {

// The low 40 bits of a slot hold the microsecond time; pack puts the kind in bits 40 to 47 and the
// value in bits 48 to 63. Times wrap after 2^40 µs, about 12.7 days.
constexpr std::uint64_t kTimeMask = (std::uint64_t(1) << 40) - 1;
// First token of every trace; parseTrace rejects text whose first token differs.
const char kMagic[] = "KALVERIN-LINK-TRACE";

// Steady clock nanoseconds; the clock never goes back, so differences from epochNs_ stay
// non-negative.
std::int64_t steadyNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Token written after TIMEOUT; a role outside the enumerators falls back to RA, so formatting
// never fails.
const char *roleToken(int role)
{
    switch (static_cast<ByteRole>(role)) {
    case ByteRole::Any: return "RA";
    case ByteRole::EcuByte: return "RX";
    case ByteRole::EcuComplement: return "RC";
    case ByteRole::Echo: return "EC";
    case ByteRole::TesterByte: return "TX";
    case ByteRole::TesterComplement: return "TC";
    }
    return "RA";
}

// Tries each role from 0 to TesterComplement against roleToken; -1 when none matches, which
// parseTrace reports as bad arguments.
int roleFromToken(const QByteArray &t)
{
    for (int r = 0; r <= int(ByteRole::TesterComplement); ++r) {
        if (t == roleToken(r))
            return r;
    }
    return -1;
}

const char *markName(int m)
{
    switch (static_cast<LineMark>(m)) {
    case LineMark::EcuBlock: return "ecu-block";
    case LineMark::TesterBlock: return "tester-block";
    case LineMark::WakeUp: return "wake-up";
    case LineMark::Sync: return "sync";
    case LineMark::KeyBytes: return "key-bytes";
    case LineMark::Dialogue: return "dialogue";
    }
    return "?";
}

// Two upper-case hex digits of the low byte: 10 gives 0A, 0x1FF gives FF.
QString hex2(int b) { return QStringLiteral("%1").arg(b & 0xFF, 2, 16, QLatin1Char('0')).toUpper(); }

// Exactly two hex digits, so a value read always fits a byte: "0a" gives 10, while "A" and "0A0"
// fail.
bool parseHexByte(const QByteArray &t, std::uint16_t *out)
{
    if (t.size() != 2)
        return false;
    bool ok = false;
    const uint v = t.toUInt(&ok, 16);
    if (!ok)
        return false;
    *out = std::uint16_t(v);
    return true;
}

// Decimal up to 65535, the range of the 16-bit value field; 70000 fails rather than wrapping.
bool parseUInt16(const QByteArray &t, std::uint16_t *out)
{
    bool ok = false;
    const uint v = t.toUInt(&ok, 10);
    if (!ok || v > 0xFFFF)
        return false;
    *out = std::uint16_t(v);
    return true;
}

} // namespace

// Turnaround is the time from an ECU byte to a tester complement that directly follows it; any
// non-mark event in between discards the pair, so only immediate answers count.
TraceFigures traceFigures(const std::vector<TraceEvent> &events, std::int64_t windowUs)
{
    TraceFigures f;
    std::vector<std::int64_t> turns;
    std::int64_t lastRx = -1;
    for (const TraceEvent &e : events) {
        if (e.kind == TraceKind::EcuByte) {
            lastRx = e.us;
        } else if (e.kind == TraceKind::TesterComplement && lastRx >= 0) {
            turns.push_back(e.us - lastRx);
            lastRx = -1;
        } else if (e.kind != TraceKind::Mark) {
            lastRx = -1;
        }
    }
    if (!turns.empty()) {
        std::sort(turns.begin(), turns.end());
        f.turnaroundSamples = int(turns.size());
        // Percentiles pick from the sorted samples at n/2 and min(n-1, n*99/100): with 10 samples,
        // P50 is sample 5 and P99 sample 9.
        f.turnaroundP50Us = double(turns[turns.size() / 2]);
        f.turnaroundP99Us = double(turns[std::min(turns.size() - 1, turns.size() * 99 / 100)]);
    }
    // Counts EcuBlock events within windowUs before the last event, then divides the gaps by the
    // time from the first counted block to that last event: 4 blocks, the first 300000 µs before
    // the end, give 3 × 1e6 / 300000 = 10 per second. Fewer than two blocks leave the rate at its
    // default.
    if (!events.empty() && windowUs > 0) {
        const std::int64_t end = events.back().us;
        const std::int64_t from = end - windowUs;
        int blocks = 0;
        std::int64_t first = -1;
        for (const TraceEvent &e : events) {
            if (e.kind == TraceKind::EcuBlock && e.us >= from) {
                ++blocks;
                if (first < 0)
                    first = e.us;
            }
        }
        // Over the stretch the blocks cover, so a short trace is not
        // diluted by the window.
        const std::int64_t span = first >= 0 ? end - first : 0;
        if (blocks > 1 && span > 0)
            f.blocksPerSecond = double(blocks - 1) * 1e6 / double(span);
    }
    return f;
}

QString programVersion() { return QStringLiteral(KALVERIN_VERSION_STRING); }

// A capacity of 0 is raised to 1 so at least one event is kept; epochNs_ makes every time relative
// to construction, and started_ holds the UTC wall time for the header.
LinkTrace::LinkTrace(std::size_t capacity)
    : capacity_(capacity ? capacity : 1), epochNs_(steadyNs()),
      started_(QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs))
{
    // calloc leaves a large block's pages untouched until written, so a
    // trace that records a minute costs a minute's memory.
    // One slot more than the events kept: the one the worker may be
    // writing while a reader copies.
    slots_ = static_cast<std::uint64_t *>(std::calloc(capacity_ + 1, sizeof(std::uint64_t)));
    // calloc returns null rather than throwing, so failure is turned into the same bad_alloc that
    // new would raise.
    if (!slots_)
        throw std::bad_alloc();
}

LinkTrace::~LinkTrace() { std::free(slots_); }

// Microseconds since construction: 2,500,000 ns after the epoch gives 2500.
std::int64_t LinkTrace::nowUs() const noexcept { return (steadyNs() - epochNs_) / 1000; }

// Time bits above 40 are lost; the value keeps all 16 bits in the top of the word.
std::uint64_t LinkTrace::pack(std::int64_t us, TraceKind kind, std::uint16_t value) noexcept
{
    return (std::uint64_t(us) & kTimeMask) | (std::uint64_t(kind) << 40) | (std::uint64_t(value) << 48);
}

// Exact inverse of pack for times below 2^40 µs.
TraceEvent LinkTrace::unpack(std::uint64_t v) noexcept
{
    TraceEvent e;
    e.us = std::int64_t(v & kTimeMask);
    e.kind = static_cast<TraceKind>((v >> 40) & 0xFF);
    e.value = std::uint16_t(v >> 48);
    return e;
}

// Stamps the event with the current time; recordAt lets a caller supply its own.
void LinkTrace::record(TraceKind kind, std::uint16_t value) noexcept { recordAt(nowUs(), kind, value); }

// Only one thread may record: head_ is loaded relaxed and stored back, so two callers could claim
// the same slot. With capacity_ + 1 slots, slot h % (capacity_ + 1) last held event h - capacity_
// - 1, which snapshot no longer returns once head_ is h + 1.
void LinkTrace::recordAt(std::int64_t us, TraceKind kind, std::uint16_t value) noexcept
{
    // head_ already says h when slot h is overwritten, and the store is a
    // release: a reader that sees the new slot value also sees a head that
    // tells it the slot's old event is gone (a plain store on x86).
    const std::uint64_t h = head_.load(std::memory_order_relaxed);
    std::atomic_ref<std::uint64_t>(slots_[h % (capacity_ + 1)]).store(pack(us, kind, value), std::memory_order_release);
    head_.store(h + 1, std::memory_order_release);
}

// Returns at most maxEvents of the newest events and never more than capacity_: capacity 1000,
// head 1500 and maxEvents 200 give from = 1300, so events 1300 to 1499. firstIndex receives the
// absolute index of the first event returned, the count recorded before it.
std::vector<TraceEvent> LinkTrace::snapshot(std::size_t maxEvents, std::uint64_t *firstIndex) const
{
    const std::uint64_t h = head_.load(std::memory_order_acquire);
    std::uint64_t from = h > capacity_ ? h - capacity_ : 0;
    if (h - from > maxEvents)
        from = h - maxEvents;
    std::vector<std::uint64_t> raw;
    raw.reserve(std::size_t(h - from));
    for (std::uint64_t i = from; i < h; ++i)
        raw.push_back(std::atomic_ref<std::uint64_t>(slots_[i % (capacity_ + 1)]).load(std::memory_order_relaxed));
    // Slots the worker overwrote while we copied are dropped from the front,
    // including the one it may be writing right now (index h2).
    std::atomic_thread_fence(std::memory_order_acquire);
    const std::uint64_t h2 = head_.load(std::memory_order_acquire);
    // Events below h2 - capacity_ may have been overwritten during the copy: from = 1300 and head
    // moving on to 2305 give valid = 1305, so the first 5 copies are dropped, including event
    // 1304, whose slot event 2305 is being written into.
    const std::uint64_t valid = h2 > capacity_ ? h2 - capacity_ : 0;
    // Capped at raw.size(): if the writer lapped the whole copy, nothing is returned.
    const std::size_t skip = valid > from ? std::size_t(std::min<std::uint64_t>(valid - from, raw.size())) : 0;
    std::vector<TraceEvent> out;
    out.reserve(raw.size() - skip);
    for (std::size_t i = skip; i < raw.size(); ++i)
        out.push_back(unpack(raw[i]));
    if (firstIndex)
        *firstIndex = from + skip;
    return out;
}

// Relaxed stores; header reads the two values separately, with no ordering between them.
void LinkTrace::setSession(int ecuType, int baud) noexcept
{
    ecu_.store(ecuType, std::memory_order_relaxed);
    baud_.store(baud, std::memory_order_relaxed);
}

// Replaces all fields at once under fieldsMutex_, which header also takes to copy them.
void LinkTrace::setFields(const QList<QPair<QString, QString>> &fields)
{
    std::lock_guard<std::mutex> lock(fieldsMutex_);
    fields_ = fields;
}

namespace {
// A field value as a line holds it: control characters (a line end among
// them) become spaces, and the ends are trimmed.  The reader applies the
// same, so that what it reads is written back unchanged.
QString fieldValue(QString v)
{
    for (QChar &c : v)
        if (c.category() == QChar::Other_Control)
            c = QLatin1Char(' ');
    return v.trimmed();
}
} // namespace

// One "# key: value" line per field, in order; keys are written unchanged, and parseCommentField
// reads back only keys made of letters, digits and underscores.
QByteArray formatCommentFields(const QList<QPair<QString, QString>> &fields)
{
    QByteArray out;
    for (const auto &kv : fields)
        out += "# " + kv.first.toUtf8() + ": " + fieldValue(kv.second).toUtf8() + '\n';
    return out;
}

// Splits at the first colon, so a value may contain colons: "# note: a:b" gives key "note" and
// value "a:b". A line with nothing before the colon, or a key with spaces or punctuation, is not a
// field.
bool parseCommentField(QByteArrayView line, QPair<QString, QString> *field)
{
    if (!line.startsWith('#'))
        return false;
    const QString text = QString::fromUtf8(line.sliced(1)).trimmed();
    const qsizetype colon = text.indexOf(QLatin1Char(':'));
    if (colon <= 0)
        return false;
    const QString key = text.left(colon).trimmed();
    for (QChar c : key)
        if (!(c.isLetterOrNumber() || c == QLatin1Char('_')))
            return false;
    *field = {key, fieldValue(text.mid(colon + 1))};
    return true;
}

// Copies the fields under their mutex and reads the session atomics; dropped comes from the
// caller. An ECU type other than 0 or 1 is written as none.
TraceHeader LinkTrace::header(std::uint64_t dropped) const
{
    TraceHeader h;
    {
        std::lock_guard<std::mutex> lock(fieldsMutex_);
        h.fields = fields_;
    }
    h.program = programVersion();
    const int ecu = ecu_.load(std::memory_order_relaxed);
    h.ecu = ecu == 0 ? QStringLiteral("ML4.1") : ecu == 1 ? QStringLiteral("M1.5") : QStringLiteral("none");
    h.baud = baud_.load(std::memory_order_relaxed);
    h.started = started_;
    h.dropped = dropped;
    return h;
}

// BadComplement and BadEcho carry the byte seen in the low 8 bits and the wanted byte in the high
// 8: value 0xA55A prints "RC 5A WANT A5". Break failures print FAIL-ON for a nonzero value,
// FAIL-OFF for zero.
QString formatTraceEvent(const TraceEvent &e)
{
    const int v = e.value;
    switch (e.kind) {
    case TraceKind::TesterByte: return QStringLiteral("TX ") + hex2(v);
    case TraceKind::TesterComplement: return QStringLiteral("TC ") + hex2(v);
    case TraceKind::EcuByte: return QStringLiteral("RX ") + hex2(v);
    case TraceKind::EcuComplement: return QStringLiteral("RC ") + hex2(v);
    case TraceKind::Echo: return QStringLiteral("EC ") + hex2(v);
    case TraceKind::ReadOther: return QStringLiteral("RA ") + hex2(v);
    case TraceKind::WriteOther: return QStringLiteral("TA ") + hex2(v);
    case TraceKind::Timeout: return QStringLiteral("TIMEOUT ") + QLatin1String(roleToken(v));
    case TraceKind::BreakOn: return QStringLiteral("BREAK ON");
    case TraceKind::BreakOff: return QStringLiteral("BREAK OFF");
    case TraceKind::BreakFailed: return v ? QStringLiteral("BREAK FAIL-ON") : QStringLiteral("BREAK FAIL-OFF");
    case TraceKind::Baud: return QStringLiteral("BAUD %1").arg(v);
    case TraceKind::Purge: return QStringLiteral("PURGE");
    case TraceKind::Open: return QStringLiteral("OPEN %1").arg(v);
    case TraceKind::OpenFailed: return QStringLiteral("OPEN-FAIL %1").arg(v);
    case TraceKind::Close: return QStringLiteral("CLOSE");
    case TraceKind::EcuBlock: return QStringLiteral("BLOCK ECU %1").arg(v);
    case TraceKind::TesterBlock: return QStringLiteral("BLOCK TESTER %1").arg(v);
    case TraceKind::Mark: return QStringLiteral("MARK ") + QLatin1String(markName(v));
    case TraceKind::BadComplement:
        return QStringLiteral("RC %1 WANT %2").arg(hex2(v & 0xFF), hex2(v >> 8));
    case TraceKind::BadEcho: return QStringLiteral("EC %1 WANT %2").arg(hex2(v & 0xFF), hex2(v >> 8));
    case TraceKind::Lost: return QStringLiteral("LOST ") + QLatin1String(lossId(static_cast<LossKind>(v)));
    case TraceKind::Failed: return QStringLiteral("FAIL ") + QLatin1String(stageId(static_cast<ConnectStage>(v)));
    }
    // An unknown kind becomes a comment line, which parseTrace skips, so the file stays readable.
    return QStringLiteral("# unknown event %1 %2").arg(int(e.kind)).arg(v);
}

// The header is the magic, the format version and space-separated key=value pairs on one line,
// then comment fields, then one "time event" line per event. About 14 bytes are reserved per
// event, the size of "1234567 RX 5A" plus its line end.
QByteArray formatTrace(const TraceHeader &h, const std::vector<TraceEvent> &events)
{
    QByteArray out;
    out.reserve(int(events.size()) * 14 + 128);
    out += kMagic;
    out += ' ' + QByteArray::number(h.version);
    out += " program=" + h.program.toUtf8();
    out += " ecu=" + h.ecu.toUtf8();
    out += " baud=" + QByteArray::number(h.baud);
    if (!h.started.isEmpty())
        out += " started=" + h.started.toUtf8();
    out += " dropped=" + QByteArray::number(qulonglong(h.dropped));
    out += '\n';
    out += formatCommentFields(h.fields);
    for (const TraceEvent &e : events) {
        out += QByteArray::number(qlonglong(e.us));
        out += ' ';
        out += formatTraceEvent(e).toLatin1();
        out += '\n';
    }
    return out;
}

// Errors name the 1-based line. The first line must carry the magic and format version 1; unknown
// header keys and unknown event tokens are skipped. h and events may be null, and are written only
// when the whole text parses.
bool parseTrace(const QByteArray &text, TraceHeader *h, std::vector<TraceEvent> *events, QString *error)
{
    const auto fail = [error](int line, const QString &why) {
        if (error)
            *error = QStringLiteral("line %1: %2").arg(line).arg(why);
        return false;
    };
    const QList<QByteArray> lines = text.split('\n');
    if (lines.isEmpty())
        return fail(1, QStringLiteral("empty"));
    const QList<QByteArray> head = lines[0].trimmed().split(' ');
    if (head.size() < 2 || head[0] != kMagic)
        return fail(1, QStringLiteral("not a link trace"));
    TraceHeader hh;
    bool ok = false;
    hh.version = head[1].toInt(&ok);
    if (!ok)
        return fail(1, QStringLiteral("bad format version"));
    if (hh.version != 1)
        return fail(1, QStringLiteral("format version %1 is not known").arg(hh.version));
    // Tokens without '=' are ignored; a baud or dropped value that does not parse becomes 0, as
    // toInt and toULongLong return 0 on failure.
    for (int i = 2; i < head.size(); ++i) {
        const int eq = head[i].indexOf('=');
        if (eq < 0)
            continue;
        const QByteArray key = head[i].left(eq);
        const QString val = QString::fromUtf8(head[i].mid(eq + 1));
        if (key == "program")
            hh.program = val;
        else if (key == "ecu")
            hh.ecu = val;
        else if (key == "baud")
            hh.baud = val.toInt();
        else if (key == "started")
            hh.started = val;
        else if (key == "dropped")
            hh.dropped = val.toULongLong();
        // Keys added by later versions are skipped.
    }
    std::vector<TraceEvent> ev;
    ev.reserve(std::size_t(lines.size()));
    for (int n = 1; n < lines.size(); ++n) {
        const QByteArray line = lines[n].trimmed();
        if (line.isEmpty())
            continue;
        // Comment lines count as fields only before the first event; later ones, such as "#
        // unknown event", are skipped.
        if (line.startsWith('#')) {
            QPair<QString, QString> f;
            if (ev.empty() && parseCommentField(line, &f))
                hh.fields.append(f);
            continue;
        }
        // Split on single spaces: two spaces between tokens yield an empty token, which then fails
        // the argument checks.
        const QList<QByteArray> t = line.split(' ');
        if (t.size() < 2)
            return fail(n + 1, QStringLiteral("no event"));
        TraceEvent e;
        e.us = t[0].toLongLong(&ok);
        if (!ok || e.us < 0)
            return fail(n + 1, QStringLiteral("bad time"));
        const QByteArray &k = t[1];
        const QByteArray a1 = t.size() > 2 ? t[2] : QByteArray();
        const QByteArray a2 = t.size() > 3 ? t[3] : QByteArray();
        bool good = true;
        // The seven plain byte kinds take one hex byte. RC and EC may add "WANT xx", turning them
        // into BadComplement or BadEcho with the wanted byte in the high 8 bits: "RC 5A WANT A5"
        // gives 0xA55A.
        static const struct {
            const char *token;
            TraceKind kind;
        } bytes[] = {{"TX", TraceKind::TesterByte}, {"TC", TraceKind::TesterComplement}, {"RX", TraceKind::EcuByte},
                     {"RC", TraceKind::EcuComplement}, {"EC", TraceKind::Echo},          {"RA", TraceKind::ReadOther},
                     {"TA", TraceKind::WriteOther}};
        bool matched = false;
        for (const auto &b : bytes) {
            if (k != b.token)
                continue;
            matched = true;
            good = parseHexByte(a1, &e.value);
            e.kind = b.kind;
            if (good && t.size() == 5 && a2 == "WANT" && (b.kind == TraceKind::EcuComplement || b.kind == TraceKind::Echo)) {
                std::uint16_t want = 0;
                good = parseHexByte(t[4], &want);
                e.kind = b.kind == TraceKind::EcuComplement ? TraceKind::BadComplement : TraceKind::BadEcho;
                e.value = std::uint16_t(e.value | (want << 8));
            } else if (t.size() != 3) {
                good = false;
            }
        }
        if (!matched) {
            if (k == "TIMEOUT") {
                e.kind = TraceKind::Timeout;
                const int r = roleFromToken(a1);
                good = r >= 0;
                e.value = std::uint16_t(r);
            } else if (k == "BREAK") {
                if (a1 == "ON")
                    e.kind = TraceKind::BreakOn;
                else if (a1 == "OFF")
                    e.kind = TraceKind::BreakOff;
                else if (a1 == "FAIL-ON" || a1 == "FAIL-OFF") {
                    e.kind = TraceKind::BreakFailed;
                    e.value = a1 == "FAIL-ON" ? 1 : 0;
                } else
                    good = false;
            } else if (k == "BAUD" || k == "OPEN" || k == "OPEN-FAIL") {
                e.kind = k == "BAUD" ? TraceKind::Baud : k == "OPEN" ? TraceKind::Open : TraceKind::OpenFailed;
                good = parseUInt16(a1, &e.value);
            } else if (k == "PURGE") {
                e.kind = TraceKind::Purge;
            } else if (k == "CLOSE") {
                e.kind = TraceKind::Close;
            } else if (k == "BLOCK") {
                // Any word other than ECU is first taken as TesterBlock; the check below rejects
                // words that are neither ECU nor TESTER.
                e.kind = a1 == "ECU" ? TraceKind::EcuBlock : TraceKind::TesterBlock;
                good = (a1 == "ECU" || a1 == "TESTER") && parseUInt16(a2, &e.value);
            } else if (k == "MARK") {
                e.kind = TraceKind::Mark;
                good = false;
                // Name lookups try every enumerator up to the last one against the same functions
                // that wrote them, so a written name always reads back to its value.
                for (int m = 0; m <= int(LineMark::Dialogue); ++m) {
                    if (a1 == markName(m)) {
                        e.value = std::uint16_t(m);
                        good = true;
                    }
                }
            } else if (k == "LOST") {
                e.kind = TraceKind::Lost;
                good = false;
                for (int m = 0; m <= int(LossKind::Stopped); ++m) {
                    if (a1 == lossId(static_cast<LossKind>(m))) {
                        e.value = std::uint16_t(m);
                        good = true;
                    }
                }
            } else if (k == "FAIL") {
                e.kind = TraceKind::Failed;
                good = false;
                for (int m = 0; m <= int(ConnectStage::Stopped); ++m) {
                    if (a1 == stageId(static_cast<ConnectStage>(m))) {
                        e.value = std::uint16_t(m);
                        good = true;
                    }
                }
            } else {
                // An event a later version added: readers of this version
                // skip it.
                continue;
            }
        }
        // One bad line ends the whole parse, and nothing is handed back.
        if (!good)
            return fail(n + 1, QStringLiteral("bad arguments for %1").arg(QString::fromLatin1(k)));
        ev.push_back(e);
    }
    if (h)
        *h = hh;
    if (events)
        *events = std::move(ev);
    return true;
}

// QSaveFile writes to a temporary file and replaces path only on commit, so a failed write leaves
// any existing file as it was; cancelWriting discards the partial data.
bool writeTraceFile(const QString &path, const TraceHeader &h, const std::vector<TraceEvent> &events, QString *error)
{
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly)) {
        if (error)
            *error = f.errorString();
        return false;
    }
    const QByteArray text = formatTrace(h, events);
    if (f.write(text) != text.size()) {
        if (error)
            *error = f.errorString();
        f.cancelWriting();
        return false;
    }
    if (!f.commit()) {
        if (error)
            *error = f.errorString();
        return false;
    }
    return true;
}

// Reads the whole file into memory; an open error gives the system message without a line number.
bool readTraceFile(const QString &path, TraceHeader *h, std::vector<TraceEvent> *events, QString *error)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        if (error)
            *error = f.errorString();
        return false;
    }
    return parseTrace(f.readAll(), h, events, error);
}

} // namespace kalverin
