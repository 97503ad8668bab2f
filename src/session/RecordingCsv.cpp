/*
 * Stores a recorded session by column: times as whole milliseconds, and for each column a value
 * per row plus a style byte. The style records how the cell's text was written, so a file read in
 * writes back the same text. parseCell turns text into a value and a style, and styledChars
 * rebuilds the text. Events are tied to the row they come before and are written as comment lines
 * between rows. writeCsv serves both recordingCsvBytes and saveRecordingCsv, which writes through
 * QSaveFile. RecordingCsvWriter appends a live session line by line, and SweepRows assembles the
 * live sweeps into row texts.
 */
#include "RecordingCsv.h"
#include "Translations.h"

#include <LinkTrace.h>

#include <ParamSelection.h>

#include <QFile>
#include <QFileDevice>
#include <QIODevice>
#include <QLocale>
#include <QSaveFile>

#include <algorithm>
#include <array>
#include <charconv>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <limits>

namespace kalverin {

namespace {

// Cell styles: how the text of a stored value is rebuilt.
constexpr std::uint8_t kMaxDecimals = 17;   // 0..17: fixed, that many decimals
// This style is used when the text had an exponent or more than kMaxDecimals decimals; to_chars
// then prints the shortest round-tripping form.
constexpr std::uint8_t kShortest = 0x80;    // shortest text that reads back the same
// Styles from kWordBase to kWordBase + 4 index kWords.
constexpr std::uint8_t kWordBase = 0xF0;    // throttle switch words

// The words the throttle switch's value box and marker read-out show.
struct Word {
    const char *text;
    double value;
};
// FULL and MAX share 1.0, and IDLE and ERR share 0.0, so only the style byte tells which word to
// write back.
constexpr std::array<Word, 5> kWords = {{
    {"IDLE", 0.0}, {"MID", 0.5}, {"FULL", 1.0}, {"MAX", 1.0}, {"ERR", 0.0},
}};
constexpr int kThrottleSwitchCode = 9;

// Values beyond this are not engine readings; refusing them also keeps
// every stored value printable in fixed notation.
constexpr double kMaxMagnitude = 1e12;
// Times beyond this (about 31 years) are refused: milliseconds stay exact.
constexpr double kMaxSeconds = 1e9;

constexpr char kTimeHeader[] = "time_s";

bool isBlank(char c) { return c == ' ' || c == '\t'; }

// Only spaces and tabs are trimmed. Any other character stays and then fails the parse.
void trim(const char *&b, const char *&e)
{
    while (b < e && isBlank(*b))
        ++b;
    while (e > b && isBlank(e[-1]))
        --e;
}

// A plain decimal number: optional sign, digits with at most one '.',
// optional exponent.  from_chars alone would also take "inf", "nan" and
// hexadecimal-looking prefixes of longer junk.
bool parseNumber(const char *b, const char *e, double *v, int *decimals, bool *exponent)
{
    if (b == e)
        return false;
    const char *p = b;
    // A leading '+' is stepped over because from_chars does not accept it; "+-5" is refused.
    if (*p == '+') {
        ++p;
        if (p == e || *p == '-')
            return false;
    }
    const char *num = p;
    // num still points at the '-', because from_chars accepts a leading minus.
    if (p < e && *p == '-')
        ++p;
    int digits = 0, dec = 0;
    bool dot = false, exp = false;
    for (; p < e; ++p) {
        const char c = *p;
        if (c >= '0' && c <= '9') {
            ++digits;
            if (dot)
                ++dec;
        } else if (c == '.' && !dot) {
            dot = true;
        } else if ((c == 'e' || c == 'E') && digits > 0) {
            exp = true;
            ++p;
            if (p < e && (*p == '+' || *p == '-'))
                ++p;
            if (p == e)
                return false;
            // Exponent digits must run to the end of the field; "1e5x" is refused.
            for (; p < e; ++p)
                if (*p < '0' || *p > '9')
                    return false;
            break;
        } else {
            return false;
        }
    }
    if (digits == 0)
        return false;
    double d = 0.0;
    const auto r = std::from_chars(num, e, d, std::chars_format::general);
    // from_chars must consume the whole field and give a finite value; "1e999" is refused.
    if (r.ec != std::errc() || r.ptr != e || !std::isfinite(d))
        return false;
    *v = d;
    *decimals = dec;
    *exponent = exp;
    return true;
}

// The text of a stored cell into buf (at least 64 bytes); returns its length.
int styledChars(double v, std::uint8_t style, char *buf)
{
    // An empty cell writes no characters, leaving nothing between its commas.
    if (style == Recording::kEmpty)
        return 0;
    if (style >= kWordBase) {
        const char *w = kWords[std::size_t(style - kWordBase)].text;
        const int n = int(std::strlen(w));
        std::memcpy(buf, w, std::size_t(n));
        return n;
    }
    std::to_chars_result r;
    if (style == kShortest)
        r = std::to_chars(buf, buf + 63, v);
    else
        r = std::to_chars(buf, buf + 63, v, std::chars_format::fixed, int(style));
    // A failed conversion gives zero length, so the cell comes out empty.
    return r.ec == std::errc() ? int(r.ptr - buf) : 0;
}

// "12.345": milliseconds as seconds with three decimals, exactly.
int timeChars(qint64 ms, char *buf)
{
    char *p = buf;
    // The magnitude is taken in unsigned arithmetic, so even the most negative qint64 does not
    // overflow. For example, -1500 ms gives "-1.500".
    std::uint64_t u = ms < 0 ? std::uint64_t(0) - std::uint64_t(ms) : std::uint64_t(ms);
    if (ms < 0)
        *p++ = '-';
    // 24 bytes is room for every whole-second count an unsigned 64-bit value can hold.
    p = std::to_chars(p, p + 24, u / 1000).ptr;
    *p++ = '.';
    const unsigned f = unsigned(u % 1000);
    *p++ = char('0' + f / 100);
    *p++ = char('0' + f / 10 % 10);
    *p++ = char('0' + f % 10);
    return int(p - buf);
}

bool secondsToMs(double s, qint64 *ms)
{
    if (!std::isfinite(s) || std::fabs(s) > kMaxSeconds)
        return false;
    *ms = std::llround(s * 1000.0);
    return true;
}

QString captionOf(int code)
{
    // code must be a valid parameter code. English captions keep the header the same whatever
    // language the program runs in.
    return paramTable(Lang::English)[std::size_t(code)].Caption;
}

// CSV field: quoted only when it holds the separator, a quote or a line
// break (captions and values never do; foreign texts might).
void appendField(QByteArray &out, QByteArrayView f)
{
    bool quote = false;
    for (char c : f)
        if (c == ',' || c == '"' || c == '\n' || c == '\r') {
            quote = true;
            break;
        }
    if (!quote) {
        out.append(f);
        return;
    }
    out.append('"');
    for (char c : f) {
        // A quote is doubled inside the quoted field: a"b becomes "a""b".
        if (c == '"')
            out.append('"');
        out.append(c);
    }
    out.append('"');
}

// Qt reports a short write as a count, not an error, and then has no
// reason to give: the operating system's is still in errno.
QString failureReason(const QFileDevice &f, int err)
{
    // Qt's own error is preferred. Otherwise errno from the write explains a short write, and only
    // then Qt's generic string is used.
    if (f.error() != QFileDevice::NoError && !f.errorString().isEmpty())
        return f.errorString();
    return err ? QString::fromLocal8Bit(std::strerror(err)) : f.errorString();
}

} // namespace

// ================================================================= Recording

bool Recording::setColumns(const QList<int> &codes)
{
    // Columns must be distinct codes in range. On any failure nothing changes; on success all rows
    // and events are dropped.
    if (codes.size() > kParamCount)
        return false;
    for (qsizetype i = 0; i < codes.size(); ++i) {
        if (codes[i] < 0 || codes[i] >= kParamCount)
            return false;
        for (qsizetype j = 0; j < i; ++j)
            if (codes[j] == codes[i])
                return false;
    }
    codes_ = codes;
    events_.clear();
    timesMs_.clear();
    values_.assign(std::size_t(codes.size()), {});
    styles_.assign(std::size_t(codes.size()), {});
    return true;
}

QString Recording::caption(int column) const { return captionOf(code(column)); }

bool Recording::parseCell(int code, const char *b, const char *e, Cell *out)
{
    trim(b, e);
    if (b == e) {
        *out = {std::numeric_limits<double>::quiet_NaN(), kEmpty};
        return true;
    }
    // Words are tried only for the throttle switch column and only when the first character is an
    // upper-case letter. They must match exactly, so "idle" fails.
    if (code == kThrottleSwitchCode && *b >= 'A' && *b <= 'Z') {
        const std::size_t n = std::size_t(e - b);
        for (std::size_t i = 0; i < kWords.size(); ++i)
            if (std::strlen(kWords[i].text) == n && std::memcmp(kWords[i].text, b, n) == 0) {
                *out = {kWords[i].value, std::uint8_t(kWordBase + i)};
                return true;
            }
        return false;
    }
    double v = 0.0;
    int dec = 0;
    bool exp = false;
    // Values beyond kMaxMagnitude are refused here, which keeps every stored value within what the
    // fixed styles can print.
    if (!parseNumber(b, e, &v, &dec, &exp) || std::fabs(v) > kMaxMagnitude)
        return false;
    out->value = v;
    // "12.50" gets style 2 and writes back as "12.50"; "1.5e3" gets the shortest style and writes
    // back as "1500".
    out->style = (exp || dec > kMaxDecimals) ? kShortest : std::uint8_t(dec);
    return true;
}

void Recording::appendParsedRow(qint64 timeMs, const Cell *cells)
{
    timesMs_.push_back(timeMs);
    // cells must hold one entry per column.
    for (std::size_t c = 0; c < values_.size(); ++c) {
        values_[c].push_back(cells[c].value);
        styles_[c].push_back(cells[c].style);
    }
}

bool Recording::appendRow(double seconds, const QStringList &texts)
{
    qint64 ms = 0;
    // A bad time or cell still appends the row, with 0 ms or an empty cell, but makes the call
    // return false.
    bool ok = secondsToMs(seconds, &ms);
    std::array<Cell, kParamCount> cells;
    for (int c = 0; c < columnCount(); ++c) {
        // Missing texts count as empty cells; extra texts are ignored.
        const QByteArray t = c < texts.size() ? texts[c].toUtf8() : QByteArray();
        if (!parseCell(codes_[c], t.constData(), t.constData() + t.size(), &cells[std::size_t(c)])) {
            cells[std::size_t(c)] = {std::numeric_limits<double>::quiet_NaN(), kEmpty};
            ok = false;
        }
    }
    appendParsedRow(ms, cells.data());
    return ok;
}

void Recording::reserve(qsizetype rows)
{
    timesMs_.reserve(std::size_t(rows));
    for (auto &v : values_)
        v.reserve(std::size_t(rows));
    for (auto &s : styles_)
        s.reserve(std::size_t(rows));
}

void Recording::appendEvent(RecordingEvent e)
{
    // The event is anchored to the index the next appended row will get, so it is written just
    // before that row.
    e.row = rowCount();
    events_.append(std::move(e));
}

QList<int> Recording::columnsWithValues() const
{
    QList<int> out;
    for (int c = 0; c < columnCount(); ++c) {
        const auto &st = styles_[std::size_t(c)];
        if (std::any_of(st.begin(), st.end(), [](std::uint8_t x) { return x != kEmpty; }))
            out.append(codes_[c]);
    }
    return out;
}

// Returns the row of the latest pause or resume at or before lastRow, or 0. With a pause at row 10
// and a resume at 25, lastRow 30 gives 25 and lastRow 20 gives 10.
qsizetype Recording::runStart(qsizetype lastRow) const
{
    qsizetype start = 0;
    for (const RecordingEvent &e : events_)
        if (e.row <= lastRow && e.row > start
            && (e.kind == RecordingEvent::Kind::Pause || e.kind == RecordingEvent::Kind::Resume))
            start = e.row;
    return start;
}

// Columns stay, and each column keeps its empty vectors.
void Recording::clear()
{
    events_.clear();
    timesMs_.clear();
    for (auto &v : values_)
        v.clear();
    for (auto &s : styles_)
        s.clear();
}

void Recording::squeeze()
{
    timesMs_.shrink_to_fit();
    for (auto &v : values_)
        v.shrink_to_fit();
    for (auto &s : styles_)
        s.shrink_to_fit();
}

bool Recording::hasValue(qsizetype row, int column) const
{
    // There is no bounds check: row and column must be in range.
    return styles_[std::size_t(column)][std::size_t(row)] != kEmpty;
}

double Recording::value(qsizetype row, int column) const
{
    return values_[std::size_t(column)][std::size_t(row)];
}

int Recording::cellChars(qsizetype row, int column, char *buf) const
{
    return styledChars(value(row, column), styles_[std::size_t(column)][std::size_t(row)], buf);
}

QString Recording::text(qsizetype row, int column) const
{
    // 64 bytes is the buffer size styledChars requires.
    char buf[64];
    return QString::fromLatin1(buf, cellChars(row, column, buf));
}

QString Recording::displayText(qsizetype row, int column, const QLocale &locale) const
{
    // Only the decimal dot and a leading minus change. Word cells pass through as written.
    QString t = text(row, column);
    const QString dp = locale.decimalPoint();
    if (dp != QLatin1String("."))
        t.replace(QLatin1Char('.'), dp);
    if (t.startsWith(QLatin1Char('-')) && locale.negativeSign() != QLatin1String("-"))
        t.replace(0, 1, locale.negativeSign());
    return t;
}

qint64 Recording::memoryBytes() const
{
    // The estimate counts capacity, not size, so reserved but unused space is included.
    qint64 n = qint64(sizeof(*this)) + qint64(timesMs_.capacity() * sizeof(qint64));
    for (const auto &v : values_)
        n += qint64(sizeof(v) + v.capacity() * sizeof(double));
    for (const auto &s : styles_)
        n += qint64(sizeof(s) + s.capacity());
    return n;
}

bool Recording::operator==(const Recording &o) const
{
    // Column sets, times and events must match before any cell is compared.
    if (codes_ != o.codes_ || timesMs_ != o.timesMs_ || events_ != o.events_)
        return false;
    for (std::size_t c = 0; c < values_.size(); ++c) {
        for (std::size_t r = 0; r < timesMs_.size(); ++r) {
            const std::uint8_t a = styles_[c][r], b = o.styles_[c][r];
            if ((a == kEmpty) != (b == kEmpty))
                return false;
            if (a == kEmpty)
                continue;
            // Values are compared exactly, and then the text each style would write.
            if (values_[c][r] != o.values_[c][r])
                return false;
            if (a != b) {
                // Two styles may spell the same text ("1000" fixed 0 and
                // shortest): compare what a file would hold.
                char x[64], y[64];
                const int nx = styledChars(values_[c][r], a, x);
                const int ny = styledChars(o.values_[c][r], b, y);
                if (nx != ny || std::memcmp(x, y, std::size_t(nx)) != 0)
                    return false;
            }
        }
    }
    return true;
}

// ================================================================== events

const char *RecordingEvent::key(Kind k)
{
    switch (k) {
    case Kind::Pause: return "pause";
    case Kind::Resume: return "resume";
    case Kind::Faults: return "faults";
    case Kind::Erase: return "erase";
    case Kind::Check: return "check";
    case Kind::End: return "end";
    }
    // This is reached only for a value outside the listed kinds.
    return "";
}

namespace {

QString codeList(const QList<int> &codes)
{
    QStringList parts;
    for (int c : codes)
        parts << QString::number(c);
    return parts.join(QStringLiteral(", "));
}

} // namespace

QByteArray recordingEventLine(const RecordingEvent &e)
{
    char buf[32];
    // The value starts with the event's time. A faults event at 12345 ms with codes 3 and 7 gives
    // "12.345 2 stored: 3, 7".
    QString value = QString::fromLatin1(buf, timeChars(e.timeMs, buf));
    QString detail;
    switch (e.kind) {
    case RecordingEvent::Kind::Pause:
        detail = QStringLiteral("display stopped, no sweeps recorded until resume");
        break;
    case RecordingEvent::Kind::Resume:
        break;
    case RecordingEvent::Kind::Faults:
        detail = e.codes.isEmpty() ? QStringLiteral("none stored")
                                   : QStringLiteral("%1 stored: %2").arg(e.codes.size()).arg(codeList(e.codes));
        break;
    case RecordingEvent::Kind::Erase:
        detail = e.codes.isEmpty() ? QStringLiteral("none listed when asked")
                                   : QStringLiteral("%1 asked to forget: %2").arg(e.codes.size()).arg(codeList(e.codes));
        break;
    case RecordingEvent::Kind::Check:
    case RecordingEvent::Kind::End:
        detail = e.text;
        break;
    }
    if (!detail.isEmpty())
        value += QLatin1Char(' ') + detail;
    return formatCommentFields({{QLatin1String(RecordingEvent::key(e.kind)), value}});
}

bool parseRecordingEventLine(QByteArrayView line, RecordingEvent *e)
{
    QPair<QString, QString> field;
    if (!parseCommentField(line, &field))
        return false;
    RecordingEvent out;
    bool known = false;
    // The kind is found by matching the field's key against each kind's key.
    for (auto k : {RecordingEvent::Kind::Pause, RecordingEvent::Kind::Resume, RecordingEvent::Kind::Faults,
                   RecordingEvent::Kind::Erase, RecordingEvent::Kind::Check, RecordingEvent::Kind::End})
        if (field.first == QLatin1String(RecordingEvent::key(k))) {
            out.kind = k;
            known = true;
        }
    if (!known)
        return false;
    const QString &v = field.second;
    const qsizetype sp = v.indexOf(QLatin1Char(' '));
    const QByteArray t = (sp < 0 ? v : v.left(sp)).toLatin1();
    Recording::Cell c;
    // The time is parsed as a plain number cell, because code 0 never takes words. An empty time
    // or one beyond kMaxSeconds refuses the line.
    if (!Recording::parseCell(0, t.constData(), t.constData() + t.size(), &c) || c.style == Recording::kEmpty
        || !secondsToMs(c.value, &out.timeMs))
        return false;
    const QString detail = sp < 0 ? QString() : v.mid(sp + 1).trimmed();
    if (out.kind == RecordingEvent::Kind::Faults || out.kind == RecordingEvent::Kind::Erase) {
        // Codes are read after the first colon, and parts that are not numbers are skipped; "none
        // stored" has no colon and gives no codes.
        const qsizetype colon = detail.indexOf(QLatin1Char(':'));
        if (colon >= 0)
            for (const QString &part : detail.mid(colon + 1).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
                bool ok = false;
                const int code = part.trimmed().toInt(&ok);
                if (ok)
                    out.codes.append(code);
            }
    } else if (out.kind == RecordingEvent::Kind::Check || out.kind == RecordingEvent::Kind::End) {
        out.text = detail;
    }
    *e = out;
    return true;
}

QList<int> connectionColumns(int ecuType)
{
    QList<int> codes;
    // ECU type 0 gets codes 0 to 10; any other type gets every code.
    const int last = ecuType == 0 ? 10 : kParamCount - 1;
    for (int c = 0; c <= last; ++c)
        codes.append(c);
    return codes;
}

QStringList textsForColumns(const QList<int> &columns, const QList<int> &codes, const QStringList &texts)
{
    // Each text goes to the position of its code in columns. Codes not in columns are dropped, and
    // unfilled positions stay empty.
    QStringList out(columns.size(), QString());
    for (qsizetype i = 0; i < codes.size() && i < texts.size(); ++i) {
        const qsizetype at = columns.indexOf(codes[i]);
        if (at >= 0)
            out[at] = texts[i];
    }
    return out;
}

// ================================================================== format

QByteArray recordingHeaderLine(const QList<int> &codes)
{
    QByteArray out(kTimeHeader);
    for (int code : codes) {
        out.append(',');
        // An out-of-range code still gets its comma, with an empty caption, so later columns keep
        // their positions.
        if (code >= 0 && code < kParamCount)
            appendField(out, captionOf(code).toUtf8());
    }
    out.append('\n');
    return out;
}

QByteArray recordingRowLine(double seconds, const QStringList &texts)
{
    qint64 ms = 0;
    // A time that cannot be converted is written as 0.000.
    if (!secondsToMs(seconds, &ms))
        ms = 0;
    char buf[32];
    QByteArray out(buf, timeChars(ms, buf));
    for (const QString &t : texts) {
        out.append(',');
        appendField(out, t.toUtf8());
    }
    out.append('\n');
    return out;
}

// Undoes locale formatting: group separators are removed, and the decimal point and minus sign
// become '.' and '-'. In a German locale, "1.234,5" becomes "1234.5".
QString recordingValueText(const QString &shown, const QLocale &locale)
{
    QString t = shown;
    const QString group = locale.groupSeparator();
    const QString dp = locale.decimalPoint();
    if (!group.isEmpty() && group != dp)
        t.remove(group);
    if (dp != QLatin1String("."))
        t.replace(dp, QLatin1String("."));
    const QString minus = locale.negativeSign();
    if (minus != QLatin1String("-"))
        t.replace(minus, QLatin1String("-"));
    return t;
}

// ================================================================ live rows

void SweepRows::start(int stripCount, quint64 generation, const QLocale &locale)
{
    // The strip count is clamped to 0..kMaxSelected, so a pending row never has more cells than
    // can be selected.
    strips_ = std::clamp(stripCount, 0, int(kMaxSelected));
    generation_ = generation;
    locale_ = locale;
    pending_.clear();
    hasPending_ = false;
}

std::optional<QStringList> SweepRows::add(const Sweep &sweep)
{
    // Sweeps from an earlier generation are dropped without touching the pending row.
    if (sweep.generation != generation_)
        return std::nullopt;
    std::optional<QStringList> done;
    // A new sweep that does not advance, arriving while a row is pending, closes that row as it
    // stands. The sweep then starts a new row.
    if (hasPending_ && !sweep.advances) {
        // The second part of the pending sweep was lost.
        done = pending_;
        hasPending_ = false;
    }
    if (!hasPending_) {
        pending_ = QStringList(strips_, QString());
        hasPending_ = true;
    }
    for (const SweepEntry &e : sweep.entries)
        if (e.index >= 0 && e.index < strips_)
            pending_[e.index] = recordingValueText(e.text, locale_);
    // An advancing sweep completes the row, which is returned.
    if (sweep.advances) {
        done = pending_;
        hasPending_ = false;
    }
    return done;
}

namespace {

// Appends the recording's CSV to out, calling flush(out) whenever it has
// grown past a chunk; returns false as soon as flush does.
template <typename Flush>
bool writeCsv(const Recording &rec, QByteArray &out, Flush flush)
{
    // The buffer is handed to flush about once per mebibyte.
    constexpr qsizetype kChunk = 1 << 20;
    // Checks that stand among the rows where they ended are not said again
    // before the header (a reader takes both as the session's checks).
    Provenance head = rec.provenance();
    // When checks appear as events among the rows, they are dropped from the header so a reader
    // does not count them twice.
    if (std::any_of(rec.events().begin(), rec.events().end(),
                    [](const RecordingEvent &e) { return e.kind == RecordingEvent::Kind::Check; }))
        head.checks.clear();
    out.append(provenanceCommentLines(head));
    out.append(recordingHeaderLine(rec.columns()));
    const int cols = rec.columnCount();
    char buf[64];
    const QList<RecordingEvent> &events = rec.events();
    qsizetype ev = 0;
    for (qsizetype r = 0; r < rec.rowCount(); ++r) {
        // Events anchored at or before row r are written just before it. Those anchored at
        // rowCount come after the last row, in the loop below.
        for (; ev < events.size() && events[ev].row <= r; ++ev)
            out.append(recordingEventLine(events[ev]));
        out.append(buf, timeChars(rec.timeMs(r), buf));
        for (int c = 0; c < cols; ++c) {
            out.append(',');
            // Stored texts never hold a separator or a quote.
            out.append(buf, rec.cellChars(r, c, buf));
        }
        out.append('\n');
        // The check runs after whole rows only, so every chunk ends on a line break.
        if (out.size() >= kChunk) {
            if (!flush(out))
                return false;
            out.clear();
        }
    }
    for (; ev < events.size(); ++ev)
        out.append(recordingEventLine(events[ev]));
    return true;
}

} // namespace

QByteArray recordingCsvBytes(const Recording &rec)
{
    QByteArray out;
    // This flush never fails or clears, so the whole file stays in out.
    writeCsv(rec, out, [](QByteArray &) { return true; });
    return out;
}

// ================================================================== writing

bool RecordingCsvWriter::put(const QByteArray &line)
{
    // A missing or unwritable device fails with its error string, or a fixed text when that is
    // empty.
    if (!out_ || !out_->isWritable()) {
        error_ = out_ ? out_->errorString() : QString();
        if (error_.isEmpty())
            error_ = QStringLiteral("device not open for writing");
        return false;
    }
    // errno is cleared first so a value left by earlier calls is not reported as this write's
    // reason.
    errno = 0;
    if (out_->write(line) != line.size()) {
        const int err = errno;
        auto *f = qobject_cast<QFileDevice *>(out_);
        error_ = f ? failureReason(*f, err) : out_->errorString();
        return false;
    }
    // Hand the row to the operating system now: a run that stops or loses
    // the link keeps every row written so far.
    if (auto *f = qobject_cast<QFileDevice *>(out_)) {
        errno = 0;
        if (!f->flush()) {
            error_ = failureReason(*f, errno);
            return false;
        }
    }
    return true;
}

bool RecordingCsvWriter::writeHeader(const QList<int> &codes, const Provenance &provenance)
{
    // The provenance comments and the header go out in one write.
    return put(provenanceCommentLines(provenance) + recordingHeaderLine(codes));
}

bool RecordingCsvWriter::writeRow(double seconds, const QStringList &texts)
{
    return put(recordingRowLine(seconds, texts));
}

bool RecordingCsvWriter::writeEvent(const RecordingEvent &e)
{
    return put(recordingEventLine(e));
}

bool saveRecordingCsv(const Recording &rec, const QString &path, QString *reason)
{
    // QSaveFile writes to a temporary file and replaces the target only on commit.
    QSaveFile f(path);
    // Never fall back to writing the target in place: a failure would
    // leave half a file under the user's name.
    f.setDirectWriteFallback(false);
    if (!f.open(QIODevice::WriteOnly)) {
        if (reason)
            *reason = f.errorString();
        return false;
    }
    QByteArray out;
    // Reserving more than one chunk lets a chunk plus the row that crosses it fit without growing
    // the buffer.
    out.reserve(1 << 21);
    int err = 0;
    auto put = [&f, &err](const QByteArray &chunk) {
        errno = 0;
        if (f.write(chunk) == chunk.size())
            return true;
        err = errno;
        return false;
    };
    bool ok = writeCsv(rec, out, put);
    // Whatever is left after the last full chunk is written here.
    if (ok && !out.isEmpty())
        ok = put(out);
    if (!ok) {
        if (reason)
            *reason = failureReason(f, err);
        // Cancelling discards the temporary file, and the existing target stays as it was.
        f.cancelWriting();
        return false;
    }
    errno = 0;
    // A failed commit, for example a rename that fails, leaves the target unchanged; the reason is
    // taken from errno.
    if (!f.commit()) {
        if (reason)
            *reason = failureReason(f, errno);
        return false;
    }
    return true;
}

QString recordingSaveFailure(const QString &path, const QString &reason, Lang lang)
{
    // The path and reason fill the translated message's two placeholders in order.
    return TextsIn(lang).translate("RecordingCsv", "Cannot write file %1: %2").arg(path, reason);
}

} // namespace kalverin
