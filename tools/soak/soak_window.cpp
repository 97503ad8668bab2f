// Soak driver: the real window (offscreen) against the virtual ML4.1 at a
// car's pace with seven parameters plotting.  Every few minutes the line
// fails in one of six ways (silence, a cut block, a block too long, wrong
// complements, a missing echo, the adapter unplugged); the driver clicks
// Connect again after each loss.  The tester checks no complement value, so
// wrong complements must leave the sweeps running ("tolerated"); the driver
// then disconnects by hand and connects again.  Once a minute it prints the process's
// resident memory, threads, open descriptors, CPU use and the recording,
// and at the end whether every fault ended in a loss and a reconnect, and
// what the recordings folder kept (a recording per session, a trace per
// loss).  No dialog may stop it: one that shows ends the soak at once with
// its text (exit 3), since a mechanic would be stopped by it too.
//
//   kalverin-soak [--minutes M] [--fault-every S] [--report-every S]
//                 [--first-fault 0..5] [--expect-losses N] [--show-threads]
//                 [--no-keep]
//
// --no-keep switches the keeping of sessions off, as a user may: the
// window then asks about the lost session's recording before it connects
// again, and the soak has to stop on that question (the test command
// checks that it does).
// Exit status 0 when every fault was followed by a loss and a reconnect
// (and, with --expect-losses, at least N losses of two kinds or more).
#include "PlotStrip.h"
#include "ProcessUsage.h"
#include "SessionKeeper.h"
#include "TFormMain.h"
#include "VirtualEcuPort.h"

#include <QApplication>
#include <QDateTime>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMessageBox>
#include <QSettings>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <set>

using namespace kalverin;
using kalverin::bench::cpuMs;
using kalverin::bench::rssKiB;

namespace {

int countDir(const char *dir)
{
    return int(QDir(QString::fromLatin1(dir)).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System).size());
}

enum class Fault { Silence, CutBlock, LongBlock, WrongComplement, DropEcho, Unplug };
constexpr Fault kFaults[] = {Fault::Silence,         Fault::CutBlock, Fault::LongBlock,
                             Fault::WrongComplement, Fault::DropEcho, Fault::Unplug};

const char *faultName(Fault f)
{
    switch (f) {
    case Fault::Silence: return "silence";
    case Fault::CutBlock: return "cut block";
    case Fault::LongBlock: return "long block";
    case Fault::WrongComplement: return "wrong complements";
    case Fault::DropEcho: return "missing echo";
    case Fault::Unplug: return "adapter unplugged";
    }
    return "?";
}

// The port of the current connection, reachable from the driver until the
// connection worker destroys it.
struct PortSlot {
    std::mutex m;
    VirtualEcuPort *port = nullptr;
    std::shared_ptr<emu::EcuEmulator> emu;
};

class TrackedPort final : public PortEndpoint {
public:
    TrackedPort(std::unique_ptr<VirtualEcuPort> p, PortSlot *slot) : port_(std::move(p)), slot_(slot)
    {
        std::lock_guard l(slot_->m);
        slot_->port = port_.get();
        slot_->emu = port_->emulator();
    }
    ~TrackedPort() override
    {
        std::lock_guard l(slot_->m);
        if (slot_->port == port_.get())
            slot_->port = nullptr;
    }
    QString devicePath() const override { return port_->devicePath(); }
    QString errorString() const override { return port_->errorString(); }

private:
    std::unique_ptr<VirtualEcuPort> port_;
    PortSlot *slot_;
};

double argNum(const QStringList &args, const QString &name, double def)
{
    const int i = args.indexOf(name);
    return i >= 0 && i + 1 < args.size() ? args[i + 1].toDouble() : def;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qunsetenv("KALVERIN_VIRTUAL_ECU"); // a car's pace
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    const double minutes = argNum(args, QStringLiteral("--minutes"), 60);
    const double faultEvery = argNum(args, QStringLiteral("--fault-every"), 180);
    const double reportEvery = argNum(args, QStringLiteral("--report-every"), 60);
    const int firstFault = int(argNum(args, QStringLiteral("--first-fault"), 0)); // 0..5, in the order above
    const bool showThreads = args.contains(QStringLiteral("--show-threads"));
    const int expectLosses = int(argNum(args, QStringLiteral("--expect-losses"), 0));
    const bool noKeep = args.contains(QStringLiteral("--no-keep"));

    QTemporaryDir dir;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir.path());
    // The sessions the window keeps go there too, not into the user's folder.
    qputenv("XDG_DATA_HOME", QFile::encodeName(dir.path() + QStringLiteral("/data-home")));
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir.path());
    QDir::setCurrent(QStringLiteral(KALVERIN_SOURCE_DIR "/data"));
    {
        QSettings s(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Kalverin"), QStringLiteral("Kalverin"));
        for (const char *f : {"ES", "IGN", "INJ", "AFS", "BAT", "AT", "CT"})
            s.setValue(QString::fromLatin1(f), 1);
        s.setValue(QStringLiteral("COMPort"), 0);
        if (noKeep)
            s.setValue(QStringLiteral("KeepSessions"), 0);
    }

    PortSlot slot;
    int cycle = 0;              // connection attempts so far
    Fault fault = Fault::Silence;
    // Measured on the previous session; a first guess until then.
    double ecuBlocksPerSec = 15;
    double testerBlocksPerSec = 15;

    TFormMain w;
    w.setEndpointChooser([&](int, bool *isVirtual, QString *) -> PortEndpointFactory {
        *isVirtual = true;
        emu::EmuConfig cfg = offeredVirtualEcuConfig(0);
        // Block-numbered faults are placed where the session reaches them
        // after about faultEvery seconds at the rate the last one ran.
        const int ecuN = std::max(20, int(ecuBlocksPerSec * faultEvery));
        const int testerN = std::max(20, int(testerBlocksPerSec * faultEvery));
        {
            switch (fault) {
            case Fault::CutBlock: cfg.cutBlock = ecuN; break;
            case Fault::LongBlock: cfg.longBlock = ecuN; break;
            case Fault::WrongComplement: cfg.wrongComplement = testerN; break;
            case Fault::DropEcho: cfg.dropEcho = testerN; break;
            default: break;
            }
        }
        return [cfg, &slot]() -> std::unique_ptr<PortEndpoint> {
            return std::make_unique<TrackedPort>(std::make_unique<VirtualEcuPort>(cfg), &slot);
        };
    });
    w.resize(900, 640);
    w.show();
    auto *tabs = w.findChild<QTabWidget *>(QStringLiteral("PageControl1"));
    auto *btConn = w.findChild<QToolButton *>(QStringLiteral("btConn"));

    QElapsedTimer clock;
    clock.start();
    const auto nowS = [&] { return double(clock.nsecsElapsed()) / 1e9; };

    enum class State { Idle, Connecting, Connected } state = State::Idle;
    double stateSince = 0, retryAt = 1.0;
    bool faultInjected = false;
    int faults = 0, losses = 0, tolerated = 0, reconnects = 0, failedAttempts = 0, faultsWithoutLoss = 0;
    int pointsAtFault = 0;
    int errorBoxes = 0;
    std::set<Fault> lossKinds;
    long long sweepsDone = 0;
    double faultAt = 0;

    double lastCpu = cpuMs() / 1000.0, lastWall = 0;
    long firstRss = -1;
    int firstThreads = -1, firstFds = -1;
    int maxThreadsDelta = 0, maxFdsDelta = 0;
    double nextReport = reportEvery;

    const auto points = [&] {
        long long n = 0;
        for (int i = 0; i < 7; ++i)
            n += w.plotStrip(i)->pointCount();
        return n;
    };
    const auto endSession = [&](bool lost) {
        const double up = nowS() - stateSince;
        sweepsDone += w.plotStrip(0)->pointCount();
        std::shared_ptr<emu::EcuEmulator> e;
        {
            std::lock_guard l(slot.m);
            e = slot.emu;
        }
        if (e && up > 5) {
            const emu::EmuStats st = e->stats();
            ecuBlocksPerSec = st.ecuBlocks / up;
            testerBlocksPerSec = st.testerBlocks / up;
        }
        if (lost) {
            ++losses;
            lossKinds.insert(fault);
            std::printf("%8.1f s  loss after %.0f s connected (%s%s), %.1f s after the fault\n", nowS(), up,
                        faultName(fault), faultInjected ? "" : ", not injected yet", faultInjected ? nowS() - faultAt : 0.0);
        }
        std::fflush(stdout);
    };

    std::printf("soak: %.1f min, a fault every %.0f s, seven parameters at a car's pace\n", minutes, faultEvery);
    std::printf("   min   RSS KiB  threads  fds  CPU %%  points  sweeps  faults losses tolerated reconnects failed\n");

    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] {
        const double t = nowS();
        switch (state) {
        case State::Idle:
            if (t >= retryAt && !w.isConnected() && btConn->isEnabled()) {
                fault = kFaults[(cycle + firstFault) % 6];
                ++cycle;
                faultInjected = false;
                w.btConnClick();
                state = State::Connecting;
                stateSince = t;
            }
            break;
        case State::Connecting:
            if (w.isConnected() && w.session().tabChangeAllowed()) {
                if (cycle > 1)
                    ++reconnects;
                state = State::Connected;
                stateSince = t;
                tabs->setCurrentIndex(1);
                if (!w.isPlayDown())
                    w.pressPlay();
                // Block faults are armed by the configuration at connect.
                if (fault != Fault::Silence && fault != Fault::Unplug) {
                    faultInjected = true;
                    faultAt = t + faultEvery;
                    ++faults;
                }
            } else if (!w.isConnected() && btConn->isEnabled() && t - stateSince > 3) {
                ++failedAttempts;
                std::printf("%8.1f s  connect attempt failed\n", t);
                state = State::Idle;
                retryAt = t + 2;
                --cycle; // the same fault again
            }
            break;
        case State::Connected:
            if (faultInjected && t < faultAt + 0.3 && t >= faultAt)
                pointsAtFault = w.plotStrip(0)->pointCount();
            if (!w.isConnected()) {
                endSession(true);
                state = State::Idle;
                retryAt = t + 2;
                break;
            }
            if (!faultInjected && t - stateSince >= faultEvery) {
                faultInjected = true;
                faultAt = t;
                pointsAtFault = w.plotStrip(0)->pointCount();
                ++faults;
                if (fault == Fault::Unplug) {
                    std::lock_guard l(slot.m);
                    if (slot.port)
                        slot.port->unplug();
                } else {
                    std::lock_guard l(slot.m);
                    if (slot.emu)
                        slot.emu->setSilent(true);
                }
            }
            if (faultInjected && fault == Fault::WrongComplement && t - faultAt > 30) {
                // The tester checks no complement value: the link carries
                // on.  Recorded as tolerated when sweeps still come in; then
                // a disconnect by hand, and the next fault.
                const bool alive = w.plotStrip(0)->pointCount() > pointsAtFault;
                if (alive)
                    ++tolerated;
                else
                    ++faultsWithoutLoss;
                std::printf("%8.1f s  %s %s\n", t, faultName(fault),
                            alive ? "tolerated: sweeps go on" : "stopped the sweeps without a loss");
                w.btConnClick();
                endSession(false);
                state = State::Idle;
                retryAt = t + 3;
            } else if (faultInjected && t - faultAt > 90) {
                // The fault did not take the connection down: end it by
                // hand so the soak goes on, and count it as a failure.
                ++faultsWithoutLoss;
                std::printf("%8.1f s  %s did not end the connection\n", t, faultName(fault));
                w.btConnClick();
                endSession(false);
                state = State::Idle;
                retryAt = t + 3;
            }
            break;
        }

        // A worker error shows a box the user would close; so does the driver.
        for (QMessageBox *box : w.findChildren<QMessageBox *>(QStringLiteral("workerErrorBox")))
            if (box->isVisible()) {
                ++errorBoxes;
                std::printf("%8.1f s  error box: %s\n", t, qPrintable(box->text().simplified()));
                box->close();
            }

        if (t >= nextReport) {
            nextReport += reportEvery;
            const long rss = rssKiB();
            const int threads = countDir("/proc/self/task");
            const int fds = countDir("/proc/self/fd");
            const double cpu = cpuMs() / 1000.0;
            const double pct = 100.0 * (cpu - lastCpu) / (t - lastWall);
            lastCpu = cpu;
            lastWall = t;
            if (firstRss < 0) {
                firstRss = rss;
                firstThreads = threads;
                firstFds = fds;
            }
            maxThreadsDelta = std::max(maxThreadsDelta, threads - firstThreads);
            maxFdsDelta = std::max(maxFdsDelta, fds - firstFds);
            std::printf("%6.1f %9ld %8d %4d %6.2f %7lld %7lld %7d %6d %9d %10d %6d\n", t / 60, rss, threads, fds, pct,
                        points(), sweepsDone + (state == State::Connected ? w.plotStrip(0)->pointCount() : 0), faults, losses,
                        tolerated, reconnects, failedAttempts);
            if (showThreads) {
                QStringList names;
                for (const QString &task : QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
                    QFile f(QStringLiteral("/proc/self/task/%1/comm").arg(task));
                    if (f.open(QIODevice::ReadOnly))
                        names << QString::fromUtf8(f.readAll()).trimmed();
                }
                std::printf("       threads: %s\n", qPrintable(names.join(QStringLiteral(", "))));
            }
            std::fflush(stdout);
        }
        if (t >= minutes * 60.0 && state != State::Connecting) {
            tick.stop();
            const bool connected = state == State::Connected;
            const int pending = connected && faultInjected ? 1 : 0;
            const long rss = rssKiB();
            std::printf("end: %.1f min, %d faults, %d losses, %d tolerated, %d reconnects, %d failed attempts, %d faults "
                        "without a loss, %d error boxes; RSS %ld KiB (first report %ld), threads %+d, fds %+d at most over the first "
                        "report\n",
                        t / 60, faults, losses, tolerated, reconnects, failedAttempts, faultsWithoutLoss, errorBoxes, rss, firstRss,
                        maxThreadsDelta, maxFdsDelta);
            const bool ok = faultsWithoutLoss == 0 && losses + tolerated >= faults - pending
                            && reconnects >= losses + tolerated - (connected ? 0 : 1);
            // Every session was kept: a recording for each that swept, and
            // beside each lost one its trace.
            int csvs = 0, traces = 0;
            qint64 rows = 0;
            for (const KeptSession &k : listKeptSessions(keptSessionsFolder()))
                for (const QString &f : k.files) {
                    if (f.endsWith(QLatin1String(".trace"))) {
                        ++traces;
                    } else {
                        ++csvs;
                        QFile in(f);
                        if (in.open(QIODevice::ReadOnly))
                            rows += in.readAll().count('\n');
                    }
                }
            std::printf("kept: %d recordings (%lld lines), %d traces in %s\n", csvs, rows, traces,
                        qPrintable(keptSessionsFolder()));
            const bool keptOk = csvs >= 1 && traces >= losses;
            const bool enough = expectLosses <= 0
                || (losses >= expectLosses && reconnects >= expectLosses && int(lossKinds.size()) >= std::min(expectLosses, 2));
            if (!keptOk)
                std::printf("SESSIONS NOT KEPT: %d recordings, %d traces for %d losses\n", csvs, traces, losses);
            if (!enough)
                std::printf("TOO FEW LOSSES: %d of %zu kinds, %d reconnects; %d of two kinds wanted\n", losses,
                            lossKinds.size(), reconnects, expectLosses);
            std::printf("%s\n", ok ? "every fault ended in a loss and a reconnect" : "FAULT HANDLING INCOMPLETE");
            std::fflush(stdout);
            w.close();
            app.exit(ok && keptOk && enough ? 0 : 1);
        }
    });
    tick.start(250);
    // Anything else that asks must not wait for an answer nobody gives: the
    // soak fails loudly, naming it.  A timer of its own, since a modal
    // dialog opened from the tick runs its loop inside the tick, and a
    // timer does not fire again while its own handler runs.
    QTimer dialogWatch;
    QObject::connect(&dialogWatch, &QTimer::timeout, [&] {
        for (QWidget *top : QApplication::topLevelWidgets()) {
            auto *dlg = qobject_cast<QDialog *>(top);
            if (!dlg || !dlg->isVisible() || dlg->objectName() == QLatin1String("workerErrorBox"))
                continue;
            const auto *box = qobject_cast<QMessageBox *>(dlg);
            std::printf("%8.1f s  DIALOG SHOWN, nobody would answer it: %s \"%s\" %s\n", nowS(),
                        dlg->metaObject()->className(), qPrintable(dlg->objectName()),
                        box ? qPrintable(box->text().simplified()) : "");
            std::printf("SOAK STOPPED BY A DIALOG\n");
            std::fflush(stdout);
            std::_Exit(3);
        }
    });
    dialogWatch.start(200);
    return app.exec();
}
