// The parameters page: seven plot strips of the chosen parameters with
// their value boxes and a marker to read recorded values, the transport
// (rewind, stop, play, fast forward) and the buttons of the tester
// dialogs and the report.
#pragma once

#include "InterpretTypes.h"
#include "Report.h"
#include "UiTexts.h"

#include <QElapsedTimer>
#include <QWidget>

#include <array>

class QFrame;
class QPushButton;
class QTimer;
class QToolButton;

namespace kalverin {

class PlotStrip;
class Session;

class ParamsPage : public QWidget {
    Q_OBJECT
public:
    ParamsPage(Session &session, QWidget *parent = nullptr);

    void applyTexts(const UiTexts &texts);

    // ---- strips
    // Binds the parameter of code to the next free strip.
    void addSelectedParam(int code);
    void rebuildSelectedParams(const QList<int> &codes);
    // Binds every strip to the selection as it stands (after the session
    // rebuilt it).
    void bindAllStrips();
    PlotStrip *plotStrip(int i) const { return strips_[static_cast<std::size_t>(i)]; }
    void layoutStrips();
    void applySweep(const Sweep &sweep);
    void replotDirtyStrips();
    void setValueAxisLabelsVisible(bool on);
    // A new connection: empty strips from sample 0.
    void resetForConnection();
    void clearValues();
    // Grey values and a loss mark after the last point (a lost link).
    void markValuesStale(bool stale);
    ReportStrip reportStrip(int k) const;

    // ---- markers
    static QString FormatParamsData(int code, int x, const PlotStrip *strip);
    void ShowMarkerData();
    void DrawMarkers(double x);

    // ---- transport
    bool isPlayDown() const;
    bool isStopDown() const;
    void setPlayDown();
    void setStopDown();
    void btPlayClick();
    void btStopClick();
    void pressPlay();
    void pressStop();
    void stopTimers();

signals:
    void devicesClicked();
    void printClicked();
    void adParamsClicked();
    void setsClicked();

protected:
    bool eventFilter(QObject *o, QEvent *e) override;
    void showEvent(QShowEvent *e) override;

private:
    void bindStrip(int index);
    // Every sample window so that the next sweep lands at the left edge.
    void followNewestSample();
    // Arms the replot timer when a shown strip has something to draw.
    void scheduleReplot();
    void setTransportDown(QToolButton *b);
    void btRewindClick(QToolButton *sender);
    void Timer1Timer();
    void chartPress(PlotStrip *s, Qt::MouseButton b, double x);
    void chartMove(PlotStrip *s, double x);
    void chartRelease(PlotStrip *s);

    Session &session_;
    std::array<PlotStrip *, 7> strips_{};
    bool dragging_ = false;
    QWidget *mPanel1 = nullptr;
    QFrame *mPanel2 = nullptr;
    QToolButton *btRewind = nullptr, *btStop = nullptr, *btPlay = nullptr, *btFF = nullptr;
    QPushButton *btDevices = nullptr, *btPrint = nullptr, *btAdParams = nullptr, *btSets = nullptr;
    QTimer *Timer1 = nullptr, *replotTimer_ = nullptr;
    QElapsedTimer lastReplot_;
    bool timersStopped_ = false;
};

} // namespace kalverin
