// Reading a recording: a hand-written scanner over the raw bytes, since a
// million-row file has to open in well under two seconds.
#include "RecordingCsv.h"
#include "Translations.h"

#include <ParamSelection.h>

#include <QFile>
#include <QStringDecoder>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

namespace kalverin {

namespace {

constexpr qint64 kMaxFileBytes = qint64(1) << 30;
// What a note quotes of a bad cell or header text.
constexpr int kQuoteChars = 40;
constexpr qsizetype kMaxHeaderBytes = 64 * 1024;
// Comment lines kept as provenance; a file of comments is no more.
constexpr qsizetype kMaxProvenanceLines = 64;
// Ten million sweeps are weeks of driving; beyond that the strips' points
// alone would take gigabytes.
constexpr qsizetype kMaxRows = 10'000'000;
// Storage is sized up front for at most this many rows; more grow as rows
// prove good, so a file of junk lines costs no memory.
constexpr qsizetype kMaxReserveRows = 2'000'000;
// Comment lines kept among the rows; more than a day's pauses and reads.
constexpr qsizetype kMaxEvents = 100'000;

struct Field {
    const char *b;
    const char *e;
    bool quoted;
    bool broken;   // an opening quote without its closing one
};

bool isBlank(char c) { return c == ' ' || c == '\t'; }

// Splits one line (without its line break) at `sep`; a field in double
// quotes may hold the separator ("" stands for a quote).  Keeps at most
// `maxFields` fields and returns how many the line has (the rest counted
// by separators only): a line of junk costs no memory.
qsizetype splitLine(const char *b, const char *e, char sep, std::vector<Field> &out,
                    std::size_t maxFields)
{
    out.clear();
    const char *p = b;
    for (;;) {
        if (out.size() == maxFields)
            return qsizetype(out.size()) + std::count(p, e, sep) + 1;
        const char *fb = p;
        while (fb < e && isBlank(*fb))
            ++fb;
        if (fb < e && *fb == '"') {
            const char *q = fb + 1;
            for (;;) {
                q = static_cast<const char *>(std::memchr(q, '"', std::size_t(e - q)));
                if (!q) {
                    q = e;
                    break;
                }
                if (q + 1 < e && q[1] == '"') {
                    q += 2;
                    continue;
                }
                break;
            }
            const bool broken = q == e;
            const char *after = q < e ? q + 1 : e;
            const char *next = static_cast<const char *>(std::memchr(after, sep, std::size_t(e - after)));
            out.push_back({fb + 1, q, true, broken});
            if (!next)
                return qsizetype(out.size());
            p = next + 1;
        } else {
            const char *next = static_cast<const char *>(std::memchr(p, sep, std::size_t(e - p)));
            if (!next) {
                out.push_back({p, e, false, false});
                return qsizetype(out.size());
            }
            out.push_back({p, next, false, false});
            p = next + 1;
        }
    }
}

// A header or quoted text for a note: decoded, "" unescaped, control
// characters shown as '?', cut to a readable length.
QString quoteText(const Field &f)
{
    QByteArray raw(f.b, f.e - f.b);
    if (f.quoted)
        raw.replace("\"\"", "\"");
    QString s = QString::fromUtf8(raw).trimmed();
    for (QChar &c : s)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            c = QLatin1Char('?');
    if (s.size() > kQuoteChars)
        s = s.left(kQuoteChars) + QChar(0x2026);
    return s;
}

bool looksBinary(const char *b, const char *e)
{
    return std::memchr(b, '\0', std::size_t(e - b)) != nullptr;
}

bool isTextHeader(const char *b, const char *e)
{
    for (const char *p = b; p < e; ++p) {
        const unsigned char c = static_cast<unsigned char>(*p);
        if (c < 0x20 && c != '\t' && c != '\r')
            return false;
    }
    QStringDecoder dec(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString s = dec.decode(QByteArrayView(b, e - b));
    return !dec.hasError() && !s.isEmpty();
}

int codeForCaption(const QString &name)
{
    const auto &table = paramTable(Lang::English);
    for (int code = 0; code < kParamCount; ++code)
        if (table[std::size_t(code)].Caption == name)
            return code;
    // Both languages show the same captions; a spreadsheet may have
    // changed their case.
    for (int code = 0; code < kParamCount; ++code)
        if (table[std::size_t(code)].Caption.compare(name, Qt::CaseInsensitive) == 0)
            return code;
    return -1;
}

// A cell handed to the number parser: quotes dropped, and with ';' as the
// separator a decimal comma read as a point (a spreadsheet saved it so).
struct CellText {
    const char *b;
    const char *e;
};
CellText cellText(const Field &f, bool decimalComma, char *buf, std::size_t bufSize)
{
    if (!decimalComma)
        return {f.b, f.e};
    const std::size_t n = std::size_t(f.e - f.b);
    if (n > bufSize || !std::memchr(f.b, ',', n))
        return {f.b, f.e};
    std::memcpy(buf, f.b, n);
    for (std::size_t i = 0; i < n; ++i)
        if (buf[i] == ',')
            buf[i] = '.';
    return {buf, buf + n};
}

bool parseTime(const char *b, const char *e, qint64 *ms)
{
    Recording::Cell c;
    // Times are plain numbers like any value of a numeric column.
    if (!Recording::parseCell(0, b, e, &c) || c.style == Recording::kEmpty)
        return false;
    if (!std::isfinite(c.value) || std::fabs(c.value) > 1e9)
        return false;
    *ms = std::llround(c.value * 1000.0);
    return true;
}

RecordingLoad fail(RecordingIssue::Kind kind, QString detail = QString())
{
    RecordingLoad r;
    r.error.kind = kind;
    r.error.detail = std::move(detail);
    return r;
}

} // namespace

namespace {
RecordingLoad parse(QByteArrayView data);
} // namespace

RecordingLoad parseRecordingCsv(QByteArrayView data)
{
    try {
        return parse(data);
    } catch (const std::bad_alloc &) {
        // A file that needs more memory than there is cannot be shown.
        return fail(RecordingIssue::TooLarge, QString::number(data.size()));
    }
}

namespace {

RecordingLoad parse(QByteArrayView data)
{
    const char *p = data.data();
    const char *end = p + data.size();
    if (data.size() > kMaxFileBytes)
        return fail(RecordingIssue::TooLarge, QString::number(data.size()));
    if (data.size() >= 3 && std::memcmp(p, "\xEF\xBB\xBF", 3) == 0)
        p += 3;

    // The header: the first line that is neither blank nor a comment.
    qint64 lineNo = 0;
    QList<QPair<QString, QString>> provenance;
    const char *hb = nullptr, *he = nullptr;
    while (p < end) {
        const char *nl = static_cast<const char *>(std::memchr(p, '\n', std::size_t(end - p)));
        const char *le = nl ? nl : end;
        ++lineNo;
        const char *b = p, *e = le;
        p = nl ? nl + 1 : end;
        if (e > b && e[-1] == '\r')
            --e;
        const char *t = b;
        while (t < e && (isBlank(*t) || *t == '\r'))
            ++t;
        // Comment lines before the header say where the data came from.
        if (t < e && *t == '#') {
            QPair<QString, QString> field;
            if (provenance.size() < kMaxProvenanceLines
                && parseProvenanceLine(QByteArrayView(t, e - t), &field))
                provenance.append(field);
            continue;
        }
        if (t < e) {
            hb = b;
            he = e;
            break;
        }
        // A run of blank lines with binary bytes in it is not text either.
        if (looksBinary(b, le))
            return fail(RecordingIssue::Binary);
    }
    if (!hb)
        return fail(RecordingIssue::Empty);
    // Text files hold no NUL bytes near their start; a header of control
    // characters or broken UTF-8 is no text either.
    const char *probeEnd = data.data() + std::min<qsizetype>(data.size(), 4096);
    if (looksBinary(data.data(), probeEnd) || !isTextHeader(hb, he))
        return fail(RecordingIssue::Binary);

    RecordingLoad res;
    res.recording.setProvenance(Provenance::fromFields(provenance));
    // A spreadsheet in a decimal-comma locale saves with ';'.
    char sep = ',';
    if (!std::memchr(hb, ',', std::size_t(he - hb)) && std::memchr(hb, ';', std::size_t(he - hb)))
        sep = ';';
    const bool decimalComma = sep == ';';

    // A header is a short line; anything longer is not one.
    if (he - hb > kMaxHeaderBytes)
        return fail(RecordingIssue::NoHeader);
    std::vector<Field> fields;
    splitLine(hb, he, sep, fields, std::size_t(kMaxHeaderBytes));
    // Empty fields after the last caption (trailing separators) are no
    // columns; rows may have them or not.
    qsizetype headerCount = qsizetype(fields.size());
    while (headerCount > 1 && fields[std::size_t(headerCount - 1)].b == fields[std::size_t(headerCount - 1)].e)
        --headerCount;
    fields.resize(std::size_t(headerCount));
    int timeField = -1;
    // Field index -> column of the recording, or -1.
    std::vector<int> fieldColumn(fields.size(), -1);
    QList<int> codes;
    int listedColumns = 0;
    qint64 moreColumns = 0;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const QString name = quoteText(fields[i]);
        if (timeField < 0 && name.compare(QLatin1String("time_s"), Qt::CaseInsensitive) == 0) {
            timeField = int(i);
            continue;
        }
        const int code = codeForCaption(name);
        RecordingIssue note;
        note.detail = name;
        if (code < 0) {
            note.kind = RecordingIssue::UnknownColumn;
        } else if (codes.contains(code)) {
            note.kind = RecordingIssue::DuplicateColumn;
        } else if (codes.size() >= kParamCount) {
            note.kind = RecordingIssue::TooManyColumns;
        } else {
            fieldColumn[i] = int(codes.size());
            codes.append(code);
            continue;
        }
        if (listedColumns >= RecordingLoad::kMaxListedRows) {
            ++moreColumns;
            continue;
        }
        ++listedColumns;
        res.notes.append(note);
    }
    if (moreColumns > 0) {
        RecordingIssue more;
        more.kind = RecordingIssue::MoreColumns;
        more.count = moreColumns;
        res.notes.append(more);
    }
    if (timeField < 0) {
        RecordingLoad r = fail(RecordingIssue::NoHeader);
        return r;
    }
    if (codes.isEmpty()) {
        RecordingLoad r = fail(RecordingIssue::NoKnownColumns);
        r.notes = res.notes;
        return r;
    }

    Recording &rec = res.recording;
    rec.setColumns(codes);
    {
        // One pass of memchr to size the columns once: lines long enough
        // to hold a row.
        qsizetype lines = 0;
        for (const char *q = p; q < end;) {
            const char *nl = static_cast<const char *>(std::memchr(q, '\n', std::size_t(end - q)));
            const char *le = nl ? nl : end;
            if (le - q >= headerCount)
                ++lines;
            if (!nl)
                break;
            q = nl + 1;
        }
        rec.reserve(std::min(lines, kMaxReserveRows));
    }

    const int cols = int(codes.size());
    // A check's line among the rows is one of the session's checks, as a
    // check line before the header is in older files.
    QStringList checks = rec.provenance().checks;
    std::array<Recording::Cell, kParamCount> cells;
    char buf[128];
    int listed = 0;
    auto note = [&](RecordingIssue issue) {
        ++res.skippedRows;
        if (listed < RecordingLoad::kMaxListedRows) {
            ++listed;
            res.notes.append(std::move(issue));
        }
    };

    while (p < end) {
        const char *nl = static_cast<const char *>(std::memchr(p, '\n', std::size_t(end - p)));
        const char *b = p, *e = nl ? nl : end;
        p = nl ? nl + 1 : end;
        ++lineNo;
        if (e > b && e[-1] == '\r')
            --e;
        const char *t = b;
        while (t < e && isBlank(*t))
            ++t;
        if (t == e)
            continue;
        if (*t == '#') {
            // What happened between the sweeps (a pause, a fault read, a
            // check): kept where it stands.  Other comments are skipped.
            RecordingEvent ev;
            if (!looksBinary(b, e) && rec.events().size() < kMaxEvents
                && parseRecordingEventLine(QByteArrayView(t, e - t), &ev)) {
                if (ev.kind == RecordingEvent::Kind::Check && !ev.text.isEmpty())
                    checks.append(ev.text);
                rec.appendEvent(std::move(ev));
            }
            continue;
        }
        if (looksBinary(b, e)) {
            RecordingIssue i;
            i.kind = RecordingIssue::BinaryRow;
            i.line = lineNo;
            note(i);
            continue;
        }
        // A few extra fields are kept to see whether they are empty.
        qsizetype n = splitLine(b, e, sep, fields, std::size_t(headerCount) + 8);
        // Extra empty fields at the end (trailing separators) are harmless.
        if (n > qsizetype(fields.size()) && !fields.empty()
            && std::all_of(fields.back().e, e, [sep](char c) { return c == sep || isBlank(c); }))
            n = qsizetype(fields.size());
        while (n > headerCount && n <= qsizetype(fields.size())
               && std::all_of(fields[std::size_t(n - 1)].b, fields[std::size_t(n - 1)].e, isBlank))
            --n;
        if (n != headerCount) {
            RecordingIssue i;
            i.kind = RecordingIssue::BadFieldCount;
            i.line = lineNo;
            i.count = n;
            i.expected = headerCount;
            note(i);
            continue;
        }
        qint64 ms = 0;
        {
            const Field &f = fields[std::size_t(timeField)];
            const CellText c = cellText(f, decimalComma, buf, sizeof buf);
            if (f.broken || !parseTime(c.b, c.e, &ms)) {
                RecordingIssue i;
                i.kind = RecordingIssue::BadTime;
                i.line = lineNo;
                i.detail = quoteText(f);
                note(i);
                continue;
            }
        }
        bool good = true;
        for (std::size_t i = 0; i < fieldColumn.size(); ++i) {
            const int col = fieldColumn[i];
            if (col < 0)
                continue;
            const Field &f = fields[i];
            const CellText c = cellText(f, decimalComma, buf, sizeof buf);
            if (f.broken || !Recording::parseCell(codes[col], c.b, c.e, &cells[std::size_t(col)])) {
                RecordingIssue is;
                is.kind = RecordingIssue::BadValue;
                is.line = lineNo;
                is.detail = quoteText(f);
                is.column = rec.caption(col);
                note(is);
                good = false;
                break;
            }
        }
        if (!good)
            continue;
        if (rec.rowCount() >= kMaxRows)
            return fail(RecordingIssue::TooLarge, QString::number(data.size()));
        rec.appendParsedRow(ms, cells.data());
        Q_UNUSED(cols);
    }

    if (res.skippedRows > listed) {
        RecordingIssue i;
        i.kind = RecordingIssue::MoreRows;
        i.count = res.skippedRows - listed;
        res.notes.append(i);
    }
    if (rec.isEmpty()) {
        res.error.kind = RecordingIssue::NoRows;
        res.recording = Recording();
        return res;
    }
    if (checks != rec.provenance().checks) {
        Provenance pv = rec.provenance();
        pv.checks = checks;
        rec.setProvenance(pv);
    }
    rec.squeeze();
    res.ok = true;
    return res;
}

} // namespace

RecordingLoad loadRecordingCsv(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return fail(RecordingIssue::OpenFailed, f.errorString());
    // Read in chunks with a ceiling: a device or a pipe may never end.
    QByteArray data;
    if (!f.isSequential()) {
        if (f.size() > kMaxFileBytes)
            return fail(RecordingIssue::TooLarge, QString::number(f.size()));
        data.reserve(qsizetype(f.size()));
    }
    constexpr qint64 kChunk = 4 << 20;
    for (;;) {
        const qsizetype old = data.size();
        data.resize(old + kChunk);
        const qint64 got = f.read(data.data() + old, kChunk);
        if (got < 0) {
            const QString reason = f.errorString();
            return fail(RecordingIssue::OpenFailed, reason);
        }
        data.resize(old + qsizetype(got));
        if (got == 0)
            break;
        // Binary data shows in the first chunk; do not read a gigabyte of it.
        if (old == 0 && looksBinary(data.constData(), data.constData() + std::min<qsizetype>(data.size(), 4096)))
            return fail(RecordingIssue::Binary);
        if (data.size() > kMaxFileBytes)
            return fail(RecordingIssue::TooLarge, QString::number(data.size()));
    }
    return parseRecordingCsv(data);
}

// ================================================================= messages

QString RecordingIssue::message(Lang lang, const QString &fileName) const
{
    const TextsIn in(lang);
    const QString file = fileName.isEmpty() ? in.translate("RecordingCsv", "The file")
                                            : in.translate("RecordingCsv", "The file ")
            + fileName;
    switch (kind) {
    case OpenFailed:
        return in.translate("RecordingCsv", "Cannot open file %1: %2").arg(fileName, detail);
    case Empty:
        return in.translate("RecordingCsv", "%1 is empty: it holds no recording.").arg(file);
    case Binary:
        return in.translate("RecordingCsv", "%1 is not a recording: it is not a CSV text file.").arg(file);
    case NoHeader:
        return in.translate("RecordingCsv", "%1 is not a recording: its first line must hold time_s and the " "parameters' captions.").arg(file);
    case NoKnownColumns:
        return in.translate("RecordingCsv", "%1 holds no known parameter.").arg(file);
    case NoRows:
        return in.translate("RecordingCsv", "%1 holds no recorded sweep.").arg(file);
    case TooLarge:
        return in.translate("RecordingCsv", "%1 is too large to open (%2 bytes).").arg(file, detail);
    case UnknownColumn:
        return in.translate("RecordingCsv", "Column \"%1\" is not a known parameter and was skipped.").arg(detail);
    case DuplicateColumn:
        return in.translate("RecordingCsv", "Column \"%1\" appears again and was skipped.").arg(detail);
    case TooManyColumns:
        return in.translate("RecordingCsv", "Column \"%1\" was skipped: at most seven parameters are shown.").arg(detail);
    case BadFieldCount:
        return in.translate("RecordingCsv", "Line %1: %2 fields instead of %3; the row was skipped.").arg(line).arg(count).arg(expected);
    case BadTime:
        return in.translate("RecordingCsv", "Line %1: the time \"%2\" is not a number of seconds; the row was skipped.").arg(line).arg(detail);
    case BadValue:
        return in.translate("RecordingCsv", "Line %1: the value \"%2\" in column \"%3\" is not a number; the row " "was skipped.").arg(line).arg(detail, column);
    case BinaryRow:
        return in.translate("RecordingCsv", "Line %1 holds binary data; the row was skipped.").arg(line);
    case MoreColumns:
        return in.translate("RecordingCsv", "%1 more unknown columns were skipped.").arg(count);
    case MoreRows:
        return in.translate("RecordingCsv", "%1 more malformed rows were skipped.").arg(count);
    }
    return {};
}

QString RecordingLoad::errorText(Lang lang, const QString &fileName) const
{
    if (ok)
        return {};
    QString s = error.message(lang, fileName);
    const QString n = notesText(lang);
    if (!n.isEmpty())
        s += QLatin1Char('\n') + n;
    return s;
}

QString RecordingLoad::notesText(Lang lang) const
{
    QStringList lines;
    for (const RecordingIssue &i : notes)
        lines.append(i.message(lang));
    return lines.join(QLatin1Char('\n'));
}

} // namespace kalverin
