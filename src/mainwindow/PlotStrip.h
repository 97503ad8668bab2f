// One strip of the Parameters tab: name label, value box and a scrolling
// chart with its line series and a vertical marker.
#pragma once

#include <QFrame>
#include <QString>
#include <QVector>

#include <vector>

#include <optional>

class QCustomPlot;
class QCPGraph;
class QCPItemStraightLine;
class QLabel;
class QLineEdit;

namespace kalverin {

class PlotStrip : public QFrame {
    Q_OBJECT
public:
    // number: 1..7, used in the object names of the strip's controls.
    PlotStrip(int number, QWidget *parent = nullptr);

    int number() const { return number_; }
    QLabel *label() const { return label_; }
    QLineEdit *valueBox() const { return edit_; }
    // The value box's look: bold lime on black for live values, grey for
    // the last values of a lost connection (the box's "stale" property says
    // which).  Its one style sheet is set only here, so no change of state
    // can drop the rest of the look.
    void setValueStale(bool stale);
    QCustomPlot *plot() const { return plot_; }
    QCPGraph *series() const { return line_; }
    QCPItemStraightLine *marker() const { return marker_; }

    // Binding: caption, hints, value range; clears the series and sets the
    // sample window to 0..50.
    void bind(const QString &caption, const QString &hint, double plotMin, double plotMax);

    // Recording.
    void appendPoint(double x, double y);
    // A break in the line after the last point (the recording paused):
    // a NaN point half a sample on, where the chart draws no line.  Gaps
    // are no samples: pointCount() and pointY() do not see them.
    void addGap();
    // The whole series at once; points with NaN values between two whole
    // sample numbers are gaps.
    void setPoints(const QVector<double> &keys, const QVector<double> &values);
    int gapCount() const { return int(gapKeys_.size()); }
    void clearSeries();
    int pointCount() const;
    double pointY(int k) const;
    // The value of the point at sample number x, if there is one.
    std::optional<double> valueAt(double x) const;
    bool hasPoints() const { return pointCount() > 0; }
    double lastX() const;   // largest x; only meaningful when hasPoints()

    // Sample window (range of the inverted time axis).
    void setWindow(double lo, double hi);
    void moveWindow(double by);
    double windowMin() const;
    double windowMax() const;

    // Value axis.
    void setValueRange(double lo, double hi);
    double valueMin() const;
    double valueMax() const;
    void setValueLabelsShown(bool on);
    bool valueLabelsShown() const;

    // Marker.
    void setMarker(double x);
    void setMarkerVisible(bool on);
    bool markerVisible() const;
    double markerX() const { return markerX_; }

    // The moment a connection was lost, drawn as a line at sample x.
    void setLossMark(bool on, double x);
    bool lossMarkVisible() const;
    double lossMarkX() const;

    // Pixel position on the chart to a sample number of its time axis.
    double pixelToSample(double px) const;

    // Redraw batching: changes mark the strip dirty; the owner calls
    // replotIfDirty() from its timer, or at once when the last drawing is
    // long enough ago.  dirtied() tells the owner when a clean strip turns
    // dirty, so its timer runs only while there is something to draw.
    // markDirty() is for changes made through plot() or series(): the whole
    // strip is painted again.
    void markDirty() { touchWhole(); }
    bool isDirty() const { return dirty_; }
    bool replotIfDirty();

    // Value-axis label text: the chart's format, padded with trailing
    // blanks to six characters.
    static QString tickLabel(double value, bool hashFormat, const QLocale &locale);
    static QString padTickLabel(const QString &label);

signals:
    void dirtied();
    void chartMousePress(PlotStrip *strip, Qt::MouseButton button, double x);
    void chartMouseMove(PlotStrip *strip, double x);
    void chartMouseRelease(PlotStrip *strip);

private:
    void touch()
    {
        if (dirty_)
            return;
        dirty_ = true;
        emit dirtied();
    }
    // A change outside the chart area (the value labels, say).
    void touchWhole()
    {
        wholeDirty_ = true;
        touch();
    }

    int number_;
    QLabel *label_;
    QLineEdit *edit_;
    QCustomPlot *plot_;
    QCPGraph *line_;
    QCPItemStraightLine *marker_;
    QCPItemStraightLine *lossMark_;
    double markerX_ = 0.0;
    std::vector<double> gapKeys_;   // ascending
    bool dirty_ = false;
    bool wholeDirty_ = true;
};

} // namespace kalverin
