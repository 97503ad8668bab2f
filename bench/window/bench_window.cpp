// The live window against the virtual ML4.1 with seven parameters: at a
// car's pace for a fixed number of sweeps, CPU seconds per sweep and CPU %
// of one core (the whole process: window, connection worker and the
// emulator's thread), and then, asked for speed, memory growth per recorded
// point (resident memory, everything included).  Then the sweep publication
// and batched replot of seven strips alone: 100 recorded points per strip
// against 1,000,000 per strip, and the memory one point takes.
//
//   bench_window [--sweeps N] [--fast-sweeps N]   (default 100 and 10000)
#include "PlotStrip.h"
#include "ProcessUsage.h"
#include "TFormMain.h"
#include "VirtualEcuPort.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSettings>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <vector>

using namespace kalverin;
using kalverin::bench::cpuMs;
using kalverin::bench::rssKiB;

namespace {

// Median time (ns) of one sweep of seven values plus the replot of the
// dirty strips, over `rounds` rounds.
double measure(TFormMain &w, int firstSample, int rounds)
{
    std::vector<qint64> t;
    t.reserve(static_cast<std::size_t>(rounds));
    for (int r = 0; r < rounds; ++r) {
        Sweep s;
        s.generation = w.session().selectionGeneration();
        s.sampleIndex = firstSample + r;
        for (int i = 0; i < 7; ++i)
            s.entries.append({i, 0, 50.0 + (r * 7 + i) % 40, QString::number(r)});
        QElapsedTimer e;
        e.start();
        w.applySweep(s);
        w.replotDirtyStrips();
        t.push_back(e.nsecsElapsed());
    }
    std::sort(t.begin(), t.end());
    return double(t[t.size() / 2]);
}

// CPU ticks of every thread by name (threads of one name added up).
std::map<QString, long> threadTicks()
{
    std::map<QString, long> m;
    for (const QString &task : QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile f(QStringLiteral("/proc/self/task/%1/stat").arg(task));
        if (!f.open(QIODevice::ReadOnly))
            continue;
        const QByteArray st = f.readAll();
        const int open = st.indexOf('('), close = st.lastIndexOf(')');
        const QList<QByteArray> rest = st.mid(close + 2).split(' ');
        if (open < 0 || close < 0 || rest.size() < 13)
            continue;
        // Fields 14 and 15 (utime, stime) are 11 and 12 after the state.
        m[QString::fromLatin1(st.mid(open + 1, close - open - 1))] += rest[11].toLong() + rest[12].toLong();
    }
    return m;
}

bool waitFor(const std::function<bool()> &pred, int ms)
{
    return QTest::qWaitFor(pred, ms);
}

struct LiveRun {
    int sweeps = 0;
    double wallS = 0;
    double cpuS = 0;
    long rssGrowthKiB = 0;
    long points = 0;
    std::map<QString, long> ticks;
};

// Connects the window to the virtual ML4.1 its port list offers, plays the
// seven parameters and measures `sweeps` sweeps after the first one.
bool liveRun(TFormMain &w, int sweeps, LiveRun *out)
{
    auto *btConn = w.findChild<QToolButton *>(QStringLiteral("btConn"));
    auto *tabs = w.findChild<QTabWidget *>(QStringLiteral("PageControl1"));
    tabs->setCurrentIndex(0);
    w.btConnClick();
    if (!waitFor([&] { return w.isConnected() && w.session().tabChangeAllowed(); }, 30000))
        return false;
    tabs->setCurrentIndex(1);
    if (!w.isPlayDown())
        w.pressPlay();
    PlotStrip *s0 = w.plotStrip(0);
    if (!waitFor([&] { return s0->pointCount() >= 2; }, 30000))
        return false;
    const int first = s0->pointCount();
    long pointsBefore = 0;
    for (int i = 0; i < 7; ++i)
        pointsBefore += w.plotStrip(i)->pointCount();
    QElapsedTimer wall;
    const long rss0 = rssKiB();
    const double cpu0 = cpuMs();
    const auto ticks0 = threadTicks();
    wall.start();
    const bool ok = waitFor([&] { return s0->pointCount() >= first + sweeps || !w.isConnected(); },
                            std::max(60000, sweeps * 2000));
    out->cpuS = (cpuMs() - cpu0) / 1000.0;
    out->wallS = double(wall.nsecsElapsed()) / 1e9;
    out->rssGrowthKiB = rssKiB() - rss0;
    out->sweeps = s0->pointCount() - first;
    out->points = -pointsBefore;
    for (int i = 0; i < 7; ++i)
        out->points += w.plotStrip(i)->pointCount();
    for (const auto &[name, t] : threadTicks())
        out->ticks[name] = t - (ticks0.count(name) ? ticks0.at(name) : 0);
    btConn->click(); // disconnect
    waitFor([&] { return !w.isConnected() && btConn->isEnabled(); }, 30000);
    return ok && w.isConnected() == false && out->sweeps >= sweeps;
}

void printThreads(const LiveRun &r)
{
    const double hz = double(::sysconf(_SC_CLK_TCK));
    std::printf("  CPU by thread:");
    for (const auto &[name, t] : r.ticks)
        if (t > 0)
            std::printf("  %s %.2f s", qPrintable(name), double(t) / hz);
    std::printf("\n");
}

void fill(TFormMain &w, int points)
{
    for (int i = 0; i < 7; ++i) {
        PlotStrip *s = w.plotStrip(i);
        s->clearSeries();
        for (int k = 0; k < points; ++k)
            s->appendPoint(51 + k, 50.0 + (k % 40));
        const double m = 51 + points - 1;
        s->setWindow(m - 50, m);
    }
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    const auto argInt = [&](const char *name, int def) {
        const int i = args.indexOf(QString::fromLatin1(name));
        return i >= 0 && i + 1 < args.size() ? args[i + 1].toInt() : def;
    };
    const int pacedSweeps = argInt("--sweeps", 100);
    const int fastSweeps = argInt("--fast-sweeps", 10000);
    QTemporaryDir dir;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir.path());
    QDir::setCurrent(QStringLiteral(KALVERIN_SOURCE_DIR "/data"));
    {
        QSettings s(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Kalverin"), QStringLiteral("Kalverin"));
        for (const char *f : {"ES", "IGN", "INJ", "AFS", "BAT", "AT", "CT"})
            s.setValue(QString::fromLatin1(f), 1);
        s.setValue(QStringLiteral("COMPort"), 0); // the virtual ML4.1
    }
    TFormMain w;
    w.resize(900, 640);
    w.show();
    if (!QTest::qWaitForWindowExposed(&w))
        return 1;

    // At a car's pace: what the window offers by default.
    qunsetenv("KALVERIN_VIRTUAL_ECU");
    LiveRun paced;
    if (!liveRun(w, pacedSweeps, &paced)) {
        std::printf("live run at a car's pace failed after %d sweeps\n", paced.sweeps);
        return 1;
    }
    std::printf("live window, 7 parameters, virtual ML4.1 at a car's pace (8861 baud, ECU delays), %d sweeps:\n",
                paced.sweeps);
    std::printf("  %.2f sweeps/s, %.2f ms CPU per sweep, %.2f %% of one core (target < 5)\n",
                paced.sweeps / paced.wallS, 1000.0 * paced.cpuS / paced.sweeps, 100.0 * paced.cpuS / paced.wallS);
    printThreads(paced);
    {
        // The emulator's thread stands in for the car: without it, what the
        // tester itself costs.
        const double hz = double(::sysconf(_SC_CLK_TCK));
        const double ecuS = paced.ticks.count(QStringLiteral("kalverin-vecu"))
                                ? double(paced.ticks.at(QStringLiteral("kalverin-vecu"))) / hz
                                : 0.0;
        std::printf("  without the virtual ECU's thread: %.2f ms CPU per sweep, %.2f %% of one core\n",
                    1000.0 * (paced.cpuS - ecuS) / paced.sweeps, 100.0 * (paced.cpuS - ecuS) / paced.wallS);
    }
    // Speed asked for, to record enough points to see the memory.
    qputenv("KALVERIN_VIRTUAL_ECU", "fast");
    LiveRun fast;
    if (!liveRun(w, fastSweeps, &fast)) {
        std::printf("live run asked for speed failed after %d sweeps\n", fast.sweeps);
        return 1;
    }
    std::printf("live window, 7 parameters, virtual ML4.1 asked for speed, %d sweeps:\n", fast.sweeps);
    std::printf("  %.1f sweeps/s, %.3f ms CPU per sweep; memory per recorded point %.1f bytes (%ld points, "
                "%ld KiB; target <= 40)\n",
                fast.sweeps / fast.wallS, 1000.0 * fast.cpuS / fast.sweeps,
                fast.rssGrowthKiB * 1024.0 / std::max(1L, fast.points), fast.points, fast.rssGrowthKiB);
    printThreads(fast);

    w.findChild<QTabWidget *>(QStringLiteral("PageControl1"))->setCurrentIndex(1);
    QCoreApplication::processEvents();
    w.replotDirtyStrips();

    const int rounds = 300;
    fill(w, 100);
    measure(w, 151, 50);   // warm-up
    fill(w, 100);
    const double small = measure(w, 151, rounds);

    for (int i = 0; i < 7; ++i)
        w.plotStrip(i)->clearSeries();
    QCoreApplication::processEvents();
    const long before = rssKiB();
    const int big = 1000000;
    fill(w, big);
    const long after = rssKiB();
    const double large = measure(w, 51 + big, rounds);

    const double bytesPerPoint = (after - before) * 1024.0 / (7.0 * big);
    std::printf("sweep + batched replot of 7 strips, 100 points per strip:       %9.1f us\n", small / 1000.0);
    std::printf("sweep + batched replot of 7 strips, 1000000 points per strip:   %9.1f us\n", large / 1000.0);
    std::printf("ratio long / short recording:                                   %9.3f (target <= 1.3)\n",
                large / small);
    std::printf("memory per recorded point:                                      %9.1f bytes (target <= 40)\n",
                bytesPerPoint);
    w.close();
    return 0;
}
