// Recordings in the window: every completed sweep of a live session is kept
// beside the strips and written as it comes into the recordings folder
// (SessionKeeper: the command-line tester's CSV, nothing to click);
// "Save recording..." writes a copy where the user chooses, and a CSV file
// can be opened into the strips for review without any connection ("Open
// recording...", which starts in the recordings folder, or the program's
// argument).
#pragma once

#include "RecordingCsv.h"
#include "SessionKeeper.h"

#include <QList>
#include <QObject>
#include <QString>

#include <functional>

class QLabel;
class QPushButton;
class QSettings;

namespace kalverin {

class TFormMain;

class RecordingReview : public QObject {
    Q_OBJECT
public:
    // Adds its buttons to the parameters tab's bottom bar (btSaveRec,
    // btOpenRec) and its label to the top bar (lRecording).
    explicit RecordingReview(TFormMain &window);

    // ---- the window's hooks
    // A connect is about to start: the kept session begins (the settings
    // say whether and within which limits).
    void connectStarting();
    // A connection is established: a new live recording begins.
    void sessionStarted();
    // A sweep the strips have just taken.
    void sweep(const Sweep &sweep);
    // Something the session says happened between the sweeps: into the
    // recording and the kept file; a pause breaks the strips' lines.
    void recordingEvent(const RecordingEvent &event);
    // The connection ended; lost: not by the user's hand (its trace is
    // kept).  What was recorded stays.
    void sessionEnded(bool lost);
    // The connect failed: its trace is kept.
    void connectFailed();
    // The window closes: the kept file is closed.
    void windowClosing();
    // Before a connect: ends a review.  Asks first only when a live
    // recording that was not kept (keeping off, or its folder could not be
    // written) and not saved would go.  False: the user cancelled.
    bool beforeConnect();
    // The interface language changed.
    void retranslate();

    // ---- files
    // Writes the recording shown; a failure is shown with its reason.
    bool saveTo(const QString &path);
    // Opens a file into the strips for review; errors and notes are shown.
    bool openFile(const QString &path);
    // The program's arguments: a file among them is opened.
    bool openFromArguments(const QStringList &arguments);

    // Asks for a file name (save: true for Save); tests replace it.
    using FileChooser = std::function<QString(bool save, const QString &suggested)>;
    void setFileChooser(FileChooser c) { chooser_ = std::move(c); }

    // ---- state
    const Recording &recording() const { return rec_; }
    bool reviewing() const { return !file_.isEmpty(); }
    QString shownFile() const { return file_; }
    // Where the shown or recorded data came from: the file's own lines for
    // a review, the session's for a live recording.
    Provenance recordingProvenance() const;
    // Sweeps per second over the last `rows` sweeps held, within the run
    // the strips show (since the last pause or change of the parameters;
    // 0 with fewer than two, or no time between them).
    double sweepRate(int rows) const;
    // The shown recording came from a live session, was not kept in the
    // recordings folder and has not been saved.
    bool unsavedLive() const { return live_ && !saved_ && !keptAll_ && !rec_.isEmpty(); }
    // Every row of the shown live recording is in the recordings folder.
    bool keptAll() const { return live_ && keptAll_; }
    const SessionKeeper &keeper() const { return keeper_; }
    // The keeper's settings as stored (read at each connect).
    static bool keepSetting(QSettings &s);
    static KeepLimits keepLimitsSetting(QSettings &s);
    // The recording's columns a review shows, one per strip: all of a file
    // of at most seven, else those holding values (the first seven; the
    // captions of the rest into left).
    static QList<int> reviewColumns(const Recording &rec, QStringList *left = nullptr);
    // Notes of the last open, in the interface language ("" when none).
    QString lastNotes() const { return notes_; }
    QString lastError() const { return error_; }

    void btSaveRecClick();
    void btOpenRecClick();

private:
    Lang language() const;
    void showBox(const char *objectName, const QString &text, bool warning);
    void fillStrips();
    void endReview();
    void updateControls();
    void endLive(const QString &how);

    TFormMain &w_;
    QPushButton *btSaveRec = nullptr;
    QPushButton *btOpenRec = nullptr;
    QLabel *lRecording = nullptr;
    FileChooser chooser_;
    SessionKeeper keeper_;
    bool keptAll_ = false;   // every row of rec_ went into the kept file
    bool keepFailShown_ = false;

    Recording rec_;
    SweepRows rows_;
    quint64 generation_ = 0;
    bool active_ = false; // a live session is recording
    bool live_ = false;   // rec_ came from a live session
    bool saved_ = true;
    QString file_;        // the file under review
    QList<int> codesBefore_; // the user's parameters, back after a review
    qsizetype runStart_ = 0; // first row of the live strips' run
    QList<int> shownColumns_; // review: the recording's column of each strip
    QString notes_, error_;
};

} // namespace kalverin
