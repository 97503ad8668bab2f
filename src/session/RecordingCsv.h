// Live-data recordings as CSV: one format for the command-line tester's
// `live --csv` and the window's "Save recording..." / "Open recording...".
//
//   time_s,ES (rpm),INJP (ms)
//   0.000,2400,3.20
//   0.412,2440,3.25
//
// Comment lines ("# key: value") before the header say where the data came
// from (see Provenance); files without them read as before.  The header is
// `time_s` followed by each parameter's strip caption; every
// further line is one completed sweep: seconds with three decimals, then
// each value box's text with a '.' decimal separator (empty when the sweep
// did not cover that parameter).
//
// A window's connection is one file: a column for every parameter its ECU
// type delivers (connectionColumns), the time counted from the connection's
// start across every change of the parameters, and what happened between
// the sweeps as comment lines where it happened (RecordingEvent):
//
//   # pause: 35.120 display stopped, no sweeps recorded until resume
//   # resume: 52.800
//   # faults: 60.030 2 stored: 12, 23
//   # erase: 64.500 2 asked to forget: 12, 23
//   # check: 95.210 Idle speed [AGREES]; ...
//   # end: 120.000 disconnected
#pragma once

#include <InterpretTypes.h>

#include "Provenance.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QDateTime>
#include <QList>
#include <QLocale>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <vector>

class QIODevice;

namespace kalverin {

// ------------------------------------------------------------------ events

// Something that happened on a connection between two sweeps, kept in its
// recording as a comment line.
struct RecordingEvent {
    enum class Kind {
        Pause,    // the display stopped: no sweeps until Resume (or End)
        Resume,
        Faults,   // a fault read: codes (empty: none stored)
        Erase,    // an erase was sent: codes the ECU held as last read
        Check,    // a guided check finished: text is its summary line
        End,      // the connection ended: text says how
    };
    Kind kind = Kind::Pause;
    qint64 timeMs = 0;   // since the connection's start, the rows' clock
    QList<int> codes;
    QString text;
    QDateTime at;        // UTC; not in the file (started + timeMs there)
    qsizetype row = 0;   // in a Recording: the row it stands before

    // The file's key ("pause", "faults", ...).
    static const char *key(Kind k);
    bool operator==(const RecordingEvent &o) const
    {
        return kind == o.kind && timeMs == o.timeMs && codes == o.codes && text == o.text && row == o.row;
    }
};

// "# pause: 35.120 display stopped, ...\n".
QByteArray recordingEventLine(const RecordingEvent &e);
// Reads one such line (without its line end); false for any other line.
bool parseRecordingEventLine(QByteArrayView line, RecordingEvent *e);

// The parameter codes an ECU type delivers (0 ML4.1: 0..10, 1 M1.5:
// 0..12; any other: 0..12): a connection's columns.
QList<int> connectionColumns(int ecuType);
// The texts of a sweep over `codes`, placed in `columns` (empty where the
// sweep has no value); codes not among the columns are left out.
QStringList textsForColumns(const QList<int> &columns, const QList<int> &codes, const QStringList &texts);

// ------------------------------------------------------------------ model

// A recording held compactly: per row a time in milliseconds, per cell a
// double and one style byte that rebuilds the cell's text (about 10 bytes
// a cell for seven columns).  Columns are parameter codes in file order.
class Recording {
public:
    Recording() = default;

    // Sets the columns (parameter codes 0..12, no repeats) and drops every
    // row and event.  Returns false and changes nothing otherwise.
    bool setColumns(const QList<int> &codes);
    // Where the rows came from; written as comment lines before the header.
    void setProvenance(const Provenance &p) { provenance_ = p; }
    const Provenance &provenance() const { return provenance_; }
    QList<int> columns() const { return codes_; }
    int columnCount() const { return int(codes_.size()); }
    int code(int column) const { return codes_.at(column); }
    // The strip caption of a column ("ES (rpm)").
    QString caption(int column) const;

    // Appends a sweep: time in seconds (kept to the millisecond, as the file
    // keeps it) and one text per column in the file's form ('.' separator,
    // empty for a value the sweep did not cover; missing trailing texts are
    // empty too).  A text that is not a value of its column is stored as
    // empty and the call returns false; the row is appended either way.
    bool appendRow(double seconds, const QStringList &texts);
    // An event after the rows so far (its row is set to rowCount()).
    void appendEvent(RecordingEvent e);
    const QList<RecordingEvent> &events() const { return events_; }
    // The columns that hold at least one value, in file order.
    QList<int> columnsWithValues() const;
    // The first row of the unbroken run of sweeps that holds lastRow: the
    // row after the last pause before it (0 when none).
    qsizetype runStart(qsizetype lastRow) const;
    void reserve(qsizetype rows);
    void clear();

    qsizetype rowCount() const { return qsizetype(timesMs_.size()); }
    bool isEmpty() const { return timesMs_.empty(); }
    qint64 timeMs(qsizetype row) const { return timesMs_[std::size_t(row)]; }
    double timeSeconds(qsizetype row) const { return double(timeMs(row)) / 1000.0; }

    bool hasValue(qsizetype row, int column) const;
    // The value for the strip (NaN when the cell is empty).
    double value(qsizetype row, int column) const;
    // The cell's text as the file holds it ('.' separator; "" when empty).
    QString text(qsizetype row, int column) const;
    // The same text into buf (64 bytes at least); returns its length.
    int cellChars(qsizetype row, int column, char *buf) const;
    // The same text in a locale's form (its decimal separator), for a
    // value box.
    QString displayText(qsizetype row, int column, const QLocale &locale) const;
    // A column's values, row by row (NaN where empty): ready to be copied
    // into a strip's series.
    const std::vector<double> &columnValues(int column) const
    {
        return values_[std::size_t(column)];
    }

    // Bytes held by the rows (capacity included).
    qint64 memoryBytes() const;
    void squeeze();

    // Same columns, same times, and in every cell the same emptiness, the
    // same value and the same text.
    bool operator==(const Recording &o) const;
    bool operator!=(const Recording &o) const { return !(*this == o); }

    // ---- building blocks shared with the reader
    // Parses one cell of a column of `code`: a decimal number (or, for the
    // throttle switch, one of its position words).  An empty cell is
    // valid and empty.  Returns false for anything else.
    struct Cell {
        double value;
        std::uint8_t style;
    };
    static bool parseCell(int code, const char *begin, const char *end, Cell *out);
    static constexpr std::uint8_t kEmpty = 0xFF;
    // Appends a row of already parsed cells (one per column).
    void appendParsedRow(qint64 timeMs, const Cell *cells);

private:
    QList<int> codes_;
    Provenance provenance_;
    std::vector<qint64> timesMs_;
    std::vector<std::vector<double>> values_;
    std::vector<std::vector<std::uint8_t>> styles_;
    QList<RecordingEvent> events_;
};

// ------------------------------------------------------------------ format

// The header line "time_s,<caption>,...\n" for parameter codes.
QByteArray recordingHeaderLine(const QList<int> &codes);
// One row: "<seconds, 3 decimals>,<text>,...\n".  Texts in the file's form.
QByteArray recordingRowLine(double seconds, const QStringList &texts);
// A value box's text in the file's form: the locale's decimal separator
// becomes '.', and its group separator is dropped.
QString recordingValueText(const QString &shown, const QLocale &locale);
// The whole recording as CSV bytes.
QByteArray recordingCsvBytes(const Recording &rec);

// ------------------------------------------------------------------ live rows

// Turns the interpreter's published sweeps into the file's rows: one row
// per completed sweep, one text per strip in strip order, in the file's
// form.  An M1.5 sweep arrives in two parts (only the second advances the
// sample number); when the second part never comes, the next first part
// closes the row without it.
class SweepRows {
public:
    // A new run: the strips in use, the selection's generation (sweeps of
    // another one are ignored, as the window ignores them) and the locale
    // the value texts were made in.
    void start(int stripCount, quint64 generation, const QLocale &locale);
    // The row this sweep completes, if any.
    std::optional<QStringList> add(const Sweep &sweep);

private:
    int strips_ = 0;
    quint64 generation_ = 0;
    QLocale locale_ = QLocale::c();
    QStringList pending_;
    bool hasPending_ = false;
};

// ------------------------------------------------------------------ writing

// Streams a live run: header first, then one row per completed sweep, each
// pushed to the operating system at once so a stopped or lost run keeps
// every sweep written so far.  The device is not owned.
class RecordingCsvWriter {
public:
    explicit RecordingCsvWriter(QIODevice *out) : out_(out) {}
    // The provenance's comment lines (when given), then the header.
    bool writeHeader(const QList<int> &codes, const Provenance &provenance = Provenance());
    // Texts in the file's form (see recordingValueText).
    bool writeRow(double seconds, const QStringList &texts);
    // An event's comment line.
    bool writeEvent(const RecordingEvent &e);
    // The device's reason for the last failure.
    QString errorString() const { return error_; }

private:
    bool put(const QByteArray &line);
    QIODevice *out_;
    QString error_;
};

// Saves a whole recording: written to a temporary file in the target's
// folder and renamed over the target, so an existing file survives any
// failure.  On failure returns false with the operating system's reason.
bool saveRecordingCsv(const Recording &rec, const QString &path, QString *reason);
// "Cannot write file <path>: <reason>" in the language.
QString recordingSaveFailure(const QString &path, const QString &reason, Lang lang);

// ------------------------------------------------------------------ reading

// Something the reader has to say: a fatal problem (nothing opened) or a
// note (a skipped column or row; the rest opened).
struct RecordingIssue {
    enum Kind {
        // fatal
        OpenFailed,     // detail: the OS reason
        Empty,
        Binary,
        NoHeader,
        NoKnownColumns,
        NoRows,
        TooLarge,
        // notes
        UnknownColumn,  // detail: the header text
        DuplicateColumn,
        TooManyColumns,
        BadFieldCount,  // line; count found, count expected
        BadTime,        // line; detail: the text
        BadValue,       // line; detail: the text, column: the caption
        BinaryRow,      // line
        MoreColumns,    // count: further skipped columns not listed
        MoreRows,       // count: further malformed rows not listed
    };
    Kind kind = Empty;
    qint64 line = 0;
    qint64 count = 0;
    qint64 expected = 0;
    QString detail;
    QString column;

    bool isFatal() const { return kind <= TooLarge; }
    // The text in a language; `fileName` names the file in fatal texts.
    QString message(Lang lang, const QString &fileName = QString()) const;
};

struct RecordingLoad {
    bool ok = false;
    Recording recording;
    // When !ok: what stopped it.
    RecordingIssue error;
    // Skipped columns and rows; at most kMaxListedRows of each listed, then
    // one MoreColumns or MoreRows note.
    QList<RecordingIssue> notes;
    qint64 skippedRows = 0;

    static constexpr int kMaxListedRows = 20;

    // Error or notes, one per line, in a language.
    QString errorText(Lang lang, const QString &fileName = QString()) const;
    QString notesText(Lang lang) const;
};

// Reads a recording from bytes (a whole file's contents).
RecordingLoad parseRecordingCsv(QByteArrayView data);
// Reads a recording file (at most 1 GiB, at most ten million rows).
RecordingLoad loadRecordingCsv(const QString &path);

} // namespace kalverin
