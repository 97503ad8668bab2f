// The link trace: every byte and line event of the connection worker with
// a monotonic time in microseconds, kept in a bounded ring that the worker
// fills without a lock and any thread can copy; and its text form (see
// docs/link-trace.md), with a writer and a parser.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QPair>
#include <QString>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

namespace kalverin {

enum class TraceKind : std::uint8_t {
    TesterByte = 1,       // TX  a byte of our block
    TesterComplement = 2, // TC  our complement of an ECU byte
    EcuByte = 3,          // RX  an ECU byte (block byte, sync, key byte)
    EcuComplement = 4,    // RC  the ECU's complement of our byte
    Echo = 5,             // EC  our byte coming back
    ReadOther = 6,        // RA  a byte read with no role given
    WriteOther = 7,       // TA  a byte written with no role given
    Timeout = 8,          // TIMEOUT  a read got nothing; value: the role awaited
    BreakOn = 9,          // BREAK ON
    BreakOff = 10,        // BREAK OFF
    BreakFailed = 11,     // BREAK FAIL-ON / FAIL-OFF; value 1 for on
    Baud = 12,            // BAUD n
    Purge = 13,           // PURGE
    Open = 14,            // OPEN n
    OpenFailed = 15,      // OPEN-FAIL n
    Close = 16,           // CLOSE
    EcuBlock = 17,        // BLOCK ECU n
    TesterBlock = 18,     // BLOCK TESTER n
    Mark = 19,            // MARK name; value: LineMark
    BadComplement = 20,   // RC xx WANT yy; value: byte | wanted << 8
    BadEcho = 21,         // EC xx WANT yy; value: byte | wanted << 8
    Lost = 22,            // LOST id; value: LossKind
    Failed = 23,          // FAIL id; value: ConnectStage
};

struct TraceEvent {
    std::int64_t us = 0; // since the trace began
    TraceKind kind = TraceKind::Mark;
    std::uint16_t value = 0;
    friend bool operator==(const TraceEvent &, const TraceEvent &) = default;
};

struct TraceHeader {
    int version = 1;
    QString program;    // program version
    QString ecu;        // "ML4.1", "M1.5" or "none"
    int baud = 0;       // of the last connection, 0 if none
    QString started;    // wall-clock start, ISO 8601 UTC (informative)
    std::uint64_t dropped = 0; // events that left the ring before the copy
    // Where the session's data came from, as "# key: value" lines after
    // the first line; readers that do not know them skip them as comments.
    QList<QPair<QString, QString>> fields;
    friend bool operator==(const TraceHeader &, const TraceHeader &) = default;
};

class LinkTrace {
public:
    // An hour of a 9600-baud line, every byte on it recorded, fits with
    // room to spare: about 1500 events a second.
    static constexpr std::size_t kDefaultCapacity = std::size_t(1) << 23;

    explicit LinkTrace(std::size_t capacity = kDefaultCapacity);
    ~LinkTrace();
    LinkTrace(const LinkTrace &) = delete;
    LinkTrace &operator=(const LinkTrace &) = delete;

    // One producer at a time (the connection worker).  Never blocks.
    void record(TraceKind kind, std::uint16_t value = 0) noexcept;
    void recordAt(std::int64_t us, TraceKind kind, std::uint16_t value = 0) noexcept;
    std::int64_t nowUs() const noexcept;

    // Any thread: the newest events, at most maxEvents, oldest first.
    // firstIndex, if given, receives the number of events recorded before
    // the first one returned.
    std::vector<TraceEvent> snapshot(std::size_t maxEvents = SIZE_MAX, std::uint64_t *firstIndex = nullptr) const;
    std::uint64_t recorded() const { return head_.load(std::memory_order_acquire); }
    std::size_t capacity() const { return capacity_; }

    // Header fields the worker sets when it knows them.
    void setSession(int ecuType, int baud) noexcept;
    // The session's provenance fields, written into every header.
    void setFields(const QList<QPair<QString, QString>> &fields);
    // The header for a copy taken now; dropped counts events before the
    // copy's first one.
    TraceHeader header(std::uint64_t dropped = 0) const;

private:
    static std::uint64_t pack(std::int64_t us, TraceKind kind, std::uint16_t value) noexcept;
    static TraceEvent unpack(std::uint64_t v) noexcept;

    std::uint64_t *slots_;
    std::size_t capacity_;
    std::atomic<std::uint64_t> head_{0};
    std::int64_t epochNs_;
    QString started_;
    std::atomic<int> ecu_{2};
    std::atomic<int> baud_{0};
    mutable std::mutex fieldsMutex_;
    QList<QPair<QString, QString>> fields_;
};

// Figures drawn from a stretch of trace: the tester's turnaround (an ECU
// byte read to our complement written) and the ECU's block rate.
struct TraceFigures {
    int turnaroundSamples = 0;
    double turnaroundP50Us = 0;
    double turnaroundP99Us = 0;
    double blocksPerSecond = 0; // ECU blocks begun in the window, per second
};
// windowUs: how far back from the last event the block rate looks.
TraceFigures traceFigures(const std::vector<TraceEvent> &events, std::int64_t windowUs = 10'000'000);

// "# key: value" lines, one per field, and one such line back (without its
// line end); false if the line is none.
QByteArray formatCommentFields(const QList<QPair<QString, QString>> &fields);
bool parseCommentField(QByteArrayView line, QPair<QString, QString> *field);

// The program version written into trace headers.
QString programVersion();

// One event as its text line (without the time) and back.
QString formatTraceEvent(const TraceEvent &e);
QByteArray formatTrace(const TraceHeader &h, const std::vector<TraceEvent> &events);
bool parseTrace(const QByteArray &text, TraceHeader *h, std::vector<TraceEvent> *events, QString *error);

// Writes the trace to path through a temporary file in the same folder
// renamed over the target; false with the system's reason on failure, and
// the old file, if any, stays.
bool writeTraceFile(const QString &path, const TraceHeader &h, const std::vector<TraceEvent> &events,
                    QString *error);
bool readTraceFile(const QString &path, TraceHeader *h, std::vector<TraceEvent> *events, QString *error);

} // namespace kalverin
