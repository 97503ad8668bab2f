// The "Link" view: live counts of the link (blocks exchanged, time-outs,
// wrong complements, reconnects), the tester's turnaround and the ECU's
// block rate from the trace, the trace's newest lines, and "Save trace...".
// It only reads: the counters and the trace are filled by the connection
// worker.
#pragma once

#include "InterpretTypes.h"
#include "LinkCounters.h"
#include "LinkTrace.h"

#include <QDialog>

#include <memory>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTimer;

namespace kalverin {

class TfmLinkView : public QDialog {
    Q_OBJECT
public:
    // trace may be null (recording off); counters must outlive the view.
    TfmLinkView(const LinkCounters &counters, std::shared_ptr<LinkTrace> trace, QWidget *parent = nullptr);

    // Applied at once.
    void setLanguage(Lang language);
    void setTrace(std::shared_ptr<LinkTrace> trace);

    // Lines of the trace shown at the bottom.
    static constexpr int kTailLines = 200;

public slots:
    // Reads the counters and the trace again (every 500 ms while shown).
    void refresh();
    // Asks for a file name, then saveTraceTo.
    void btSaveTraceClick();

public:
    // Writes the whole trace atomically; the outcome (or the system's
    // reason) is shown under the buttons.  False on failure.
    bool saveTraceTo(const QString &path);

protected:
    void showEvent(QShowEvent *e) override;
    void changeEvent(QEvent *e) override;
    void hideEvent(QHideEvent *e) override;

private:
    Lang lang() const { return language_; }
    void setCaptions();

    const LinkCounters &counters_;
    std::shared_ptr<LinkTrace> trace_;
    Lang language_ = Lang::English;
    QTimer *timer_ = nullptr;
    QLabel *cBlocks = nullptr, *cTimeouts = nullptr, *cWrong = nullptr, *cReconnects = nullptr,
           *cTurnaround = nullptr, *cRate = nullptr;
    QLabel *lBlocks = nullptr, *lTimeouts = nullptr, *lWrongComplements = nullptr, *lReconnects = nullptr,
           *lTurnaround = nullptr, *lBlockRate = nullptr;
    QPlainTextEdit *mTrace = nullptr;
    QPushButton *btSaveTrace = nullptr;
    QPushButton *btClose = nullptr;
    QLabel *lSaveResult = nullptr;
    QString lastSaved_;
    QString lastError_;
};

} // namespace kalverin
