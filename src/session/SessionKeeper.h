// Every window session kept as it runs, without a click: its recording is
// written row by row (each row handed to the operating system at once, so
// a killed program leaves every complete sweep) into a folder of the
// user's data, and the link trace of a session that failed to connect or
// lost its link is kept beside it.  The folder is bounded: the oldest
// sessions go when it holds more than the limits.
//
//   ~/.local/share/Kalverin/Kalverin/recordings/
//       2026-12-13_0712_ML41_0261200104.csv
//       2026-12-13_0745_M15_0261200520_VIRTUAL.csv
//       2026-12-13_0745_M15_0261200520_VIRTUAL.trace
//
// The rows are the command-line tester's CSV, written by the same writer
// (RecordingCsvWriter), provenance lines included.  One connection is one
// file: a column for every parameter the ECU type delivers, so a change of
// the parameters, a check or a pause goes on in the same file, and what
// happened between the sweeps is written as comment lines where it
// happened (RecordingEvent).
#pragma once

#include "LinkTrace.h"
#include "Provenance.h"
#include "RecordingCsv.h"

#include <QDateTime>
#include <QFile>
#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>

namespace kalverin {

struct KeepLimits {
    qint64 maxBytes = 500LL * 1024 * 1024;
    int maxSessions = 1000;
    friend bool operator==(const KeepLimits &, const KeepLimits &) = default;
};

// The folder sessions are kept in: the application's data folder
// (QStandardPaths::AppDataLocation) + "/recordings".
QString keptSessionsFolder();

// A session's file name without its extension: local start time to the
// minute, the type that answered, the Bosch number (letters and digits
// only; left out when not known) and "_VIRTUAL" for a virtual ECU.  A
// session no ECU answered is "NOLINK".
//   2026-12-13_0712_ML41_0261200104
QString keptSessionBaseName(const Provenance &p);

// One kept session: its files (a recording, a trace, or both) by base name.
struct KeptSession {
    QString base;       // "2026-12-13_0712_ML41_0261200104" ("-2" after it for a second one that minute)
    QStringList files;  // absolute paths
    qint64 bytes = 0;
};

// The sessions the folder holds, oldest first (by the start time in the
// name, then by the number after a repeated name).  Files whose names are
// not a kept session's are no part of it and are left alone.
QList<KeptSession> listKeptSessions(const QString &folder);

// Removes the oldest sessions while the folder holds more than the limits
// (bytes or sessions); the session named keep (the one being written) is
// never removed.  Returns the base names removed.
QStringList pruneKeptSessions(const QString &folder, const KeepLimits &limits, const QString &keep = QString());

class SessionKeeper {
public:
    // The last 16 MB of a session's events are kept in its trace.
    static constexpr qint64 kTraceBytes = 16LL * 1024 * 1024;

    SessionKeeper();
    ~SessionKeeper();
    SessionKeeper(const SessionKeeper &) = delete;
    SessionKeeper &operator=(const SessionKeeper &) = delete;

    // Where and whether sessions are kept; taken at the next session.
    void setFolder(const QString &folder) { folder_ = folder; }
    QString folder() const { return folder_; }
    void setEnabled(bool on) { enabled_ = on; }
    bool enabled() const { return enabled_; }
    void setLimits(const KeepLimits &l) { limits_ = l; }
    KeepLimits limits() const { return limits_; }
    void setTraceBytes(qint64 bytes) { traceBytes_ = bytes; }

    // A connect begins: the trace's events from here on are this
    // session's.  Closes a file still open.
    void begin(const std::shared_ptr<LinkTrace> &trace);
    // One completed sweep over the parameters `codes` (texts in their
    // order), seconds from the connection's start.  The first row or event
    // creates the file (provenance lines and the header of the ECU type's
    // columns); codes the file has no column for are left out.  False when
    // the row could not be written (error() says why; further rows are not
    // tried until the next session).
    bool addRow(const Provenance &p, const QList<int> &codes, double seconds, const QStringList &texts);
    // Something that happened between the sweeps, as a comment line.
    bool addEvent(const Provenance &p, const RecordingEvent &e);
    // The session ended.  keepTrace: it failed to connect or lost its
    // link, and its trace goes beside its recording.  Then the folder is
    // brought within its limits.
    void end(const Provenance &p, bool keepTrace);

    // The recording being written (empty when none).
    QString currentFile() const { return file_ ? file_->fileName() : QString(); }
    // Every recording and trace this session wrote.
    QStringList sessionFiles() const { return written_; }
    QString lastTrace() const { return lastTrace_; }
    // Rows written to the current file.
    qint64 rowsWritten() const { return rows_; }
    // The session's rows are all kept (a file is open and no write failed).
    bool keeping() const { return file_ != nullptr && error_.isEmpty(); }
    // Why the last file or trace could not be written (empty: no failure).
    QString error() const { return error_; }

private:
    QString freeBase(const QString &wanted) const;
    bool open(const Provenance &p);
    bool ready(const Provenance &p);
    void close();

    QString folder_;
    bool enabled_ = true;
    KeepLimits limits_;
    qint64 traceBytes_ = kTraceBytes;

    std::shared_ptr<LinkTrace> trace_;
    std::uint64_t traceFrom_ = 0;
    std::unique_ptr<QFile> file_;
    std::unique_ptr<RecordingCsvWriter> writer_;
    QList<int> codes_;
    QString base_;
    qint64 rows_ = 0;
    bool failed_ = false;
    QStringList written_;
    QString lastTrace_;
    QString error_;
};

// A stretch of trace within a size: the events from index `from` on (the
// count recorded before them), newest kept when their text would be larger
// than maxBytes.  omitted receives the events of the stretch left out.
std::vector<TraceEvent> boundedTraceEvents(const LinkTrace &trace, std::uint64_t from, qint64 maxBytes,
                                           std::uint64_t *omitted = nullptr);

} // namespace kalverin
