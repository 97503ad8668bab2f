#include "ParamsPage.h"

#include "Decoders.h"
#include "Glyphs.h"
#include "PlotStrip.h"
#include "Session.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace kalverin {

ParamsPage::ParamsPage(Session &session, QWidget *parent) : QWidget(parent), session_(session)
{
    setObjectName(QStringLiteral("tsParams"));
    auto *par = new QVBoxLayout(this);
    par->setContentsMargins(0, 0, 0, 0);
    par->setSpacing(0);
    mPanel1 = new QWidget(this);
    mPanel1->setObjectName(QStringLiteral("mPanel1"));
    mPanel1->installEventFilter(this);
    for (int i = 0; i < 7; ++i) {
        auto *s = new PlotStrip(i + 1, mPanel1);
        s->setVisible(false);
        strips_[static_cast<std::size_t>(i)] = s;
        connect(s, &PlotStrip::chartMousePress, this, &ParamsPage::chartPress);
        connect(s, &PlotStrip::chartMouseMove, this, &ParamsPage::chartMove);
        connect(s, &PlotStrip::chartMouseRelease, this, &ParamsPage::chartRelease);
        connect(s, &PlotStrip::dirtied, this, &ParamsPage::scheduleReplot);
    }
    par->addWidget(mPanel1, 1);
    mPanel2 = new QFrame(this);
    mPanel2->setObjectName(QStringLiteral("mPanel2"));
    mPanel2->setFixedHeight(37);
    mPanel2->setFrameShape(QFrame::StyledPanel);
    auto *bottom = new QHBoxLayout(mPanel2);
    bottom->setContentsMargins(4, 2, 4, 2);
    auto transport = [this](const char *name, const char *glyphName) {
        auto *b = new QToolButton(mPanel2);
        b->setObjectName(QString::fromLatin1(name));
        b->setIcon(glyphIcon(QString::fromLatin1(glyphName), 16));
        b->setFixedSize(23, 24);
        b->setCheckable(true);
        b->setAutoRaise(false);
        return b;
    };
    btRewind = transport("btRewind", "REWIND");
    btStop = transport("btStop", "STOP");
    btPlay = transport("btPlay", "PLAY");
    btFF = transport("btFF", "FF");
    for (QToolButton *b : {btRewind, btStop, btPlay, btFF})
        bottom->addWidget(b);
    bottom->addSpacing(12);
    auto plain = [this](const char *name) {
        auto *b = new QPushButton(mPanel2);
        b->setObjectName(QString::fromLatin1(name));
        return b;
    };
    btDevices = plain("btDevices");
    btPrint = plain("btPrint");
    btAdParams = plain("btAdParams");
    btSets = plain("btSets");
    bottom->addStretch(1);
    for (QPushButton *b : {btDevices, btPrint, btAdParams, btSets})
        bottom->addWidget(b);
    par->addWidget(mPanel2);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(100);
    // All strip redraws of one moment are drawn together by this timer.  It
    // runs once per batch of changes, never while nothing is to be drawn.
    replotTimer_ = new QTimer(this);
    replotTimer_->setObjectName(QStringLiteral("replotTimer"));
    replotTimer_->setInterval(30);
    replotTimer_->setSingleShot(true);

    connect(Timer1, &QTimer::timeout, this, &ParamsPage::Timer1Timer);
    connect(replotTimer_, &QTimer::timeout, this, &ParamsPage::replotDirtyStrips);
    connect(btPlay, &QToolButton::clicked, this, [this] { pressPlay(); });
    connect(btStop, &QToolButton::clicked, this, [this] { pressStop(); });
    connect(btRewind, &QToolButton::clicked, this, [this] { btRewindClick(btRewind); });
    connect(btFF, &QToolButton::clicked, this, [this] { btRewindClick(btFF); });
    connect(btSets, &QPushButton::clicked, this, &ParamsPage::setsClicked);
    connect(btAdParams, &QPushButton::clicked, this, &ParamsPage::adParamsClicked);
    connect(btDevices, &QPushButton::clicked, this, &ParamsPage::devicesClicked);
    connect(btPrint, &QPushButton::clicked, this, &ParamsPage::printClicked);
    // Play on an ML4.1 may drop the M1.5-only parameters: the strips
    // follow the rebuilt selection.
    // A guided check borrows the strips for its own parameters and gives
    // them back the same way: each time the strips follow the new
    // selection from the sample the next sweep gets, so that its curve is
    // at the left edge as in any live display, and no value box keeps the
    // text of the parameter the strip showed before.
    connect(&session_, &Session::selectionChanged, this, [this] {
        bindAllStrips();
        followNewestSample();
        for (PlotStrip *s : strips_)
            s->valueBox()->clear();
        layoutStrips();
    });
}

void ParamsPage::applyTexts(const UiTexts &texts)
{
    btPrint->setText(texts.btPrint);
    btAdParams->setText(texts.btAdParams);
    btSets->setText(texts.btSets);
    btDevices->setText(texts.btDevices);
    btDevices->setToolTip(texts.btDevicesHint);
    btRewind->setToolTip(texts.btRewindHint);
    btStop->setToolTip(texts.btStopHint);
    btPlay->setToolTip(texts.btPlayHint);
    btFF->setToolTip(texts.btFFHint);
    btPrint->setToolTip(texts.btPrintHint);
    btAdParams->setToolTip(texts.btAdParamsHint);
    btSets->setToolTip(texts.btSetsHint);
}

bool ParamsPage::eventFilter(QObject *o, QEvent *e)
{
    if (o == mPanel1 && e->type() == QEvent::Resize)
        layoutStrips();
    return QWidget::eventFilter(o, e);
}

void ParamsPage::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    // What changed while the page was hidden is drawn now.
    scheduleReplot();
}

void ParamsPage::stopTimers()
{
    timersStopped_ = true;
    Timer1->stop();
    replotTimer_->stop();
}

void ParamsPage::scheduleReplot()
{
    // A hidden page draws nothing; its strips stay dirty until it shows.
    if (timersStopped_ || replotTimer_->isActive() || !isVisible())
        return;
    for (PlotStrip *s : strips_)
        if (s->isDirty() && s->isVisible()) {
            replotTimer_->start();
            return;
        }
}

// ---------------------------------------------------------------------------
// Strips.

void ParamsPage::bindStrip(int index)
{
    const QList<TParameter> entries = session_.selectedParams();
    if (index < 0 || index >= entries.size() || index >= 7)
        return;
    const TParameter &p = entries[index];
    strips_[static_cast<std::size_t>(index)]->bind(p.Caption, p.Hint, p.PlotMin, p.PlotMax);
}

void ParamsPage::addSelectedParam(int code)
{
    const int n = session_.addSelectedParam(code);
    if (n >= 0)
        bindStrip(n);
}

void ParamsPage::rebuildSelectedParams(const QList<int> &codes)
{
    session_.rebuildSelectedParams(codes);
    bindAllStrips();
}

void ParamsPage::bindAllStrips()
{
    const int n = static_cast<int>(session_.selectedParams().size());
    for (int i = 0; i < n && i < 7; ++i)
        bindStrip(i);
}

void ParamsPage::setValueAxisLabelsVisible(bool on)
{
    for (PlotStrip *s : strips_)
        s->setValueLabelsShown(on);
}

void ParamsPage::layoutStrips()
{
    for (PlotStrip *s : strips_)
        s->setVisible(false);
    const int n = session_.selectedCount();
    if (n <= 0)
        return;
    const int h = mPanel1->height() / n;
    for (int i = 0; i < n && i < 7; ++i) {
        PlotStrip *s = strips_[static_cast<std::size_t>(i)];
        s->setGeometry(0, i * h, mPanel1->width(), h);
        s->setVisible(true);
    }
    scheduleReplot();
}

void ParamsPage::applySweep(const Sweep &sweep)
{
    // A sweep computed against an older selection would land on the wrong
    // strips.
    if (sweep.generation != session_.selectionGeneration())
        return;
    // A sweep that was under way when the display stopped (a click on a
    // chart, Stop, rewind, the actuator dialog) arrives after the stop:
    // its point is kept, but the stopped display neither scrolls nor
    // changes its boxes, so a marker stays on the sample under the pointer
    // and the boxes keep that sample's values.
    const bool frozen = btStop->isChecked() || btRewind->isChecked() || btFF->isChecked();
    for (const SweepEntry &e : sweep.entries) {
        if (e.index < 0 || e.index >= 7)
            continue;
        PlotStrip *s = strips_[static_cast<std::size_t>(e.index)];
        if (frozen) {
            s->appendPoint(sweep.sampleIndex, e.value);
            continue;
        }
        // An unchanged value keeps its box as it is: no new text layout and
        // paint at each sweep, and a value the user has selected to copy
        // stays selected.
        if (s->valueBox()->text() != e.text)
            s->valueBox()->setText(e.text);
        s->appendPoint(sweep.sampleIndex, e.value);
        // The first point of a strip bound anew stands at the left edge,
        // whichever sample number it got.
        if (s->pointCount() == 1)
            s->setWindow(sweep.sampleIndex - 50, sweep.sampleIndex);
        else
            s->moveWindow(1);
    }
    // At a car's pace a sweep is drawn at once: the strips go into the same
    // paint of the window as the value boxes, instead of a second paint when
    // the timer fires.  Sweeps that come faster than the timer's interval
    // wait for it and are drawn together.
    if (!timersStopped_ && isVisible()
        && (!lastReplot_.isValid() || lastReplot_.elapsed() >= replotTimer_->interval()))
        replotDirtyStrips();
}

void ParamsPage::followNewestSample()
{
    // As Play: the newest sample at the left edge.
    const int m = std::max(session_.sampleIndex() - 1, 50);
    for (PlotStrip *s : strips_)
        s->setWindow(m - 50, m);
}

void ParamsPage::replotDirtyStrips()
{
    replotTimer_->stop();
    lastReplot_.start();
    for (PlotStrip *s : strips_)
        s->replotIfDirty();
}

void ParamsPage::resetForConnection()
{
    for (PlotStrip *s : strips_) {
        s->clearSeries();
        s->setWindow(0, 50);
    }
}

void ParamsPage::clearValues()
{
    for (PlotStrip *s : strips_)
        s->valueBox()->clear();
}

void ParamsPage::markValuesStale(bool stale)
{
    for (PlotStrip *s : strips_) {
        // Grey text: the last values of a lost connection are no live values.
        s->setValueStale(stale);
        // The loss is marked half a sample after the last point; a strip
        // that follows the live data moves on by one sample, so the mark
        // stands inside the plot rather than on its frame.
        const bool mark = stale && s->hasPoints();
        if (mark && s->windowMax() <= s->lastX() + 0.5 && s->windowMax() >= s->lastX() - 0.5)
            s->moveWindow(1);
        s->setLossMark(mark, mark ? s->lastX() + 0.5 : 0.0);
    }
}

ReportStrip ParamsPage::reportStrip(int k) const
{
    ReportStrip r;
    if (k < 0 || k >= 7)
        return r;
    PlotStrip *s = strips_[static_cast<std::size_t>(k)];
    r.plot = s->plot();
    r.name = s->label()->toolTip();
    r.value = s->valueBox()->text();
    return r;
}

// ---------------------------------------------------------------------------
// Markers.

QString ParamsPage::FormatParamsData(int code, int x, const PlotStrip *strip)
{
    if (x <= 50)
        return {};
    // The point of sample x, looked up by its number: a strip bound again
    // while sweeps went on (after a guided check) starts at a later sample
    // than the first.
    const std::optional<double> v = strip->valueAt(x);
    if (!v)
        return {};
    // Same texts as the interpreter's value boxes.
    return formatMarkerValue(code, *v, Session::defaultNumberLocale());
}

void ParamsPage::DrawMarkers(double x)
{
    for (PlotStrip *s : strips_) {
        s->setMarker(x);
        s->setMarkerVisible(true);
    }
}

void ParamsPage::ShowMarkerData()
{
    const QList<TParameter> entries = session_.selectedParams();
    for (int i = 0; i < entries.size() && i < 7; ++i) {
        PlotStrip *s = strips_[static_cast<std::size_t>(i)];
        // Halves go to the even neighbour.
        const int x = static_cast<int>(std::nearbyint(s->markerX()));
        s->valueBox()->setText(FormatParamsData(entries[i].Code, x, s));
    }
}

void ParamsPage::chartPress(PlotStrip *, Qt::MouseButton b, double x)
{
    if (b == Qt::LeftButton) {
        DrawMarkers(x);
        dragging_ = true;
        btStopClick();
        setTransportDown(btStop);
        ShowMarkerData();
    } else if (b == Qt::RightButton) {
        for (PlotStrip *s : strips_)
            s->setMarkerVisible(false);
        dragging_ = false;
    }
}

void ParamsPage::chartMove(PlotStrip *, double x)
{
    if (!dragging_)
        return;
    DrawMarkers(x);
    ShowMarkerData();
}

void ParamsPage::chartRelease(PlotStrip *)
{
    dragging_ = false;
    ShowMarkerData();
}

// ---------------------------------------------------------------------------
// Transport.

void ParamsPage::setTransportDown(QToolButton *b)
{
    for (QToolButton *t : {btRewind, btStop, btPlay, btFF})
        t->setChecked(t == b);
}

bool ParamsPage::isPlayDown() const { return btPlay->isChecked(); }
bool ParamsPage::isStopDown() const { return btStop->isChecked(); }
void ParamsPage::setPlayDown() { setTransportDown(btPlay); }
void ParamsPage::setStopDown() { setTransportDown(btStop); }

void ParamsPage::pressPlay()
{
    setTransportDown(btPlay);
    btPlayClick();
}

void ParamsPage::pressStop()
{
    setTransportDown(btStop);
    btStopClick();
}

void ParamsPage::btPlayClick()
{
    for (PlotStrip *s : strips_)
        s->setMarkerVisible(false);
    session_.play();
    followNewestSample();
}

void ParamsPage::btStopClick()
{
    session_.stop();
    if (btStop->isChecked())
        Timer1->stop();
}

void ParamsPage::btRewindClick(QToolButton *sender)
{
    const bool down = sender->isChecked();
    if (down)
        for (QToolButton *t : {btRewind, btStop, btPlay, btFF})
            if (t != sender)
                t->setChecked(false);
    btStopClick();
    if (down)
        Timer1->start();
    else
        Timer1->stop();
}

void ParamsPage::Timer1Timer()
{
    PlotStrip *s1 = strips_[0];
    if (btFF->isChecked()) {
        if (!s1->hasPoints() || s1->windowMax() >= s1->lastX()) {
            Timer1->stop();
            return;
        }
        for (PlotStrip *s : strips_)
            s->moveWindow(1);
    } else if (btRewind->isChecked()) {
        if (s1->windowMin() > 0) {
            for (PlotStrip *s : strips_)
                s->moveWindow(-1);
        } else {
            Timer1->stop();
        }
    }
}

} // namespace kalverin
