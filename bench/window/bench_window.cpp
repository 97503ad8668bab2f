// The live window against a car-paced ECU with seven parameters.
//  1. The virtual ML4.1 in the process (what the window offers): CPU per
//     sweep and % of one core by thread, the emulator's thread apart.
//  2. kalverin-ecusim --realtime as a process of its own on a typed device
//     path, as a user runs it: the window process alone, by thread, and
//     the emulator process beside it; then the same numbers of wake-ups
//     by two bare threads (the wire's floor on this machine).
//  3. Idle: disconnected (right after a disconnect, then the next stretch),
//     and connected with the Parameters tab not shown.
//  4. Asked for speed, memory growth per recorded point.
//  5. The sweep publication, batched replot and paint of seven strips
//     alone: 100 recorded points per strip against 1,000,000 (the flatness
//     ratio).
// Waits run the event loop until a signal or a deadline (no polling), so
// the figures are the window's own.
//
//   bench_window [--sweeps N] [--fast-sweeps N] [--idle-seconds S]
//   bench_window --replot      step 5 alone
//   bench_window --connect N   time from the connect click to the complete
//                              identification, Auto and fixed type, first
//                              and repeat connect, paced virtual ML4.1 and
//                              M1.5: median and worst of N each
#include "PlotStrip.h"
#include "PortHistory.h"
#include "ProcessUsage.h"
#include "TFormMain.h"
#include "VirtualEcuPort.h"
#include "WireFloor.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QMessageBox>
#include <QPushButton>
#include <QProcess>
#include <QSettings>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <qcustomplot.h>

#include <csignal>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <vector>

using namespace kalverin;
using kalverin::bench::cpuMs;
using kalverin::bench::rssKiB;
using kalverin::bench::measureWireFloor;
using kalverin::bench::WireFloor;

namespace {

// Time (ns) of one sweep of seven values at sample `sample`, the replot
// of the dirty strips and the window's paint.
qint64 sweepStep(TFormMain &w, int sample)
{
    Sweep s;
    s.generation = w.session().selectionGeneration();
    s.sampleIndex = sample;
    for (int i = 0; i < 7; ++i)
        s.entries.append({i, 0, 50.0 + (sample * 7 + i) % 40, QString::number(sample)});
    QElapsedTimer e;
    e.start();
    w.applySweep(s);
    w.replotDirtyStrips();
    // The window's paint of what changed, as the event loop does it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
    return e.nsecsElapsed();
}

double median(std::vector<qint64> t)
{
    std::sort(t.begin(), t.end());
    return double(t[t.size() / 2]);
}

// CPU time (ns) and wake-ups (times put on a core) of every thread of a
// process by name (threads of one name added up), from the scheduler's
// own account.  Wake-ups say what a slower or faster machine would pay:
// on a virtual machine each costs far more than on a laptop.
struct ThreadUse {
    double ns = 0;
    double runs = 0;
};
using Usage = std::map<QString, ThreadUse>;

Usage threadCpuNs(const QString &pid = QStringLiteral("self"))
{
    Usage m;
    const QString base = QStringLiteral("/proc/%1/task").arg(pid);
    for (const QString &task : QDir(base).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(base + QLatin1Char('/') + task + QStringLiteral("/comm"));
        QFile sched(base + QLatin1Char('/') + task + QStringLiteral("/schedstat"));
        if (!comm.open(QIODevice::ReadOnly) || !sched.open(QIODevice::ReadOnly))
            continue;
        const QString name = QString::fromLocal8Bit(comm.readAll().trimmed());
        const QList<QByteArray> f = sched.readAll().trimmed().split(' ');
        m[name].ns += f.value(0).toDouble();
        m[name].runs += f.value(2).toDouble();
    }
    return m;
}

double totalNs(const Usage &m)
{
    double t = 0;
    for (const auto &[n, v] : m)
        t += v.ns;
    return t;
}

Usage minus(const Usage &a, const Usage &b)
{
    Usage d;
    for (const auto &[n, v] : a) {
        const ThreadUse o = b.count(n) ? b.at(n) : ThreadUse{};
        d[n] = {v.ns - o.ns, v.runs - o.runs};
    }
    return d;
}

// Runs the event loop until done() is true after one of the signals that
// may change it, or until ms have passed.
template <class Sender, class Signal>
bool runUntil(Sender *sender, Signal signal, const std::function<bool()> &done, int ms)
{
    if (done())
        return true;
    QEventLoop loop;
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
    const auto c = QObject::connect(sender, signal, &loop, [&] {
        if (done())
            loop.quit();
    });
    deadline.start(ms);
    loop.exec();
    QObject::disconnect(c);
    return done();
}

// The event loop for ms, nothing else.
void idle(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

QTabWidget *tabs(TFormMain &w) { return w.findChild<QTabWidget *>(QStringLiteral("PageControl1")); }

bool connectWindow(TFormMain &w, int ms = 60000)
{
    tabs(w)->setCurrentIndex(0);
    Session &s = w.session();
    QEventLoop loop;
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
    bool identified = false;
    QObject::connect(&s, &Session::identificationCompleted, &loop, [&] {
        identified = true;
        loop.quit();
    });
    QObject::connect(&s, &Session::noConnection, &loop, &QEventLoop::quit);
    QObject::connect(&s, &Session::connectionLost, &loop, &QEventLoop::quit);
    // The last run was kept in the recordings folder: the connect asks
    // nothing.
    w.btConnClick();
    deadline.start(ms);
    if (w.session().state() != Session::State::Disconnected)
        loop.exec();
    // The window's own handler of the same signal may still be queued.
    QCoreApplication::processEvents();
    return identified && w.isConnected();
}

void disconnectWindow(TFormMain &w)
{
    if (!w.isConnected())
        return;
    auto *btConn = w.findChild<QToolButton *>(QStringLiteral("btConn"));
    btConn->click();
    runUntil(&w.session(), &Session::connectionLost, [&] { return !w.isConnected(); }, 30000);
    // The port closes on the worker; let it be released.
    idle(300);
}

struct LiveRun {
    int sweeps = 0;
    double wallS = 0;
    double cpuS = 0;
    long rssGrowthKiB = 0;
    long points = 0;
    Usage threads;
    Usage sim;   // the emulator process over the same stretch, when given
};

// Plays the seven parameters on the connected window and measures `sweeps`
// sweeps after the first two.
bool liveRun(TFormMain &w, int sweeps, LiveRun *out, qint64 simPid = 0)
{
    tabs(w)->setCurrentIndex(1);
    if (!w.isPlayDown())
        w.pressPlay();
    PlotStrip *s0 = w.plotStrip(0);
    Session &s = w.session();
    if (!runUntil(&s, &Session::sweepCompleted, [&] { return s0->pointCount() >= 2; }, 30000))
        return false;
    const int first = s0->pointCount();
    long pointsBefore = 0;
    for (int i = 0; i < 7; ++i)
        pointsBefore += w.plotStrip(i)->pointCount();
    QElapsedTimer wall;
    const long rss0 = rssKiB();
    const double cpu0 = cpuMs();
    const auto t0 = threadCpuNs();
    const Usage sim0 = simPid > 0 ? threadCpuNs(QString::number(simPid)) : Usage{};
    wall.start();
    const bool ok = runUntil(
        &s, &Session::sweepCompleted, [&] { return s0->pointCount() >= first + sweeps || !w.isConnected(); },
        std::max(60000, sweeps * 2000));
    out->cpuS = (cpuMs() - cpu0) / 1000.0;
    out->wallS = double(wall.nsecsElapsed()) / 1e9;
    out->threads = minus(threadCpuNs(), t0);
    if (simPid > 0)
        out->sim = minus(threadCpuNs(QString::number(simPid)), sim0);
    out->rssGrowthKiB = rssKiB() - rss0;
    out->sweeps = s0->pointCount() - first;
    out->points = -pointsBefore;
    for (int i = 0; i < 7; ++i)
        out->points += w.plotStrip(i)->pointCount();
    return ok && out->sweeps >= sweeps;
}

void printThreads(const Usage &threads, double wallS, int sweeps)
{
    // CPU per wake-up tells a costlier wake-up (a write that wakes the
    // kernel's pseudo-terminal worker, a switch on a busy core) from more
    // of them.
    std::printf("  by thread: ms CPU per sweep / %% of one core / wake-ups per second / us CPU per wake-up\n");
    for (const auto &[name, u] : threads)
        if (u.ns > 0)
            std::printf("    %-16s %8.3f %8.3f %8.1f %8.1f\n", qPrintable(name), u.ns / 1e6 / std::max(1, sweeps),
                        100.0 * u.ns / 1e9 / wallS, u.runs / wallS, u.runs > 0 ? u.ns / 1e3 / u.runs : 0.0);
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

// CPU of the whole process pid in ns (all its threads).
double processCpuNs(qint64 pid) { return totalNs(threadCpuNs(QString::number(pid))); }

QString startSim(QProcess &p, const QStringList &args)
{
    p.start(QStringLiteral(KALVERIN_BINARY_DIR "/bin/kalverin-ecusim"), args);
    if (!p.waitForStarted(10000))
        return {};
    QElapsedTimer t;
    t.start();
    while (!p.canReadLine() && t.elapsed() < 10000 && p.state() == QProcess::Running)
        p.waitForReadyRead(100);
    const QString line = QString::fromLocal8Bit(p.readLine()).trimmed();
    return line.startsWith(QLatin1String("PTY ")) ? line.mid(4) : QString();
}

void usePort(TFormMain &w, int comPort, const QString &path)
{
    QSettings &st = w.settings();
    st.setValue(QStringLiteral("COMPort"), comPort);
    st.setValue(QStringLiteral("PortPath"), path);
    st.sync();
}

// The time from the connect click to the complete identification, ms.
double timedConnect(TFormMain &w)
{
    QElapsedTimer t;
    t.start();
    if (!connectWindow(w, 60000))
        return -1;
    const double ms = double(t.nsecsElapsed()) / 1e6;
    disconnectWindow(w);
    return ms;
}

int connectBench(TFormMain &w, int n)
{
    std::printf("connect click to complete identification, paced virtual ECUs, %d connects each:\n", n);
    std::printf("  %-6s %-6s %-7s %10s %10s\n", "ECU", "type", "connect", "median s", "worst s");
    for (int ecu : {int(EcuML41), int(EcuM15)}) {
        usePort(w, ecu, QString()); // the list's virtual ECU of that type
        for (int setting : {int(SettingAuto), ecu == EcuML41 ? int(SettingML41) : int(SettingM15)}) {
            w.setEcuTypeSetting(setting);
            for (bool repeat : {false, true}) {
                std::vector<double> t;
                for (int k = 0; k < n; ++k) {
                    QSettings &st = w.settings();
                    if (!repeat) {
                        st.remove(QLatin1String(porthistory::kArray));
                        st.remove(QLatin1String(porthistory::kOldGroup));
                    }
                    else if (k == 0 && timedConnect(w) < 0) // the connect the repeat follows
                        return 1;
                    st.sync();
                    const double ms = timedConnect(w);
                    if (ms < 0) {
                        std::printf("connect failed\n");
                        return 1;
                    }
                    t.push_back(ms / 1000.0);
                }
                std::sort(t.begin(), t.end());
                std::printf("  %-6s %-6s %-7s %10.2f %10.2f\n", ecu == EcuML41 ? "ML4.1" : "M1.5",
                            setting == SettingAuto ? "Auto" : "fixed", repeat ? "repeat" : "first",
                            t[t.size() / 2], t.back());
                std::fflush(stdout);
            }
        }
    }
    return 0;
}

// 5. Flatness of a sweep's cost with the recording's length.
void replotBench(TFormMain &w)
{
    tabs(w)->setCurrentIndex(1);
    QCoreApplication::processEvents();
    w.replotDirtyStrips();

    // Both recordings are kept and the rounds alternate between them, so a
    // change of the machine's pace during the run falls on both alike and
    // leaves the ratio alone.
    const int rounds = 300;
    const int warmUp = 50;
    const int big = 1000000;
    QCoreApplication::processEvents();
    const long before = rssKiB();
    fill(w, big);
    const long after = rssKiB();
    using Series = QSharedPointer<QCPGraphDataContainer>;
    std::vector<Series> longRec, shortRec;
    for (int i = 0; i < 7; ++i)
        longRec.push_back(w.plotStrip(i)->series()->data());
    fill(w, 100); // a fresh series each; the long ones are kept above
    for (int i = 0; i < 7; ++i)
        shortRec.push_back(w.plotStrip(i)->series()->data());
    // The series and the window as the strips would show them, painted
    // before the timed step.
    const auto use = [&w](const std::vector<Series> &rec, int next) {
        for (int i = 0; i < 7; ++i) {
            PlotStrip *s = w.plotStrip(i);
            s->series()->setData(rec[std::size_t(i)]);
            s->setWindow(next - 51, next - 1);
        }
        w.replotDirtyStrips();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
    };
    std::vector<qint64> tShort, tLong;
    int nextShort = 151;
    int nextLong = 51 + big;
    for (int r = 0; r < warmUp + rounds; ++r) {
        use(shortRec, nextShort);
        const qint64 a = sweepStep(w, nextShort++);
        use(longRec, nextLong);
        const qint64 b = sweepStep(w, nextLong++);
        if (r >= warmUp) {
            tShort.push_back(a);
            tLong.push_back(b);
        }
    }
    const double small = median(tShort);
    const double large = median(tLong);

    const double bytesPerPoint = (after - before) * 1024.0 / (7.0 * big);
    std::printf("sweep + replot + paint of 7 strips, 100 points per strip:       %9.1f us\n", small / 1000.0);
    std::printf("sweep + replot + paint of 7 strips, 1000000 points per strip:   %9.1f us\n", large / 1000.0);
    std::printf("ratio long / short recording:                                   %9.3f (target <= 1.05)\n",
                large / small);
    std::printf("memory per recorded point:                                      %9.1f bytes (target <= 40)\n",
                bytesPerPoint);
}

} // namespace

int main(int argc, char **argv)
{
    // Offscreen unless a display is asked for (QT_QPA_PLATFORM=xcb under
    // Xvfb with a window manager is what a user's desktop costs).
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    const auto argInt = [&](const char *name, int def) {
        const int i = args.indexOf(QString::fromLatin1(name));
        return i >= 0 && i + 1 < args.size() ? args[i + 1].toInt() : def;
    };
    const int pacedSweeps = argInt("--sweeps", 100);
    const int fastSweeps = argInt("--fast-sweeps", 10000);
    const int idleSeconds = argInt("--idle-seconds", 20);
    const int connects = argInt("--connect", 0);
    QTemporaryDir dir;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir.path());
    // The sessions the window keeps go there too, not into the user's folder.
    qputenv("XDG_DATA_HOME", QFile::encodeName(dir.path() + QStringLiteral("/data-home")));
    QDir::setCurrent(QStringLiteral(KALVERIN_SOURCE_DIR "/data"));
    {
        QSettings s(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Kalverin"), QStringLiteral("Kalverin"));
        for (const char *f : {"ES", "IGN", "INJ", "AFS", "BAT", "AT", "CT"})
            s.setValue(QString::fromLatin1(f), 1);
        s.setValue(QStringLiteral("COMPort"), 0); // the virtual ML4.1
    }
    qunsetenv("KALVERIN_VIRTUAL_ECU");
    TFormMain w;
    w.resize(900, 640);
    w.show();
    if (!QTest::qWaitForWindowExposed(&w))
        return 1;

    if (connects > 0) {
        const int rc = connectBench(w, connects);
        w.close();
        return rc;
    }

    if (args.contains(QStringLiteral("--replot"))) {
        replotBench(w);
        w.close();
        return 0;
    }

    // 1. At a car's pace, the virtual ML4.1 the window offers.
    w.setEcuTypeSetting(SettingML41);
    LiveRun paced;
    if (!connectWindow(w) || !liveRun(w, pacedSweeps, &paced)) {
        std::printf("live run at a car's pace failed after %d sweeps\n", paced.sweeps);
        return 1;
    }
    disconnectWindow(w);
    {
        const double ecuS = paced.threads.count(QStringLiteral("kalverin-vecu"))
                                ? paced.threads.at(QStringLiteral("kalverin-vecu")).ns / 1e9
                                : 0.0;
        std::printf("live window, 7 parameters, virtual ML4.1 in the process at a car's pace, %d sweeps:\n",
                    paced.sweeps);
        std::printf("  %.2f sweeps/s; whole process %.2f ms CPU per sweep, %.2f %% of one core\n",
                    paced.sweeps / paced.wallS, 1000.0 * paced.cpuS / paced.sweeps, 100.0 * paced.cpuS / paced.wallS);
        std::printf("  without the virtual ECU's thread: %.2f ms CPU per sweep, %.2f %% of one core (target <= 1.0)\n",
                    1000.0 * (paced.cpuS - ecuS) / paced.sweeps, 100.0 * (paced.cpuS - ecuS) / paced.wallS);
        std::printf("  the virtual ECU's thread: %.2f %% of one core (target <= 0.5)\n", 100.0 * ecuS / paced.wallS);
        printThreads(paced.threads, paced.wallS, paced.sweeps);
    }

    // 2. kalverin-ecusim --realtime as its own process, on a typed path.
    {
        QProcess sim;
        const QString pty = startSim(sim, {QStringLiteral("--ecu"), QStringLiteral("ml41"), QStringLiteral("--realtime")});
        if (pty.isEmpty()) {
            std::printf("kalverin-ecusim did not start\n");
            return 1;
        }
        usePort(w, 0, pty);
        LiveRun ext;
        const bool ok = connectWindow(w) && liveRun(w, pacedSweeps, &ext, sim.processId());
        disconnectWindow(w);
        usePort(w, 0, QString());
        // The emulator alone with nobody on its line.
        const double simIdle0 = processCpuNs(sim.processId());
        QElapsedTimer idleWall;
        idleWall.start();
        idle(5000);
        const double simIdleNs = processCpuNs(sim.processId()) - simIdle0;
        const double simIdleS = double(idleWall.nsecsElapsed()) / 1e9;
        ::kill(pid_t(sim.processId()), SIGTERM);
        sim.waitForFinished(10000);
        if (!ok) {
            std::printf("live run against kalverin-ecusim failed after %d sweeps\n", ext.sweeps);
            return 1;
        }
        std::printf("live window, 7 parameters, kalverin-ecusim --realtime as its own process, %d sweeps:\n",
                    ext.sweeps);
        std::printf("  %.2f sweeps/s; window process %.2f ms CPU per sweep, %.2f %% of one core (target <= 1.0)\n",
                    ext.sweeps / ext.wallS, 1000.0 * ext.cpuS / ext.sweeps, 100.0 * ext.cpuS / ext.wallS);
        printThreads(ext.threads, ext.wallS, ext.sweeps);
        std::printf("  kalverin-ecusim over the same sweeps: %.3f ms CPU per sweep, %.2f %% of one core (target <= 0.5)\n",
                    totalNs(ext.sim) / 1e6 / std::max(1, ext.sweeps), 100.0 * totalNs(ext.sim) / 1e9 / ext.wallS);
        printThreads(ext.sim, ext.wallS, ext.sweeps);
        std::printf("  kalverin-ecusim with nobody on its line: %.3f %% of one core\n", 100.0 * simIdleNs / 1e9 / simIdleS);

        // The same numbers of wake-ups by bare threads: what this machine
        // charges for the wire alone, whoever is on it.
        const double linkWakes = ext.threads.count(QStringLiteral("kalverin-link"))
                                     ? ext.threads.at(QStringLiteral("kalverin-link")).runs / ext.wallS
                                     : 0.0;
        double simWakes = 0;
        for (const auto &[n, u] : ext.sim)
            simWakes += u.runs / ext.wallS;
        const int floorSeconds = 10;
        const WireFloor readFloor = measureWireFloor(int(linkWakes + 0.5), floorSeconds);
        const WireFloor writeFloor = measureWireFloor(int(simWakes + 0.5), floorSeconds);
        if (readFloor.ok && writeFloor.ok) {
            const double windowPct = 100.0 * ext.cpuS / ext.wallS;
            const double simPct = 100.0 * totalNs(ext.sim) / 1e9 / ext.wallS;
            std::printf("the wire's floor here: bare threads on a pseudo-terminal, no event loop, no protocol, %d s each, %s:\n",
                        floorSeconds,
                        readFloor.realtime && writeFloor.realtime ? "at real-time priority as the link and the emulator"
                                                                  : "real-time priority refused");
            std::printf("  a reader woken for each of %.0f bytes/s (the link thread's wake-ups): %.2f %% of one core, "
                        "%.1f us per wake-up\n",
                        linkWakes, readFloor.readerPercent, readFloor.readerUsPerWake);
            std::printf("  a writer sleeping to each of %.0f deadlines/s (the emulator's wake-ups): %.2f %% of one core, "
                        "%.1f us per wake-up\n",
                        simWakes, writeFloor.writerPercent, writeFloor.writerUsPerWake);
            std::printf("  window process / reader's floor: %.2f; above the floor: %.2f %% of one core\n",
                        readFloor.readerPercent > 0 ? windowPct / readFloor.readerPercent : 0.0,
                        windowPct - readFloor.readerPercent);
            std::printf("  kalverin-ecusim / writer's floor: %.2f; above the floor: %.2f %% of one core\n",
                        writeFloor.writerPercent > 0 ? simPct / writeFloor.writerPercent : 0.0,
                        simPct - writeFloor.writerPercent);
        } else {
            std::printf("the wire's floor: the pseudo-terminal could not be opened\n");
        }
    }

    // 3. Idle.
    {
        const auto idleFigure = [&](const char *what) {
            const auto t0 = threadCpuNs();
            QElapsedTimer wall;
            wall.start();
            idle(idleSeconds * 1000);
            const auto d = minus(threadCpuNs(), t0);
            const double s = double(wall.nsecsElapsed()) / 1e9;
            std::printf("idle, %s: %.3f %% of one core (target <= 0.1)\n", what, 100.0 * totalNs(d) / 1e9 / s);
            printThreads(d, s, 1);
        };
        tabs(w)->setCurrentIndex(0);
        // The first stretch still holds the last disconnect's after-work
        // (the session kept, the emulator's port gone); the second is the
        // window left alone.
        idleFigure("disconnected, right after a disconnect");
        idleFigure("disconnected, the next stretch");
        w.setEcuTypeSetting(SettingML41);
        if (!connectWindow(w)) {
            std::printf("connect for the idle figure failed\n");
            return 1;
        }
        idleFigure("connected to the in-process virtual ML4.1, ECU tab shown (the ECU's thread included)");
        disconnectWindow(w);
    }

    // 4. Speed asked for, to record enough points to see the memory.
    qputenv("KALVERIN_VIRTUAL_ECU", "fast");
    LiveRun fast;
    if (!connectWindow(w) || !liveRun(w, fastSweeps, &fast)) {
        std::printf("live run asked for speed failed after %d sweeps\n", fast.sweeps);
        return 1;
    }
    disconnectWindow(w);
    std::printf("live window, 7 parameters, virtual ML4.1 asked for speed, %d sweeps:\n", fast.sweeps);
    // The whole process's growth: the link trace's ring (bounded, an hour
    // of the line) fills as well.  The plots' own share is step 5's figure.
    std::printf("  %.1f sweeps/s, %.3f ms CPU per sweep; process growth per recorded point %.1f bytes (%ld points, "
                "%ld KiB, the link trace's ring filling included; the plots' own share is below)\n",
                fast.sweeps / fast.wallS, 1000.0 * fast.cpuS / fast.sweeps,
                fast.rssGrowthKiB * 1024.0 / std::max(1L, fast.points), fast.points, fast.rssGrowthKiB);
    printThreads(fast.threads, fast.wallS, fast.sweeps);

    replotBench(w);
    w.close();
    return 0;
}
