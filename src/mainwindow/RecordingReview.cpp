/*
 * Keeps one in-memory recording (`rec_`) per connection and can swap it for a CSV file shown in
 * the seven strips without a connection. A live session runs through `connectStarting`,
 * `sessionStarted`, then `sweep` and `recordingEvent` for each row and event, and `sessionEnded`
 * or `windowClosing`. Each row also goes to `keeper_`, which writes it to the recordings folder.
 * `openFile` loads a file, `fillStrips` lays its columns into the strips, and `endReview` brings
 * back the selection that was shown before. The flags `active_`, `live_` and `saved_` decide which
 * of these steps take effect.
 */
#include "RecordingReview.h"

#include <algorithm>

#include "FileDialogs.h"
#include "PlotStrip.h"
#include "TFormMain.h"
#include "Translations.h"

#include <ParamSelection.h>

#include <qcustomplot.h>

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeView>

#include <cmath>
#include <limits>

namespace kalverin {

namespace {

// The default locale with its group separator turned off, so a value is written as "1234.5" and
// never "1,234.5", both in recorded rows and in the value boxes of a review.
QLocale valueLocale()
{
    QLocale l;
    l.setNumberOptions(QLocale::OmitGroupSeparator);
    return l;
}

// Live sweeps start at this sample number (see ParamSelection).
constexpr int kFirstSample = 51;
// Room for a recording's file name in the top bar, in pixels.
constexpr int kRecordingNameWidth = 360;

} // namespace

// The buttons and the label are added only when the window has the named frames with horizontal
// layouts; otherwise their pointers stay unset, and every use below tests them first.
RecordingReview::RecordingReview(TFormMain &window) : QObject(&window), w_(window)
{
    setObjectName(QStringLiteral("recordingReview"));
    if (auto *bar = w_.findChild<QFrame *>(QStringLiteral("mPanel2"))) {
        if (auto *l = qobject_cast<QHBoxLayout *>(bar->layout())) {
            btSaveRec = new QPushButton(bar);
            btSaveRec->setObjectName(QStringLiteral("btSaveRec"));
            btOpenRec = new QPushButton(bar);
            btOpenRec->setObjectName(QStringLiteral("btOpenRec"));
            // After the transport buttons, before the stretch.
            const int at = l->count() > 5 ? 5 : l->count();
            l->insertWidget(at, btOpenRec);
            l->insertWidget(at, btSaveRec);
            connect(btSaveRec, &QPushButton::clicked, this, &RecordingReview::btSaveRecClick);
            connect(btOpenRec, &QPushButton::clicked, this, &RecordingReview::btOpenRecClick);
        }
    }
    if (auto *top = w_.findChild<QFrame *>(QStringLiteral("Panel1"))) {
        if (auto *l = qobject_cast<QHBoxLayout *>(top->layout())) {
            lRecording = new QLabel(top);
            lRecording->setObjectName(QStringLiteral("lRecording"));
            lRecording->setStyleSheet(QStringLiteral(
                "QLabel { color: white; background-color: #2060a0; font-weight: bold; padding: 0px 4px; }"));
            lRecording->setAlignment(Qt::AlignCenter);
            lRecording->setVisible(false);
            // Beside the connection state, before the first stretch.
            int at = 0;
            // The label goes before the first spacer item, or at the end when the layout has none.
            while (at < l->count() && !l->itemAt(at)->spacerItem())
                ++at;
            l->insertWidget(at, lRecording);
        }
    }
    retranslate();
}

Lang RecordingReview::language() const { return w_.interfaceLanguage(); }

void RecordingReview::retranslate()
{
    const TextsIn in(language());
    if (btSaveRec) {
        btSaveRec->setText(in.translate("RecordingReview", "Save recording…"));
        btSaveRec->setToolTip(in.translate("RecordingReview", "Write a copy of every recorded sweep to a CSV file " "(every session is kept in the recordings folder anyway)"));
    }
    if (btOpenRec) {
        btOpenRec->setText(in.translate("RecordingReview", "Open recording…"));
        btOpenRec->setToolTip(in.translate("RecordingReview", "Show a recording from a CSV file, without a connection " "(starting in the recordings folder, newest first)"));
    }
    updateControls();
}

// Save is enabled only while the recording holds rows, and the banner is shown only while a file
// is under review.
void RecordingReview::updateControls()
{
    if (btSaveRec)
        btSaveRec->setEnabled(!rec_.isEmpty());
    if (lRecording) {
        const TextsIn in(language());
        // What it is on the first line, whole; the file's name below, its
        // middle left out when it is longer than the bar has room for (the
        // tooltip holds the whole path).
        QFont bold = lRecording->font();
        bold.setBold(true);
        // The name is measured in the bold font the label is drawn in and cut in the middle to fit
        // 360 pixels.
        const QString name = QFontMetrics(bold).elidedText(QFileInfo(file_).fileName(), Qt::ElideMiddle,
                                                           kRecordingNameWidth);
        lRecording->setText(in.translate("RecordingReview", "Recording (not live):\n%1").arg(name));
        lRecording->setToolTip(QDir::toNativeSeparators(file_));
        lRecording->setVisible(reviewing());
    }
    w_.updateEraseEnabled();
    w_.updateLinkState();
}

// Sweeps per second over at most the last `rows` rows, counted from the start of the current run
// (a run restarts after a pause or a new selection). For example, with 100 rows, rows = 10 and the
// run starting at 0, first = 90, and 9 intervals over 900 ms give 10. Fewer than two rows in the
// run give 0.
double RecordingReview::sweepRate(int rows) const
{
    const qsizetype n = rec_.rowCount();
    if (n == 0)
        return 0;
    const qsizetype run = std::max(rec_.runStart(n - 1), reviewing() ? qsizetype(0) : runStart_);
    const qsizetype first = std::max<qsizetype>(run, n - rows);
    if (n - first < 2)
        return 0;
    const qint64 spanMs = rec_.timeMs(n - 1) - rec_.timeMs(first);
    return spanMs > 0 ? double(n - 1 - first) * 1000.0 / double(spanMs) : 0;
}

// A reviewed file's provenance is whatever the file held, not the current session's.
Provenance RecordingReview::recordingProvenance() const
{
    // Older files have no provenance lines: nothing is claimed for them.
    return reviewing() ? rec_.provenance() : w_.session().provenance();
}

// ---------------------------------------------------------------------------
// Live recording.

bool RecordingReview::keepSetting(QSettings &s)
{
    return readSettingBool(s, QLatin1String(settingname::KeepSessions), true);
}

// The megabyte limit is converted to qint64 before it is multiplied, so the byte count cannot
// overflow an int.
KeepLimits RecordingReview::keepLimitsSetting(QSettings &s)
{
    KeepLimits l;
    l.maxBytes = qint64(readSettingIntInRange(s, QLatin1String(settingname::KeepLimitMB), settingrange::KeepLimitMBDefault,
                                              settingrange::KeepLimitMBMin, settingrange::KeepLimitMBMax))
        * 1024 * 1024;
    l.maxSessions = readSettingIntInRange(s, QLatin1String(settingname::KeepLimitSessions),
                                          settingrange::KeepLimitSessionsDefault, settingrange::KeepLimitSessionsMin,
                                          settingrange::KeepLimitSessionsMax);
    return l;
}

// The keep settings are read fresh at each connect, and the failure message is re-armed so it can
// show once in this session.
void RecordingReview::connectStarting()
{
    QSettings &s = w_.settings();
    keeper_.setEnabled(keepSetting(s));
    keeper_.setLimits(keepLimitsSetting(s));
    s.sync();
    keeper_.begin(w_.session().trace());
    keepFailShown_ = false;
}

// Any review is ended first, so the strips and `rec_` belong to the new session. `generation_`
// ties the row builder to the selection as it stands now.
void RecordingReview::sessionStarted()
{
    if (reviewing())
        endReview();
    rec_.clear();
    // One recording for the whole connection: every parameter the ECU
    // type delivers has its column, whatever is shown when.
    rec_.setColumns(connectionColumns(w_.session().detectedEcuType()));
    rec_.setProvenance(w_.session().provenance());
    generation_ = w_.session().selectionGeneration();
    rows_.start(int(w_.selectedParamCodes().size()), generation_, valueLocale());
    runStart_ = 0;
    active_ = true;
    live_ = true;
    saved_ = true;
    keptAll_ = true;
    updateControls();
}

// A sweep made for an earlier selection generation is dropped, as is every sweep once the live
// recording has ended.
void RecordingReview::sweep(const Sweep &sweep)
{
    if (!active_ || sweep.generation != w_.session().selectionGeneration())
        return;
    const QList<int> codes = w_.selectedParamCodes();
    if (sweep.generation != generation_) {
        // The strips were bound anew (and emptied); the recording goes on
        // in the new parameters' columns.
        generation_ = sweep.generation;
        rows_.start(int(codes.size()), generation_, valueLocale());
        // The run restarts at the current row count, so `sweepRate` does not measure across the
        // change of parameters.
        runStart_ = rec_.rowCount();
    }
    // A row is recorded only when the builder returns one for this sweep.
    const std::optional<QStringList> row = rows_.add(sweep);
    if (!row)
        return;
    // Seconds from the connection's start, across every change.
    const double seconds = double(w_.session().connectionMs()) / 1000.0;
    // The texts of the selected codes are placed into the recording's per-connection columns.
    rec_.appendRow(seconds, textsForColumns(rec_.columns(), codes, *row));
    saved_ = false;
    // The same row into the recordings folder, flushed: a session killed
    // outright keeps every complete sweep.
    const bool kept = keeper_.addRow(w_.session().provenance(), codes, seconds, *row);
    // Once any row has failed to be kept, `keptAll_` stays false for the rest of the session.
    keptAll_ = keptAll_ && kept;
    if (!kept && keeper_.enabled() && !keepFailShown_) {
        // Said once a session, without stopping anything: the recording
        // is still held for "Save recording...".
        keepFailShown_ = true;
        const QString why = keeper_.error();
        // The message is passed as a function that builds its text in the language in force when
        // it is called.
        w_.ecuPage()->setInfo([this, why] {
            return TextsIn(language())
                .translate("RecordingReview", "The session is not being kept in the recordings folder: %1")
                .arg(why);
        });
    }
    // Enables Save as soon as the first row exists, without a full `updateControls()`.
    if (btSaveRec && !btSaveRec->isEnabled())
        btSaveRec->setEnabled(true);
}

void RecordingReview::recordingEvent(const RecordingEvent &e)
{
    if (!active_)
        return;
    // Events are stored even before the first row, but they count as unsaved only when rows exist.
    rec_.appendEvent(e);
    if (!rec_.isEmpty())
        saved_ = false;
    // `addEvent` sits on the left of `&&`, so the event is written to the folder even after an
    // earlier failure.
    keptAll_ = keeper_.addEvent(w_.session().provenance(), e) && keptAll_;
    if (e.kind == RecordingEvent::Kind::Pause) {
        // Nothing is recorded until the display runs again: no line may
        // be drawn across that time.
        for (int c = 0; c < 7; ++c)
            w_.plotStrip(c)->addGap();
        // Starting a new run here keeps the paused time out of the next sweep-rate figure.
        runStart_ = rec_.rowCount();
    }
}

// Marks the end of the live recording. A second call does nothing, because `active_` is already
// false.
void RecordingReview::endLive(const QString &how)
{
    if (!active_)
        return;
    // Where the connection ended, after its last sweep.
    if (!rec_.isEmpty() || !rec_.events().isEmpty()) {
        // The End event is added only when something was recorded, so an empty session gets no
        // lone end mark.
        RecordingEvent e;
        e.kind = RecordingEvent::Kind::End;
        e.timeMs = w_.session().connectionMs();
        e.at = QDateTime::currentDateTimeUtc();
        e.text = how;
        rec_.appendEvent(e);
        keeper_.addEvent(w_.session().provenance(), e);
    }
    active_ = false;
}

void RecordingReview::sessionEnded(bool lost)
{
    // The session's identification is complete by now.
    if (live_)
        rec_.setProvenance(w_.session().provenance());
    // The provenance is stored before the End event, so a later save carries the complete
    // identification.
    endLive(lost ? QStringLiteral("link lost") : QStringLiteral("disconnected"));
    keeper_.end(w_.session().provenance(), lost);
    updateControls();
}

// A connection that never started is closed in the keeper as a lost one.
void RecordingReview::connectFailed()
{
    keeper_.end(w_.session().provenance(), true);
}

void RecordingReview::windowClosing()
{
    endLive(QStringLiteral("program closed"));
    keeper_.end(w_.session().provenance(), false);
}

// Returns false to call off the connect. This happens on Cancel, and also on Save when the save
// dialog was cancelled or the write failed, because `saved_` is then still false.
bool RecordingReview::beforeConnect()
{
    if (unsavedLive()) {
        const TextsIn in(language());
        QMessageBox box(QMessageBox::Question, QStringLiteral("Kalverin"),
                        in.translate("RecordingReview", "The recording of the last session (%1 sweeps) has not been saved. " "Save it before connecting again?").arg(rec_.rowCount()),
                        QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, &w_);
        box.setObjectName(QStringLiteral("recordingUnsavedAsk"));
        box.setDefaultButton(QMessageBox::Save);
        const int answer = box.exec();
        if (answer == QMessageBox::Cancel)
            return false;
        if (answer == QMessageBox::Save) {
            btSaveRecClick();
            if (!saved_)
                return false;
        }
    }
    if (reviewing())
        endReview();
    return true;
}

// ---------------------------------------------------------------------------
// Files.

void RecordingReview::showBox(const char *objectName, const QString &text, bool warning)
{
    // Non-modal: `open()` returns at once and the box deletes itself when closed, so the caller is
    // never blocked.
    auto *box = new QMessageBox(warning ? QMessageBox::Warning : QMessageBox::Information, QStringLiteral("Kalverin"),
                                text, QMessageBox::Ok, &w_);
    box->setObjectName(QString::fromLatin1(objectName));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}

void RecordingReview::btSaveRecClick()
{
    if (rec_.isEmpty())
        return;
    const TextsIn in(language());
    // A reviewed file is offered under its own path; a live recording gets a name stamped with the
    // date and time in the home folder.
    const QString suggested = reviewing()
        ? file_
        : QDir::home().filePath(QStringLiteral("kalverin-%1.csv")
                                    .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"))));
    QString path;
    if (chooser_) {
        // A chooser, when one is set, replaces the dialog; its first argument is true for saving.
        // An empty path means the user cancelled.
        path = chooser_(true, suggested);
    } else {
        FileDialogRequest request;
        request.title = in.translate("RecordingReview", "Save recording");
        request.start = suggested;
        request.filter = QStringLiteral("CSV (*.csv)");
        request.objectName = QStringLiteral("recordingSaveDialog");
        request.save = true;
        path = runFileDialog(&w_, request);
    }
    if (path.isEmpty())
        return;
    saveTo(path);
}

// On failure the message is kept in `error_` and shown; on success `error_` is cleared and the
// recording counts as saved.
bool RecordingReview::saveTo(const QString &path)
{
    // A live recording says where it came from; a reviewed one keeps what
    // its file said.
    if (live_)
        rec_.setProvenance(w_.session().provenance());
    QString reason;
    if (!saveRecordingCsv(rec_, path, &reason)) {
        error_ = recordingSaveFailure(path, reason, language());
        showBox("recordingSaveFailed", error_, true);
        return false;
    }
    error_.clear();
    saved_ = true;
    return true;
}

void RecordingReview::btOpenRecClick()
{
    const TextsIn in(language());
    // The kept sessions first: that is where every session is.
    const QString folder = keeper_.folder();
    // The folder is created first so the dialog can start in it even before any session has been
    // kept.
    QDir().mkpath(folder);
    // During a review the dialog starts in the folder of the file being shown.
    const QString start = reviewing() ? QFileInfo(file_).absolutePath() : folder;
    QString path;
    if (chooser_) {
        path = chooser_(false, start);
    } else {
        FileDialogRequest request;
        request.title = in.translate("RecordingReview", "Open recording");
        request.start = start;
        request.filter = in.translate("RecordingReview", "CSV (*.csv);;All files (*)");
        request.objectName = QStringLiteral("recordingOpenDialog");
        // Qt's own dialog, so that its list can be put newest first.
        request.qtOwn = true;
        request.prepare = [](QFileDialog &dlg) {
            if (auto *view = dlg.findChild<QTreeView *>(QStringLiteral("treeView"))) {
                view->setSortingEnabled(true);
                view->sortByColumn(3, Qt::DescendingOrder); // date modified
            }
        };
        path = runFileDialog(&w_, request);
    }
    if (!path.isEmpty())
        openFile(path);
}

// Returns true only when a file was loaded into the strips. `notes_` collects the skipped parts
// reported by `fillStrips` and by the loader, and shows them after the strips are filled.
bool RecordingReview::openFile(const QString &path)
{
    const TextsIn in(language());
    const Lang lang = language();
    notes_.clear();
    auto *btConn = w_.findChild<QToolButton *>(QStringLiteral("btConn"));
    // Refused while connected, while a live recording is still active, or while the connect button
    // is disabled.
    if (w_.isConnected() || active_ || (btConn && !btConn->isEnabled())) {
        // The strips belong to the live session until it ends.
        error_ = in.translate("RecordingReview", "Disconnect first: a recording is opened without a connection.");
        showBox("recordingOpenFailed", error_, true);
        return false;
    }
    if (unsavedLive()) {
        // The live recording would be replaced by the file's.
        QMessageBox box(QMessageBox::Question, QStringLiteral("Kalverin"),
                        in.translate("RecordingReview", "The recording of the last session has not been saved. " "Open the file without saving it?"),
                        QMessageBox::Open | QMessageBox::Cancel, &w_);
        box.setObjectName(QStringLiteral("recordingUnsavedAsk"));
        if (box.exec() != QMessageBox::Open)
            return false;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    RecordingLoad load = loadRecordingCsv(path);
    QApplication::restoreOverrideCursor();
    const QString name = QFileInfo(path).fileName();
    if (!load.ok) {
        error_ = load.errorText(lang, name);
        showBox("recordingOpenFailed", error_, true);
        return false;
    }
    error_.clear();
    // The selection is remembered only when leaving the live view, so opening a second file still
    // restores the original one.
    if (!reviewing())
        codesBefore_ = w_.selectedParamCodes();
    rec_ = std::move(load.recording);
    live_ = false;
    saved_ = true;
    file_ = QFileInfo(path).absoluteFilePath();
    fillStrips();
    updateControls();
    if (auto *tabs = w_.findChild<QTabWidget *>(QStringLiteral("PageControl1")))
        if (QWidget *page = w_.findChild<QWidget *>(QStringLiteral("tsParams")))
            tabs->setCurrentWidget(page);
    if (!load.notes.isEmpty()) {
        // The loader's notes come first, followed by what `fillStrips` already added about
        // parameters it did not show.
        const QString left = notes_;
        notes_ = in.translate("RecordingReview", "%1 opened; skipped:\n").arg(name)
            + load.notesText(lang);
        if (!left.isEmpty())
            notes_ += QLatin1Char('\n') + left;
    }
    if (!notes_.isEmpty())
        showBox("recordingNotes", notes_, false);
    return true;
}

// Opens the first argument after the program name that is not an option. A lone "-" counts as a
// file name, and any arguments after the first file are ignored. Returns false when no argument
// qualifies.
bool RecordingReview::openFromArguments(const QStringList &arguments)
{
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString &a = arguments.at(i);
        if (a.startsWith(QLatin1Char('-')) && a != QLatin1String("-"))
            continue;
        return openFile(a);
    }
    return false;
}

// Returns column indices, not codes, at most seven of them. For example, a file of 30 columns of
// which 9 hold values shows the first 7 of those 9 and lists the English captions of the other 2
// in `left`. If none qualifies but the file has columns, column 0 is shown.
QList<int> RecordingReview::reviewColumns(const Recording &rec, QStringList *left)
{
    QList<int> shown;
    // A file of a few columns shows them all, as it always did; a whole
    // connection's file shows the parameters that hold values.
    const QList<int> codes = rec.columnCount() <= 7 ? rec.columns() : rec.columnsWithValues();
    for (int code : codes) {
        if (shown.size() < 7)
            shown.append(int(rec.columns().indexOf(code)));
        else if (left)
            left->append(paramTable(Lang::English)[std::size_t(code)].Caption);
    }
    if (shown.isEmpty() && rec.columnCount() > 0)
        shown.append(0);
    return shown;
}

// Rebuilds the selection from the file's shown columns, then fills every strip with the whole
// series at once. A strip beyond the shown columns is left empty.
void RecordingReview::fillStrips()
{
    QStringList left;
    shownColumns_ = reviewColumns(rec_, &left);
    if (!left.isEmpty())
        notes_ += TextsIn(language()).translate("RecordingReview", "Seven strips are shown; these parameters of the file are not: %1").arg(left.join(QStringLiteral(", ")));
    QList<int> codes;
    for (int col : shownColumns_)
        codes.append(rec_.code(col));
    w_.rebuildSelectedParams(codes);
    w_.layoutStrips();
    const qsizetype rows = rec_.rowCount();
    const QLocale locale = valueLocale();
    // One point per sweep at the sample numbers a live session gives, and
    // a gap half a sample before the first sweep after each pause.
    QVector<double> keys;
    QList<qsizetype> gapBefore;
    // Pauses at row 0 or past the last row are skipped, and a repeat at the same row is merged.
    // The merge below walks these rows in step with `r`, so it relies on the events coming in row
    // order.
    for (const RecordingEvent &e : rec_.events())
        if (e.kind == RecordingEvent::Kind::Pause && e.row > 0 && e.row < rows
            && (gapBefore.isEmpty() || gapBefore.last() != e.row))
            gapBefore.append(e.row);
    keys.reserve(rows + gapBefore.size());
    // For example, 3 rows with a pause at row 2 give keys 51, 52, 52.5, 53. The half-sample key,
    // paired with a NaN value, is what `setPoints` records as a gap.
    for (qsizetype r = 0, g = 0; r < rows; ++r) {
        if (g < gapBefore.size() && gapBefore[g] == r) {
            keys.append(double(kFirstSample + r) - 0.5);
            ++g;
        }
        keys.append(double(kFirstSample + r));
    }
    for (int c = 0; c < 7; ++c) {
        PlotStrip *s = w_.plotStrip(c);
        s->clearSeries();
        s->setLossMark(false, 0.0);
        s->setMarkerVisible(false);
        s->setValueStale(false);
        if (c >= shownColumns_.size()) {
            s->valueBox()->clear();
            continue;
        }
        const int col = shownColumns_[c];
        const std::vector<double> &values = rec_.columnValues(col);
        QVector<double> ys;
        ys.reserve(keys.size());
        for (qsizetype r = 0, g = 0; r < rows; ++r) {
            if (g < gapBefore.size() && gapBefore[g] == r) {
                ys.append(std::numeric_limits<double>::quiet_NaN());
                ++g;
            }
            ys.append(values[std::size_t(r)]);
        }
        s->setPoints(keys, ys);
        s->valueBox()->setText(rows > 0 ? rec_.displayText(rows - 1, col, locale) : QString());
        // As after Stop: the newest fifty samples.
        s->setWindow(double(rows), double(rows) + 50.0);
        // Forces a repaint of the whole strip, labels and margins included, not only the chart
        // area.
        s->markDirty();
    }
    if (auto *lost = w_.findChild<QLabel *>(QStringLiteral("lLinkLost")))
        lost->setVisible(false);
    // The transport shows Stop, since a file has nothing to play live.
    w_.setStopDown();
}

// Restores the selection from before the review when one was remembered, then empties all seven
// strips. `live_` false and `saved_` true leave nothing counted as unsaved.
void RecordingReview::endReview()
{
    file_.clear();
    rec_.clear();
    live_ = false;
    saved_ = true;
    if (!codesBefore_.isEmpty()) {
        w_.rebuildSelectedParams(codesBefore_);
        w_.layoutStrips();
    }
    codesBefore_.clear();
    for (int c = 0; c < 7; ++c) {
        w_.plotStrip(c)->clearSeries();
        w_.plotStrip(c)->valueBox()->clear();
    }
    updateControls();
}

} // namespace kalverin
