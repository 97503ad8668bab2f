// Every model update the interpreter makes visible.  The signals are
// emitted on the interpreter's worker thread; the window connects them with
// Qt::QueuedConnection (the default across threads when the receiver lives
// on the window thread), so they arrive in the order they were emitted and
// the window applies each one as a single step on its own thread.
#pragma once

#include "InterpretTypes.h"

#include <QObject>

namespace kalverin {

class InterpretEvents : public QObject {
    Q_OBJECT
public:
    explicit InterpretEvents(QObject *parent = nullptr);

signals:
    // An answer block was taken (any title): the connection indicator
    // Shape1 turns lime green (0, 255, 0).  From the worker, one pulse may
    // stand for several blocks whose notices were held (AnswerNotices).
    void indicatorPulse();

    // An identification block (0xF6) changed fields of the "ECU" tab; see
    // IdentUpdate.  When update.tabChangeAllowed is true the shared flag
    // TabChangeAllowed has already been set.  A fourth and later block
    // emits nothing.
    void identUpdated(const kalverin::IdentUpdate &update);

    // One completed sweep of live values; see Sweep for how to apply it.
    void sweepCompleted(const kalverin::Sweep &sweep);

    // Texts for edit boxes of the additional-parameters dialog.  Emitted
    // only while that dialog is marked showing, except the M1.5 fuel pump.
    void switchTextsChanged(const kalverin::SwitchTexts &texts);

    // The fault list view is to hold exactly these rows, in order (all
    // existing rows removed first).  An empty list empties the view.
    void faultRowsReplaced(const QList<kalverin::FaultRow> &rows);

    // EPROM download: bytes gathered so far (the progress bar shows
    // min(bytes, 32768)).
    void epromProgress(int bytes);
    // The download is complete: the window shows
    // epromMessage(EpromMessage::Done), enables Save and beeps.
    void epromCompleted();

    // After each interpreted answer, behind the events it caused: its
    // block title, the code of the query it answered, and how many blocks
    // of a fault set are still awaited (0: no half set waiting).  In order,
    // but from the worker those of answers that changed nothing shown come
    // up to AnswerNotices::kHoldMs late, together (fault answers and the
    // erase never wait).
    void answerInterpreted(int title, int queryCode, int faultBlockCount);

    // The interpreter worker ended because of an error (the text says
    // which); the window shows it in an error message box.
    void workerFailed(const QString &message);
};

// Registers the event types for queued connections; call once before
// connecting (InterpretEvents' constructor does it too).
void registerInterpretMetaTypes();

} // namespace kalverin
