/*
 * Keeps each connection's recording as a CSV file, and on request its link trace as a .trace file
 * with the same base name, in the application's data folder. Once the session-count or byte limits
 * are exceeded, it removes the oldest kept sessions. A SessionKeeper is started with begin, which
 * notes how far the trace had already recorded. The CSV opens on the first event or row, through
 * ready; addEvent and addRow then write to it, and the first write failure stops all writing until
 * the next begin. end closes the CSV, writes the newest trace events that fit the byte bound, and
 * prunes.
 */
#include "SessionKeeper.h"

#include "OutputPlan.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <QStandardPaths>

#include <algorithm>

namespace kalverin {

namespace {

// "2026-12-13_0712_ML41_0261200104", a "-N" for a repeated name, and the
// extension.  The time prefix sorts as the time does.
const QRegularExpression &keptNamePattern()
{
    // Group 1 is the time prefix that listKeptSessions sorts by, and group 3 is the repeat number.
    // A name of any other shape or extension is not treated as kept.
    static const QRegularExpression re(
        QStringLiteral("^(\\d{4}-\\d{2}-\\d{2}_\\d{4})_([A-Za-z0-9_]+?)(?:-(\\d+))?\\.(csv|trace)$"));
    return re;
}

// Counts the characters of v in decimal, including a minus sign: 0 gives 1, 12345 gives 5, and -7
// starts at 2 with u = 7 and stays at 2.
int decimalDigits(std::int64_t v)
{
    int n = v < 0 ? 2 : 1;
    for (std::uint64_t u = v < 0 ? std::uint64_t(-v) : std::uint64_t(v); u >= 10; u /= 10)
        ++n;
    return n;
}

} // namespace

// The folder may not exist yet; open and end create it with mkpath.
QString keptSessionsFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/recordings");
}

// Example: a start at 07:12 local time, ecuType 0 and Bosch number "0 261 200 104" give
// "yyyy-MM-dd_0712_ML41_0261200104". The C locale keeps the digits ASCII, and any ecuType other
// than 0 or 1 gives _NOLINK.
QString keptSessionBaseName(const Provenance &p)
{
    const QDateTime started = (p.started.isValid() ? p.started : QDateTime::currentDateTimeUtc()).toLocalTime();
    QString name = QLocale::c().toString(started, QStringLiteral("yyyy-MM-dd_HHmm"));
    name += p.ecuType == 0 ? QStringLiteral("_ML41") : p.ecuType == 1 ? QStringLiteral("_M15") : QStringLiteral("_NOLINK");
    QString bosch;
    // Only ASCII letters and digits are kept, so the name still matches keptNamePattern.
    for (const QChar c : p.ident.boschN)
        if (c.isLetterOrNumber() && c.unicode() < 128)
            bosch += c;
    if (!bosch.isEmpty())
        name += QLatin1Char('_') + bosch;
    if (p.isVirtual())
        name += QStringLiteral("_VIRTUAL");
    return name;
}

// Groups the .csv and .trace of one base name into one entry and returns them oldest first: by
// time prefix, then repeat number, then base.
QList<KeptSession> listKeptSessions(const QString &folder)
{
    struct Entry {
        QString time;
        int number;
        KeptSession s;
    };
    QList<Entry> entries;
    const QFileInfoList infos = QDir(folder).entryInfoList(QDir::Files | QDir::NoDotAndDotDot | QDir::Hidden);
    for (const QFileInfo &fi : infos) {
        const QRegularExpressionMatch m = keptNamePattern().match(fi.fileName());
        if (!m.hasMatch())
            continue;
        const QString base = fi.completeBaseName();
        // Both files of a base share its time and number, so taking them from whichever file comes
        // first is enough.
        auto it = std::find_if(entries.begin(), entries.end(), [&](const Entry &e) { return e.s.base == base; });
        if (it == entries.end()) {
            // A base without "-N" counts as 1, so a "-2" made by freeBase sorts after it.
            entries.append({m.captured(1), m.captured(3).isEmpty() ? 1 : m.captured(3).toInt(), KeptSession{base, {}, 0}});
            it = entries.end() - 1;
        }
        it->s.files.append(fi.absoluteFilePath());
        it->s.bytes += fi.size();
    }
    std::sort(entries.begin(), entries.end(), [](const Entry &a, const Entry &b) {
        if (a.time != b.time)
            return a.time < b.time;
        if (a.number != b.number)
            return a.number < b.number;
        return a.s.base < b.s.base;
    });
    QList<KeptSession> out;
    out.reserve(entries.size());
    for (Entry &e : entries)
        out.append(std::move(e.s));
    return out;
}

// Walks the sessions oldest first and deletes whole sessions until both the count and the byte
// limit hold. keep is skipped. Returns the bases that were fully removed.
QStringList pruneKeptSessions(const QString &folder, const KeepLimits &limits, const QString &keep)
{
    const QList<KeptSession> sessions = listKeptSessions(folder);
    qint64 bytes = 0;
    for (const KeptSession &s : sessions)
        bytes += s.bytes;
    qsizetype count = sessions.size();
    QStringList removed;
    for (const KeptSession &s : sessions) {
        if (count <= limits.maxSessions && bytes <= limits.maxBytes)
            break;
        if (s.base == keep)
            continue;
        bool all = true;
        for (const QString &f : s.files)
            all = QFile::remove(f) && all;
        if (!all)
            continue;   // what stays counts; the next oldest goes instead
        bytes -= s.bytes;
        --count;
        removed.append(s.base);
    }
    return removed;
}

// Returns this session's trace events from sequence number from onward, newest kept first, limited
// to about maxBytes. omitted receives the number of events lost from the ring plus those dropped
// for size.
std::vector<TraceEvent> boundedTraceEvents(const LinkTrace &trace, std::uint64_t from, qint64 maxBytes,
                                           std::uint64_t *omitted)
{
    std::uint64_t first = 0;
    std::vector<TraceEvent> all = trace.snapshot(SIZE_MAX, &first);
    // Example: from = 100 and first = 150 give left = 50; from = 200 and first = 150 give skip =
    // 50.
    std::uint64_t left = first > from ? first - from : 0;   // already gone from the ring
    const std::size_t skip = from > first ? std::size_t(std::min<std::uint64_t>(from - first, all.size())) : 0;
    // The header and the provenance lines take well under this.
    qint64 budget = maxBytes - 4096;
    std::size_t start = all.size();
    while (start > skip) {
        const TraceEvent &e = all[start - 1];
        // The estimated line is the timestamp, two separator characters and the formatted event.
        const qint64 line = decimalDigits(e.us) + 2 + formatTraceEvent(e).size();
        if (line > budget)
            break;
        budget -= line;
        --start;
    }
    // Example: with skip 0 and 200 events, where only the newest 120 fit, start = 80 and omitted =
    // 50 + 80 = 130.
    left += start - skip;
    if (omitted)
        *omitted = left;
    all.erase(all.begin(), all.begin() + std::ptrdiff_t(start));
    return all;
}

// ---------------------------------------------------------------------------

SessionKeeper::SessionKeeper() : folder_(keptSessionsFolder()) {}

SessionKeeper::~SessionKeeper() { close(); }

// traceFrom_ marks where the trace stood, so only later events belong to this session. Clearing
// failed_ lets the new session try again.
void SessionKeeper::begin(const std::shared_ptr<LinkTrace> &trace)
{
    close();
    trace_ = trace;
    traceFrom_ = trace ? trace->recorded() : 0;
    base_.clear();
    codes_.clear();
    rows_ = 0;
    failed_ = false;
    written_.clear();
    lastTrace_.clear();
    error_.clear();
}

// Tries wanted, then wanted-2, wanted-3 and so on, until neither a .csv nor a .trace of that name
// exists.
QString SessionKeeper::freeBase(const QString &wanted) const
{
    const QDir dir(folder_);
    QString base = wanted;
    for (int n = 2; dir.exists(base + QStringLiteral(".csv")) || dir.exists(base + QStringLiteral(".trace")); ++n)
        base = wanted + QLatin1Char('-') + QString::number(n);
    return base;
}

// Fails with error_ set when the folder, the output check, the exclusive create or the header
// fails. The column set is fixed here for the whole file.
bool SessionKeeper::open(const Provenance &p)
{
    const QList<int> codes = connectionColumns(p.ecuType);
    if (!QDir().mkpath(folder_)) {
        error_ = QStringLiteral("%1: cannot make the folder").arg(QDir::toNativeSeparators(folder_));
        return false;
    }
    const QString base = freeBase(keptSessionBaseName(p));
    const QString path = QDir(folder_).filePath(base + QStringLiteral(".csv"));
    const OutputCheck check = checkOutputs({{OutputKind::Recording, path, false}});
    if (!check.refusals.isEmpty() || !check.existing.isEmpty()) {
        error_ = check.refusals.isEmpty()
            ? QStringLiteral("%1: exists").arg(QDir::toNativeSeparators(path))
            : QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(path),
                                           outputRefusalReason(check.refusals.first(), Lang::English));
        return false;
    }
    auto file = std::make_unique<QFile>(path);
    // Never over another file: a name taken since the look above is an error.
    if (!file->open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        error_ = QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(path), file->errorString());
        return false;
    }
    auto writer = std::make_unique<RecordingCsvWriter>(file.get());
    // The checks go among the rows, where each finished.
    Provenance head = p;
    head.checks.clear();
    if (!writer->writeHeader(codes, head)) {
        error_ = QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(path), writer->errorString());
        file->close();
        return false;
    }
    file_ = std::move(file);
    writer_ = std::move(writer);
    codes_ = codes;
    base_ = base;
    rows_ = 0;
    written_.append(path);
    // The new session counts: the oldest go now if the folder is full.
    pruneKeptSessions(folder_, limits_, base_);
    return true;
}

// The writer goes first because it holds a pointer to the file. Only the first error is kept in
// error_.
void SessionKeeper::close()
{
    writer_.reset();
    if (file_) {
        file_->close();
        if (file_->error() != QFileDevice::NoError && error_.isEmpty())
            error_ = QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(file_->fileName()), file_->errorString());
    }
    file_.reset();
}

// Opens lazily on the first write. A failed open sets failed_, so open is not retried for every
// row.
bool SessionKeeper::ready(const Provenance &p)
{
    if (!enabled_ || failed_)
        return false;
    if (!file_ && !open(p)) {
        failed_ = true;
        return false;
    }
    return true;
}

bool SessionKeeper::addEvent(const Provenance &p, const RecordingEvent &e)
{
    if (!ready(p))
        return false;
    if (!writer_->writeEvent(e)) {
        error_ = QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(file_->fileName()), writer_->errorString());
        failed_ = true;
        close();
        return false;
    }
    return true;
}

bool SessionKeeper::addRow(const Provenance &p, const QList<int> &codes, double seconds, const QStringList &texts)
{
    if (!ready(p))
        return false;
    // textsForColumns places the caller's texts under the columns chosen at open; codes may differ
    // from codes_.
    if (!writer_->writeRow(seconds, textsForColumns(codes_, codes, texts))) {
        error_ = QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(file_->fileName()), writer_->errorString());
        failed_ = true;
        close();
        return false;
    }
    ++rows_;
    return true;
}

// When disabled, only the trace reference is dropped and no files are written.
void SessionKeeper::end(const Provenance &p, bool keepTrace)
{
    close();
    if (!enabled_) {
        trace_.reset();
        return;
    }
    QString keep = base_;
    if (keepTrace && trace_) {
        std::uint64_t omitted = 0;
        const std::vector<TraceEvent> events = boundedTraceEvents(*trace_, traceFrom_, traceBytes_, &omitted);
        // An empty event range writes no trace file.
        if (!events.empty() && QDir().mkpath(folder_)) {
            // Beside the session's recording; a session without one gets a
            // name of its own.
            const QString base = !base_.isEmpty() ? base_ : freeBase(keptSessionBaseName(p));
            const QString path = QDir(folder_).filePath(base + QStringLiteral(".trace"));
            TraceHeader h = trace_->header(omitted);
            if (p.started.isValid())
                h.started = p.started.toUTC().toString(Qt::ISODate);
            h.fields = p.fields();
            QString why;
            if (writeTraceFile(path, h, events, &why)) {
                lastTrace_ = path;
                written_.append(path);
                // The trace's base becomes keep, so a trace with no CSV is not pruned right after
                // it is written.
                keep = base;
            } else if (error_.isEmpty()) {
                error_ = QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(path), why);
            }
        }
    }
    trace_.reset();
    // keep is empty only when neither a CSV nor a trace was written, and then no pruning runs.
    if (!keep.isEmpty())
        pruneKeptSessions(folder_, limits_, keep);
}

} // namespace kalverin
