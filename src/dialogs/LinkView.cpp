/*
 * Builds the "Link" dialog and keeps its figures current. The form pairs a caption label (c*) with
 * a value label (l*) for each counter, above a read-only tail of the trace and the Save and Close
 * buttons. refresh reads the shared counters and one copy of the trace. It runs from the
 * constructor, setLanguage and setTrace, and every 500 ms, but only between showEvent and
 * hideEvent. setCaptions rewrites every fixed text and the last save outcome, so that outcome
 * survives a language change. Saving goes btSaveTraceClick, then runFileDialog, then saveTraceTo,
 * which checks the path with the shared output checks before writing the whole trace.
 */
#include "LinkView.h"
#include "FileDialogs.h"

#include "OutputPlan.h"
#include "Translations.h"


#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

namespace kalverin {

namespace {
// Enough events for steady figures, few enough to copy twice a second.
constexpr std::size_t kFigureEvents = 20000;

// Makes an empty label owned by parent and gives it an object name, so the value labels can be
// looked up by name.
QLabel *named(const char *name, QWidget *parent)
{
    auto *l = new QLabel(parent);
    l->setObjectName(QString::fromLatin1(name));
    return l;
}
} // namespace

TfmLinkView::TfmLinkView(const LinkCounters &counters, std::shared_ptr<LinkTrace> trace, QWidget *parent)
    : QDialog(parent), counters_(counters), trace_(std::move(trace))
{
    setObjectName(QStringLiteral("TfmLinkView"));
    // The caption labels get their texts in setCaptions; the value labels get theirs in refresh.
    auto *form = new QFormLayout;
    cBlocks = new QLabel(this);
    cTimeouts = new QLabel(this);
    cWrong = new QLabel(this);
    cReconnects = new QLabel(this);
    cTurnaround = new QLabel(this);
    cRate = new QLabel(this);
    lBlocks = named("lBlocks", this);
    lTimeouts = named("lTimeouts", this);
    lWrongComplements = named("lWrongComplements", this);
    lReconnects = named("lReconnects", this);
    lTurnaround = named("lTurnaround", this);
    lBlockRate = named("lBlockRate", this);
    form->addRow(cBlocks, lBlocks);
    form->addRow(cTimeouts, lTimeouts);
    form->addRow(cWrong, lWrongComplements);
    form->addRow(cReconnects, lReconnects);
    form->addRow(cTurnaround, lTurnaround);
    form->addRow(cRate, lBlockRate);

    mTrace = new QPlainTextEdit(this);
    mTrace->setObjectName(QStringLiteral("mTrace"));
    mTrace->setReadOnly(true);
    mTrace->setLineWrapMode(QPlainTextEdit::NoWrap);
    mTrace->setFont(QFont(QStringLiteral("Monospace")));

    btSaveTrace = new QPushButton(this);
    btSaveTrace->setObjectName(QStringLiteral("btSaveTrace"));
    btClose = new QPushButton(this);
    btClose->setObjectName(QStringLiteral("btClose"));
    lSaveResult = named("lSaveResult", this);
    lSaveResult->setWordWrap(true);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(btSaveTrace);
    buttons->addStretch();
    buttons->addWidget(btClose);

    auto *top = new QVBoxLayout(this);
    top->addLayout(form);
    top->addWidget(mTrace, 1);
    top->addLayout(buttons);
    top->addWidget(lSaveResult);

    connect(btSaveTrace, &QPushButton::clicked, this, &TfmLinkView::btSaveTraceClick);
    connect(btClose, &QPushButton::clicked, this, &QDialog::accept);
    // The timer is not started here; showEvent starts it and hideEvent stops it, so a hidden view
    // does not poll.
    timer_ = new QTimer(this);
    timer_->setInterval(500);
    connect(timer_, &QTimer::timeout, this, &TfmLinkView::refresh);
    resize(560, 520);
    // Captions first, then one refresh, so the labels hold figures before the first timer tick.
    setCaptions();
    refresh();
}

void TfmLinkView::setLanguage(Lang language)
{
    // Also refreshes, because the "recording is off" text and the µs unit are written by refresh,
    // not setCaptions.
    language_ = language;
    setCaptions();
    refresh();
}

void TfmLinkView::setTrace(std::shared_ptr<LinkTrace> trace)
{
    // A null trace switches refresh to the "off" texts, empties the tail and disables Save.
    trace_ = std::move(trace);
    refresh();
}

void TfmLinkView::setCaptions()
{
    const TextsIn in(lang());
    setWindowTitle(in.translate("TfmLinkView", "Link"));
    cBlocks->setText(in.translate("TfmLinkView", "Blocks received / sent:"));
    cTimeouts->setText(in.translate("TfmLinkView", "Time-outs:"));
    cWrong->setText(in.translate("TfmLinkView", "Wrong complements / echoes:"));
    cReconnects->setText(in.translate("TfmLinkView", "Connections (reconnects):"));
    cTurnaround->setText(in.translate("TfmLinkView", "Tester turnaround p50 / p99:"));
    cRate->setText(in.translate("TfmLinkView", "Blocks per second:"));
    btSaveTrace->setText(in.translate("TfmLinkView", "Save trace..."));
    btClose->setText(in.translate("TfmLinkView", "Close"));
    btSaveTrace->setToolTip(in.translate("TfmLinkView", "Write the trace of the line, byte by byte, to a text file"));
    btClose->setToolTip(in.translate("TfmLinkView", "Close the link view; the link goes on"));
    // saveTraceTo clears both fields before each attempt and sets exactly one of them. If neither
    // is set, the label keeps whatever it showed.
    if (!lastSaved_.isEmpty())
        lSaveResult->setText(in.translate("TfmLinkView", "Trace saved to %1").arg(lastSaved_));
    else if (!lastError_.isEmpty())
        lSaveResult->setText(in.translate("TfmLinkView", "Trace not saved: %1").arg(lastError_));
}

void TfmLinkView::refresh()
{
    const TextsIn in(lang());
    const QLocale loc;
    // Each counter is loaded on its own with relaxed order, so a pair such as received / sent may
    // come from slightly different moments.
    const auto get = [](const std::atomic<std::uint64_t> &a) { return qulonglong(a.load(std::memory_order_relaxed)); };
    lBlocks->setText(QStringLiteral("%1 / %2").arg(get(counters_.ecuBlocks)).arg(get(counters_.testerBlocks)));
    lTimeouts->setText(QString::number(get(counters_.timeouts)));
    lWrongComplements->setText(QStringLiteral("%1 / %2").arg(get(counters_.wrongComplements)).arg(get(counters_.wrongEchoes)));
    const qulonglong connects = get(counters_.connects);
    // Reconnects are connections minus one, floored at zero. Three connections show "3 (2)"; none
    // shows "0 (0)".
    lReconnects->setText(QStringLiteral("%1 (%2)").arg(connects).arg(connects > 0 ? connects - 1 : 0));
    btSaveTrace->setEnabled(trace_ != nullptr);
    // Without a trace both figure labels show the translated "off" text, and the method returns
    // before any snapshot is taken.
    if (!trace_) {
        const QString off = in.translate("TfmLinkView", "trace recording is off");
        lTurnaround->setText(off);
        lBlockRate->setText(off);
        mTrace->setPlainText(QString());
        return;
    }
    // At most kFigureEvents events are copied. Both the figures and the tail come from this one
    // copy.
    const std::vector<TraceEvent> recent = trace_->snapshot(kFigureEvents);
    const TraceFigures f = traceFigures(recent);
    // With no turnaround samples the label shows "-". The percentiles are formatted in the system
    // locale with no decimals; the rate has one decimal.
    if (f.turnaroundSamples > 0)
        lTurnaround->setText(in.translate("TfmLinkView", "%1 / %2 µs")
                                 .arg(loc.toString(f.turnaroundP50Us, 'f', 0), loc.toString(f.turnaroundP99Us, 'f', 0)));
    else
        lTurnaround->setText(QStringLiteral("-"));
    lBlockRate->setText(loc.toString(f.blocksPerSecond, 'f', 1));

    // The tail, scrolled to the end unless the user scrolled up to read.
    QString tail;
    // Keeps only the last kTailLines events. With 20000 events, from = 19800; with fewer than 200,
    // from = 0. Each line is the event time in µs, a space and the formatted event.
    const std::size_t from = recent.size() > std::size_t(kTailLines) ? recent.size() - kTailLines : 0;
    for (std::size_t i = from; i < recent.size(); ++i) {
        tail += QString::number(recent[i].us);
        tail += QLatin1Char(' ');
        tail += formatTraceEvent(recent[i]);
        tail += QLatin1Char('\n');
    }
    QScrollBar *bar = mTrace->verticalScrollBar();
    // The end position is read before the text is replaced. The text is compared first, so an
    // unchanged tail leaves the text and the reader's position alone.
    const bool atEnd = bar->value() >= bar->maximum();
    if (mTrace->toPlainText() != tail) {
        mTrace->setPlainText(tail);
        if (atEnd)
            bar->setValue(bar->maximum());
    }
}

void TfmLinkView::btSaveTraceClick()
{
    FileDialogRequest request;
    request.title = btSaveTrace->text();
    // The suggested file name. save = true makes runFileDialog open in save mode with any file
    // name allowed.
    request.start = QStringLiteral("link.trace");
    request.filter = TextsIn(lang()).translate("TfmLinkView", "Link traces (*.trace);;All files (*)");
    request.objectName = QStringLiteral("traceSaveDialog");
    request.save = true;
    const QString path = runFileDialog(this, request);
    // An empty path means the user cancelled; nothing is written and the shown outcome stays as it
    // was.
    if (!path.isEmpty())
        saveTraceTo(path);
}

bool TfmLinkView::saveTraceTo(const QString &path)
{
    // Cleared so the outcome shown always belongs to this attempt.
    lastSaved_.clear();
    lastError_.clear();
    if (!trace_) {
        lastError_ = TextsIn(lang()).translate("TfmLinkView", "trace recording is off");
        setCaptions();
        return false;
    }
    // The file dialog has asked about an existing file; the shared checks
    // still refuse a folder, a device or a name the system cannot take, in
    // the same words as every other output.
    const Lang lang = this->lang();
    // A single trace output with replacing allowed, since the file dialog has already asked. The
    // first refusal's reason is shown, or "?" when none is given.
    const OutputDecision plan = planOutputs({PlannedOutput{OutputKind::Trace, path, true}}, ExistingFiles::Replace, lang, {});
    if (!plan.go) {
        lastError_ = plan.refusals.isEmpty() ? QStringLiteral("?") : outputRefusalReason(plan.refusals.first(), lang);
        setCaptions();
        return false;
    }
    std::uint64_t dropped = 0;
    // A copy of every held event. The dropped count the snapshot reports goes into the file's
    // header.
    const std::vector<TraceEvent> all = trace_->snapshot(SIZE_MAX, &dropped);
    QString error;
    if (writeTraceFile(path, trace_->header(dropped), all, &error))
        lastSaved_ = path;
    else
        lastError_ = error.isEmpty() ? QStringLiteral("?") : error;
    setCaptions();
    // True only when the write succeeded and set lastSaved_.
    return lastError_.isEmpty();
}

void TfmLinkView::changeEvent(QEvent *e)
{
    QDialog::changeEvent(e);
    // setCaptions uses the stored language_, so this rewrites the texts in that language.
    if (e->type() == QEvent::LanguageChange)
        setCaptions();
}

void TfmLinkView::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    // Figures are brought up to date at once on showing, before the timer's first tick.
    refresh();
    timer_->start();
}

void TfmLinkView::hideEvent(QHideEvent *e)
{
    // Polling stops while the view is hidden; showEvent starts it again.
    timer_->stop();
    QDialog::hideEvent(e);
}

} // namespace kalverin
