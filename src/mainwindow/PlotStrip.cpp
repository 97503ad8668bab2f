#include "PlotStrip.h"

#include <qcustomplot.h>

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <limits>

namespace kalverin {

namespace {

// The chart, drawn straight onto the widget at each paint.  QCustomPlot's
// own way clears an off-screen buffer, draws into it and lays it over a
// fill of the whole widget: three passes over every pixel of a strip at
// every sweep, the largest part of the window's work while it plots.  Here
// the margins take the background and the layers are drawn over them, the
// chart area's white included, in one pass.  What a replot() puts in the
// buffer is not used for the screen; the report draws with toPainter().
class StripPlot : public QCustomPlot {
public:
    using QCustomPlot::QCustomPlot;

    // Asks for the paint of what changed.  A new point, a moved window or
    // marker changes the chart area alone; the margins (the value labels,
    // the axis lines) stay as the last whole paint left them, so only the
    // chart area is painted and handed to the screen then.
    void updateChanged(bool whole)
    {
        if (whole || chartArea_.isEmpty() || paintedSize_ != size())
            update();
        else
            update(chartArea_);
    }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        QCPPainter painter(this);
        if (!painter.isActive())
            return;
        // draw() lays the chart out first (ticks, the chart area's place),
        // so the margins are taken after the layout of the last paint; a
        // chart whose area moves is resized, and a resize replots.
        QRegion margins(mViewport);
        if (axisRect()->backgroundBrush().isOpaque())
            margins -= axisRect()->rect();
        if (mBackgroundBrush.style() != Qt::NoBrush) {
            for (const QRect &r : margins)
                painter.fillRect(r, mBackgroundBrush);
        }
        draw(&painter);
        if (event->region().contains(rect())) {
            paintedSize_ = size();
            chartArea_ = axisRect()->rect();
        }
    }

private:
    QSize paintedSize_;
    QRect chartArea_;
};

// Three ticks: the range's minimum, middle and maximum; labels in the
// chart's format padded to six characters.
class ValueTicker : public QCPAxisTicker {
public:
    explicit ValueTicker(bool hashFormat) : hash_(hashFormat) {}

    // The value range changes only when the parameter's scale does, yet
    // the plot asks for its ticks at every replot: the labels (a locale's
    // number formatting each) are made again only for a new range.
    void generate(const QCPRange &range, const QLocale &locale, QChar formatChar, int precision,
                  QVector<double> &ticks, QVector<double> *subTicks, QVector<QString> *tickLabels) override
    {
        if (range != range_ || locale != locale_ || labels_.isEmpty()) {
            range_ = range;
            locale_ = locale;
            ticks_.clear();
            labels_.clear();
            QCPAxisTicker::generate(range, locale, formatChar, precision, ticks_, nullptr, &labels_);
        }
        ticks = ticks_;
        if (subTicks)
            subTicks->clear();
        if (tickLabels)
            *tickLabels = labels_;
    }

protected:
    QVector<double> createTickVector(double, const QCPRange &range) override
    {
        return {range.lower, (range.lower + range.upper) / 2.0, range.upper};
    }
    QVector<double> createSubTickVector(int, const QVector<double> &) override { return {}; }
    QString getTickLabel(double tick, const QLocale &locale, QChar, int) override
    {
        return PlotStrip::tickLabel(tick, hash_, locale);
    }

private:
    bool hash_;
    QCPRange range_;
    QLocale locale_;
    QVector<double> ticks_;
    QVector<QString> labels_;
};

// The curve of a strip.  A value beyond the value axis' range is drawn at
// the range's edge with a red triangle pointing off the scale, so that a
// strip never looks empty while its value box shows a number; a value on
// or near the edge is drawn just inside the frame instead of on its line.
// Only the drawing is clamped: the series keeps the exact values.
class StripGraph : public QCPGraph {
public:
    using QCPGraph::QCPGraph;

protected:
    void drawLinePlot(QCPPainter *painter, const QVector<QPointF> &lines) const override
    {
        QCPAxis *valueAxis = mValueAxis.data();
        if (!valueAxis || lines.isEmpty()) {
            QCPGraph::drawLinePlot(painter, lines);
            return;
        }
        const QCPRange range = valueAxis->range();
        const QRect area = valueAxis->axisRect()->rect();
        // Two pixels clear of the frame lines: the curve stays visible.
        const double highY = std::max(valueAxis->coordToPixel(range.upper), double(area.top())) + kEdgeInsetPx;
        const double lowY = std::min(valueAxis->coordToPixel(range.lower), double(area.bottom())) - kEdgeInsetPx;
        if (!(highY < lowY)) {
            QCPGraph::drawLinePlot(painter, lines);
            return;
        }
        const double tolerance = 1e-9 * std::max(1.0, range.size());
        QVector<QPointF> clamped(lines);
        QVector<QPointF> above, below;
        for (QPointF &p : clamped) {
            if (std::isnan(p.y()))
                continue;
            const double v = valueAxis->pixelToCoord(p.y());
            if (v > range.upper + tolerance)
                above.append(QPointF(p.x(), highY));
            else if (v < range.lower - tolerance)
                below.append(QPointF(p.x(), lowY));
            p.setY(std::clamp(p.y(), highY, lowY));
        }
        QCPGraph::drawLinePlot(painter, clamped);
        if (above.isEmpty() && below.isEmpty())
            return;
        const QPen pen = painter->pen();
        const QBrush brush = painter->brush();
        painter->setPen(Qt::NoPen);
        painter->setBrush(QColor(200, 0, 0));
        drawSigns(painter, above, -1.0);
        drawSigns(painter, below, 1.0);
        painter->setPen(pen);
        painter->setBrush(brush);
    }

private:
    static constexpr double kEdgeInsetPx = 2.0;
    static constexpr double kSignHalfWidthPx = 4.0;
    static constexpr double kSignHeightPx = 6.0;

    // One triangle per off-scale point, its tip toward the edge passed;
    // `direction` -1 up, +1 down.  Points closer than a triangle's width
    // to the last one drawn share it.
    static void drawSigns(QCPPainter *painter, const QVector<QPointF> &points, double direction)
    {
        double lastX = std::numeric_limits<double>::quiet_NaN();
        for (const QPointF &p : points) {
            if (!std::isnan(lastX) && std::abs(p.x() - lastX) < 2 * kSignHalfWidthPx + 1)
                continue;
            lastX = p.x();
            // The tip on the curve's row, one pixel from the frame.
            const double tip = p.y() + direction * (kEdgeInsetPx - 1.0);
            const double base = tip - direction * kSignHeightPx;
            const QPointF triangle[3] = {QPointF(p.x(), tip), QPointF(p.x() - kSignHalfWidthPx, base),
                                         QPointF(p.x() + kSignHalfWidthPx, base)};
            painter->drawPolygon(triangle, 3);
        }
    }
};

void bareAxis(QCPAxis *a)
{
    a->setVisible(true);
    a->setBasePen(QPen(Qt::black));
    a->setTickLabels(false);
    a->setTicks(false);
    a->grid()->setVisible(false);
    a->setPadding(0);
}

} // namespace

QString PlotStrip::padTickLabel(const QString &label)
{
    QString s = label;
    while (s.size() < 6)
        s += QLatin1Char(' ');
    return s;
}

QString PlotStrip::tickLabel(double value, bool hashFormat, const QLocale &locale)
{
    // "0.##" and "###0.##" both show at least one integer digit and at most
    // two decimals without trailing zeros; they differ only in their
    // optional-digit placeholders, which never add characters.
    Q_UNUSED(hashFormat);
    double r = std::round(value * 100.0) / 100.0;
    if (r == 0.0)
        r = 0.0; // no "-0"
    QString s = locale.toString(r, 'f', 2);
    const QChar dp = locale.decimalPoint().at(0);
    if (s.contains(dp)) {
        while (s.endsWith(QLatin1Char('0')))
            s.chop(1);
        if (s.endsWith(dp))
            s.chop(1);
    }
    s.remove(locale.groupSeparator());
    return padTickLabel(s);
}

PlotStrip::PlotStrip(int number, QWidget *parent)
    : QFrame(parent), number_(number)
{
    const QString n = QString::number(number);
    setObjectName(QStringLiteral("sPanel") + n);
    setFrameShape(QFrame::NoFrame);

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    auto *left = new QWidget(this);
    left->setObjectName(QStringLiteral("sLeft") + n);
    left->setFixedWidth(81);
    auto *col = new QVBoxLayout(left);
    col->setContentsMargins(8, 2, 8, 2);
    col->setSpacing(2);
    label_ = new QLabel(left);
    label_->setObjectName(QStringLiteral("sLabel") + n);
    label_->setFixedSize(65, 41);
    label_->setAlignment(Qt::AlignCenter);
    label_->setWordWrap(true);
    QFont lf = label_->font();
    lf.setPixelSize(12);
    label_->setFont(lf);
    edit_ = new QLineEdit(left);
    edit_->setObjectName(QStringLiteral("sEdit") + n);
    edit_->setFixedSize(65, 28);
    edit_->setReadOnly(true);
    edit_->setFocusPolicy(Qt::NoFocus);
    setValueStale(false);
    col->addWidget(label_, 0, Qt::AlignHCenter);
    col->addWidget(edit_, 0, Qt::AlignHCenter);
    col->addStretch(1);
    row->addWidget(left);

    plot_ = new StripPlot(this);
    plot_->setObjectName(QStringLiteral("sp_XYPlot") + n);
    plot_->setMinimumHeight(10);
    plot_->setInteractions(QCP::Interactions());
    plot_->setBackground(palette().color(QPalette::Button));
    plot_->axisRect()->setBackground(Qt::white);
    QFont pf = plot_->font();
    pf.setPixelSize(12);
    plot_->setFont(pf);
    plot_->setNoAntialiasingOnDrag(true);
    // The plot paints every pixel of itself: the strip and the page below
    // it need not be painted first at every replot.
    plot_->setAttribute(Qt::WA_OpaquePaintEvent);

    bareAxis(plot_->xAxis);
    bareAxis(plot_->yAxis);
    bareAxis(plot_->xAxis2);
    QCPAxis *va = plot_->yAxis2;
    va->setVisible(true);
    va->setBasePen(QPen(Qt::black));
    va->setTickPen(QPen(Qt::black));
    va->setSubTicks(false);
    va->setTickLabels(true);
    va->setTickLabelFont(pf);
    // Charts 2, 3, 4 use "###0.##", the others "0.##".
    va->setTicker(QSharedPointer<QCPAxisTicker>(new ValueTicker(number >= 2 && number <= 4)));
    QPen grid(QColor(128, 128, 128));
    grid.setStyle(Qt::DotLine);
    va->grid()->setPen(grid);
    va->grid()->setZeroLinePen(grid);
    va->grid()->setVisible(true);
    plot_->yAxis->grid()->setVisible(false);
    plot_->xAxis->setRangeReversed(true);
    // Fixed margins: room for the labels at the range's ends, and the same
    // chart width in every strip so the time axes line up.
    plot_->axisRect()->setAutoMargins(QCP::msNone);
    plot_->axisRect()->setMargins(QMargins(1, 8, 56, 8));

    // The marker sits on its own layer below the curve's.
    plot_->addLayer(QStringLiteral("markers"), plot_->layer(QStringLiteral("main")), QCustomPlot::limBelow);
    // Nothing is drawn on the overlay: as a buffered layer of its own it
    // would add a buffer to clear at each replot (the screen is drawn
    // without buffers, but a resize still replots into them).
    plot_->layer(QStringLiteral("overlay"))->setMode(QCPLayer::lmLogical);

    // The strip's caption is the label at its left: a legend would only
    // be measured (its text laid out) at every replot and never shown.
    plot_->setAutoAddPlottableToLegend(false);

    line_ = new StripGraph(plot_->xAxis, plot_->yAxis2);
    line_->setObjectName(QStringLiteral("sp_XYLine") + n);
    line_->setPen(QPen(Qt::black));
    line_->setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssNone));
    line_->setLineStyle(QCPGraph::lsLine);
    line_->setAdaptiveSampling(true);

    marker_ = new QCPItemStraightLine(plot_);
    marker_->setObjectName(QStringLiteral("sp_LineMarker") + n);
    marker_->setLayer(QStringLiteral("markers"));
    QPen mp(Qt::red);
    mp.setStyle(Qt::DotLine);
    marker_->setPen(mp);
    marker_->point1->setAxes(plot_->xAxis, plot_->yAxis2);
    marker_->point2->setAxes(plot_->xAxis, plot_->yAxis2);
    marker_->point1->setCoords(0, 0);
    marker_->point2->setCoords(0, 1);
    marker_->setVisible(false);
    marker_->setSelectable(false);

    // Where the connection was lost: a grey dashed line at the last point.
    lossMark_ = new QCPItemStraightLine(plot_);
    lossMark_->setObjectName(QStringLiteral("lossMark") + n);
    lossMark_->setLayer(QStringLiteral("markers"));
    QPen lp(Qt::darkGray);
    lp.setStyle(Qt::DashLine);
    lp.setWidth(2);
    lossMark_->setPen(lp);
    lossMark_->point1->setAxes(plot_->xAxis, plot_->yAxis2);
    lossMark_->point2->setAxes(plot_->xAxis, plot_->yAxis2);
    lossMark_->setVisible(false);
    lossMark_->setSelectable(false);

    plot_->xAxis->setRange(0, 50);
    row->addWidget(plot_, 1);

    connect(plot_, &QCustomPlot::mousePress, this, [this](QMouseEvent *e) {
        emit chartMousePress(this, e->button(), pixelToSample(e->position().x()));
    });
    connect(plot_, &QCustomPlot::mouseMove, this, [this](QMouseEvent *e) {
        emit chartMouseMove(this, pixelToSample(e->position().x()));
    });
    connect(plot_, &QCustomPlot::mouseRelease, this, [this](QMouseEvent *) { emit chartMouseRelease(this); });
}

void PlotStrip::setValueStale(bool stale)
{
    edit_->setProperty("stale", stale);
    edit_->setStyleSheet(stale
        ? QStringLiteral("QLineEdit { background-color: black; color: gray; font-weight: bold; "
                         "font-size: 16px; border: 1px solid gray; padding: 0px; }")
        : QStringLiteral("QLineEdit { background-color: black; color: lime; font-weight: bold; "
                         "font-size: 16px; border: 1px solid gray; padding: 0px; }"));
}

void PlotStrip::bind(const QString &caption, const QString &hint, double plotMin, double plotMax)
{
    label_->setText(caption);
    label_->setToolTip(hint);
    edit_->setToolTip(hint);
    setValueRange(plotMin, plotMax);
    clearSeries();
    setWindow(0, 50);
}

void PlotStrip::appendPoint(double x, double y)
{
    line_->addData(x, y);
    touch();
}

void PlotStrip::addGap()
{
    const auto d = line_->data();
    if (d->isEmpty() || std::isnan((d->constEnd() - 1)->value))
        return;
    const double x = (d->constEnd() - 1)->key + 0.5;
    line_->addData(x, std::numeric_limits<double>::quiet_NaN());
    gapKeys_.push_back(x);
    touch();
}

void PlotStrip::setPoints(const QVector<double> &keys, const QVector<double> &values)
{
    gapKeys_.clear();
    for (qsizetype i = 0; i < keys.size() && i < values.size(); ++i)
        if (std::isnan(values[i]) && keys[i] != std::floor(keys[i]))
            gapKeys_.push_back(keys[i]);
    line_->setData(keys, values, true);
    touch();
}

void PlotStrip::clearSeries()
{
    // A fresh container releases the storage of a long recording.
    line_->setData(QSharedPointer<QCPGraphDataContainer>(new QCPGraphDataContainer));
    gapKeys_.clear();
    touch();
}

int PlotStrip::pointCount() const { return line_->data()->size() - int(gapKeys_.size()); }

double PlotStrip::pointY(int k) const
{
    // Sample k lies after every gap whose key is below it: skip them.
    int at = k;
    for (std::size_t g = 0; g < gapKeys_.size() && at < line_->data()->size(); ++g) {
        if (line_->data()->at(at)->key < gapKeys_[g])
            break;
        ++at;
    }
    return line_->data()->at(at)->value;
}

std::optional<double> PlotStrip::valueAt(double x) const
{
    const auto d = line_->data();
    const auto it = d->findBegin(x, false);
    if (it == d->constEnd() || it->key != x)
        return std::nullopt;
    return it->value;
}

double PlotStrip::lastX() const
{
    const auto d = line_->data();
    return d->isEmpty() ? 0.0 : (d->constEnd() - 1)->key;
}

void PlotStrip::setWindow(double lo, double hi)
{
    plot_->xAxis->setRange(lo, hi);
    touch();
}

void PlotStrip::moveWindow(double by)
{
    plot_->xAxis->moveRange(by);
    touch();
}

double PlotStrip::windowMin() const { return plot_->xAxis->range().lower; }
double PlotStrip::windowMax() const { return plot_->xAxis->range().upper; }

void PlotStrip::setValueRange(double lo, double hi)
{
    plot_->yAxis2->setRange(lo, hi);
    plot_->yAxis->setRange(lo, hi);
    touchWhole();
}

double PlotStrip::valueMin() const { return plot_->yAxis2->range().lower; }
double PlotStrip::valueMax() const { return plot_->yAxis2->range().upper; }

void PlotStrip::setValueLabelsShown(bool on)
{
    plot_->yAxis2->setTickLabels(on);
    touchWhole();
}

bool PlotStrip::valueLabelsShown() const { return plot_->yAxis2->tickLabels(); }

void PlotStrip::setMarker(double x)
{
    markerX_ = x;
    marker_->point1->setCoords(x, 0);
    marker_->point2->setCoords(x, 1);
    touch();
}

void PlotStrip::setMarkerVisible(bool on)
{
    marker_->setVisible(on);
    touch();
}

bool PlotStrip::markerVisible() const { return marker_->visible(); }

void PlotStrip::setLossMark(bool on, double x)
{
    lossMark_->point1->setCoords(x, 0);
    lossMark_->point2->setCoords(x, 1);
    lossMark_->setVisible(on);
    touch();
}

bool PlotStrip::lossMarkVisible() const { return lossMark_->visible(); }
double PlotStrip::lossMarkX() const { return lossMark_->point1->coords().x(); }

double PlotStrip::pixelToSample(double px) const { return plot_->xAxis->pixelToCoord(px); }

bool PlotStrip::replotIfDirty()
{
    // A hidden strip stays dirty and is drawn once it is shown.
    if (!dirty_ || !isVisible())
        return false;
    dirty_ = false;
    // The chart is drawn when the widget is painted, so the strips of one
    // batch reach the screen in one paint of the window instead of one each.
    static_cast<StripPlot *>(plot_)->updateChanged(wholeDirty_);
    wholeDirty_ = false;
    return true;
}

} // namespace kalverin
