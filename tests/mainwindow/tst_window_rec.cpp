// Recordings in the window: a live session against the virtual ECU kept in
// the recordings folder as it runs (and what a SIGKILL leaves of it), saved
// as CSV and opened again for review, a file of the command-line tester
// opened, bad files, and the question before an unkept, unsaved recording
// goes.
#include "WindowTestEnv.h"

#include "FileBytes.h"
#include "GuidedChecks.h"

#include "Decoders.h"
#include "EcuEmulator.h"
#include "EmuConfig.h"
#include "PlotStrip.h"
#include "RecordingCsv.h"
#include "RecordingReview.h"
#include "ParamSelection.h"
#include "SessionKeeper.h"
#include "Report.h"
#include "TFormMain.h"
#include "VirtualEcuHandle.h"
#include "VirtualEcuPort.h"

#include <qcustomplot.h>

#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTreeView>
#include <QTreeWidget>
#include <QtTest>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdio>

#include <memory>

using namespace kalverin;

namespace {

QLocale valueLocale()
{
    QLocale l;
    l.setNumberOptions(QLocale::OmitGroupSeparator);
    return l;
}

// Clicks the given button of the next message box with that object name
// as soon as it shows (also when it runs its own modal loop).
void answerBox(const QString &name, QMessageBox::StandardButton button, QString *seenText = nullptr)
{
    auto *poll = new QTimer;
    poll->setInterval(20);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, name, button, seenText] {
        for (QWidget *tl : QApplication::topLevelWidgets()) {
            auto *box = qobject_cast<QMessageBox *>(tl);
            if (!box || box->objectName() != name || !box->isVisible())
                continue;
            if (seenText)
                *seenText = box->text();
            if (QAbstractButton *b = box->button(button))
                b->click();
            poll->deleteLater();
            return;
        }
    });
    poll->start();
}

QMessageBox *visibleBox(const QString &name)
{
    for (QWidget *tl : QApplication::topLevelWidgets())
        if (auto *box = qobject_cast<QMessageBox *>(tl); box && box->objectName() == name && box->isVisible())
            return box;
    return nullptr;
}

void closeBoxes()
{
    for (QWidget *tl : QApplication::topLevelWidgets())
        if (auto *box = qobject_cast<QMessageBox *>(tl); box && box->isVisible())
            box->done(0);
}

// What the markers show along a strip, point by point.
QStringList markerTexts(TFormMain &w, int strip)
{
    QStringList t;
    PlotStrip *s = w.plotStrip(strip);
    const int code = w.selectedParamCodes().at(strip);
    for (int k = 0; k < s->pointCount(); ++k)
        t << TFormMain::FormatParamsData(code, 51 + k, s);
    return t;
}

// Any message box or dialog that shows, by object name (a connect must
// ask nothing while the session is kept).
class DialogWatch : public QObject {
public:
    DialogWatch()
    {
        connect(&poll_, &QTimer::timeout, this, [this] {
            for (QWidget *tl : QApplication::topLevelWidgets())
                if (auto *d = qobject_cast<QDialog *>(tl); d && d->isVisible()) {
                    seen << d->objectName();
                    d->done(0);
                }
        });
        poll_.start(10);
    }
    QStringList seen;

private:
    QTimer poll_;
};

qsizetype rowsInFile(const QString &path)
{
    const RecordingLoad l = loadRecordingCsv(path);
    return l.ok ? l.recording.rowCount() : -1;
}

// The complete lines of a file that are rows (not provenance, not the
// header), and whether a torn line follows them.
qsizetype completeRowLines(const QByteArray &bytes, bool *torn)
{
    qsizetype rows = 0;
    bool header = false;
    qsizetype from = 0;
    for (qsizetype nl = bytes.indexOf('\n'); nl >= 0; from = nl + 1, nl = bytes.indexOf('\n', from)) {
        const QByteArray line = bytes.mid(from, nl - from);
        if (line.startsWith('#'))
            continue;
        if (!header)
            header = true;
        else
            ++rows;
    }
    *torn = from < bytes.size();
    return rows;
}

// The child process of the kill test: the window's own code, as the
// program runs it, connected to the virtual ML4.1 and recording until it
// is killed.  It says on standard output which file it keeps.
int liveChild(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QString home = qEnvironmentVariable("KALVERIN_CHILD_HOME");
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, home + QStringLiteral("/config"));
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, home + QStringLiteral("/config"));
    qputenv("XDG_DATA_HOME", QFile::encodeName(home + QStringLiteral("/data-home")));
    QDir::setCurrent(QStringLiteral(KALVERIN_SOURCE_DIR "/data"));
    TFormMain w;
    w.setEndpointChooser([](int, bool *isVirtual, QString *) {
        *isVirtual = true;
        return virtualEcuFactory(emu::defaultConfig(EcuML41), nullptr);
    });
    w.show();
    QTimer poll;
    bool told = false;
    QObject::connect(&poll, &QTimer::timeout, &w, [&] {
        if (!w.isConnected() && w.session().state() == Session::State::Disconnected && !told)
            w.btConnClick();
        if (w.isConnected() && w.session().tabChangeAllowed())
            if (auto *t = w.findChild<QTabWidget *>("PageControl1"); t && t->currentIndex() != 1)
                t->setCurrentIndex(1);
        const QString file = w.recordingReview()->keeper().currentFile();
        if (!told && !file.isEmpty()) {
            told = true;
            std::printf("FILE %s\n", qPrintable(file));
            std::fflush(stdout);
        }
    });
    poll.start(50);
    return app.exec();
}

} // namespace

class TstWindowRec : public QObject {
    Q_OBJECT

    WindowTestEnv env;
    QTemporaryDir files;

    std::unique_ptr<TFormMain> make(bool withEmulator = true, EmuHandle *handle = nullptr)
    {
        auto w = std::make_unique<TFormMain>();
        if (withEmulator) {
            w->setEndpointChooser([handle](int, bool *isVirtual, QString *) {
                *isVirtual = true;
                return handle ? handle->factory(emu::defaultConfig(EcuML41))
                              : virtualEcuFactory(emu::defaultConfig(EcuML41), nullptr);
            });
        }
        w->resize(800, 600);
        w->show();
        if (!QTest::qWaitForWindowExposed(w.get()))
            return nullptr;
        return w;
    }

    static QTabWidget *tabs(TFormMain &w) { return w.findChild<QTabWidget *>("PageControl1"); }

    // Connects, plays on the parameters tab until `rows` sweeps are
    // recorded, then disconnects.
    static bool recordLive(TFormMain &w, int rows)
    {
        if (!connectAndIdentify(w))
            return false;
        tabs(w)->setCurrentIndex(1);
        if (!QTest::qWaitFor([&] { return w.recordingReview()->recording().rowCount() >= rows; }, 30000))
            return false;
        QTest::mouseClick(w.findChild<QToolButton *>("btConn"), Qt::LeftButton);
        return QTest::qWaitFor([&] { return !w.isConnected() && w.findChild<QToolButton *>("btConn")->isEnabled(); },
                               10000);
    }

    QString writeFile(const QString &name, const QByteArray &bytes)
    {
        const QString path = files.filePath(name);
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return {};
        f.write(bytes);
        return path;
    }

private slots:
    void init()
    {
        env.clear();
        // Three strips, so that the file has several columns.
        env.set("ES", true);
        env.set("INJ", true);
        env.set("CT", true);
    }
    void cleanup()
    {
        closeBoxes();
        // Each case starts with an empty recordings folder.
        QDir(env.dataHome()).removeRecursively();
    }

    // Every live session is kept as it runs: the file appears with its
    // provenance at the first sweep and grows by a row per sweep; a lost
    // session's trace goes beside it; a connect after the loss asks
    // nothing and starts a second file; a session ended by the user keeps
    // no trace.
    void liveSessionIsKeptAndAReconnectAsksNothing()
    {
        EmuHandle handle;
        auto w = make(true, &handle);
        QVERIFY(w);
        RecordingReview *rev = w->recordingReview();
        const QString folder = rev->keeper().folder();
        // Never the user's own folder.
        QVERIFY2(folder.startsWith(env.dataHome() + '/'), qPrintable(folder));
        QVERIFY(folder.endsWith("/recordings"));
        QVERIFY(connectAndIdentify(*w));
        QVERIFY(rev->keeper().currentFile().isEmpty()); // nothing before the first sweep
        tabs(*w)->setCurrentIndex(1);
        QTRY_VERIFY_WITH_TIMEOUT(rev->recording().rowCount() >= 1, 30000);
        const QString first = rev->keeper().currentFile();
        QCOMPARE(QFileInfo(first).absolutePath(), QFileInfo(folder).absoluteFilePath());
        const QString bosch = emu::defaultConfig(EcuML41).ident.bosch;
        QCOMPARE(QFileInfo(first).fileName(), keptSessionBaseName(w->session().provenance()) + ".csv");
        QVERIFY2(QFileInfo(first).fileName().endsWith("_ML41_" + QString(bosch).remove(' ') + "_VIRTUAL.csv"),
                 qPrintable(first));
        QFile f(first);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray head = f.readAll();
        QVERIFY(head.startsWith("# source: virtual\n# port: "));
        QVERIFY(head.contains("\n# ecu_type: ML4.1\n"));
        QVERIFY(head.contains("\n# program: Kalverin "));
        // A row per sweep, in the file as the sweep is taken.
        for (int i = 0; i < 4; ++i) {
            const qsizetype n = rev->recording().rowCount();
            QTRY_VERIFY_WITH_TIMEOUT(rev->recording().rowCount() > n, 10000);
            QCOMPARE(rowsInFile(first), rev->recording().rowCount());
        }
        QVERIFY(rev->keptAll());
        QVERIFY(!rev->unsavedLive());

        // The line goes silent: a loss.
        handle.get()->setSilent(true);
        QTRY_VERIFY_WITH_TIMEOUT(!w->isConnected() && w->linkLostShown(), 30000);
        const RecordingLoad kept = loadRecordingCsv(first);
        QVERIFY(kept.ok);
        QCOMPARE(kept.recording, rev->recording());
        QCOMPARE(kept.recording.provenance().ident.boschN, w->session().provenance().ident.boschN);
        const QString trace = first.chopped(4) + ".trace";
        QCOMPARE(rev->keeper().lastTrace(), trace);
        TraceHeader h;
        std::vector<TraceEvent> events;
        QString error;
        QVERIFY2(readTraceFile(trace, &h, &events, &error), qPrintable(error));
        QVERIFY(std::any_of(events.begin(), events.end(), [](const TraceEvent &e) { return e.kind == TraceKind::Lost; }));
        QVERIFY(std::any_of(events.begin(), events.end(), [](const TraceEvent &e) { return e.kind == TraceKind::Open; }));

        // Connect again: nothing is asked, the new session is kept anew.
        DialogWatch watch;
        QTRY_VERIFY_WITH_TIMEOUT(w->findChild<QToolButton *>("btConn")->isEnabled(), 10000);
        QTest::mouseClick(w->findChild<QToolButton *>("btConn"), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(w->isConnected() && w->session().tabChangeAllowed(), kConnectMs);
        tabs(*w)->setCurrentIndex(1);
        QTRY_VERIFY_WITH_TIMEOUT(rev->recording().rowCount() >= 3, 30000);
        QVERIFY2(watch.seen.isEmpty(), qPrintable(watch.seen.join(',')));
        const QString second = rev->keeper().currentFile();
        QVERIFY(!second.isEmpty() && second != first);
        QCOMPARE(QFileInfo(second).absolutePath(), QFileInfo(first).absolutePath());
        QCOMPARE(rowsInFile(second), rev->recording().rowCount());
        QCOMPARE(rowsInFile(first), kept.recording.rowCount()); // the first stays as it was

        // Ended by the user: a good session keeps no trace.
        QTest::mouseClick(w->findChild<QToolButton *>("btConn"), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!w->isConnected() && w->findChild<QToolButton *>("btConn")->isEnabled(), 10000);
        QVERIFY(!w->linkLostShown());
        QVERIFY(rev->keeper().lastTrace().isEmpty());
        QStringList names = QDir(folder).entryList(QDir::Files, QDir::Name);
        QStringList expected{QFileInfo(first).fileName(), QFileInfo(trace).fileName(), QFileInfo(second).fileName()};
        expected.sort();
        QCOMPARE(names, expected);
        QVERIFY(watch.seen.isEmpty());
    }

    // One connection is one file: a fault read, an erase (asked first),
    // a pause, a change of the parameters and a check all go into it, with
    // the time counted from the connection's start; the pauses are gaps on
    // the strips, live and in review.
    void oneConnectionIsOneFile()
    {
        EmuHandle handle;
        auto w = make(true, &handle);
        QVERIFY(w);
        w->changeInterfaceLanguage(Lang::English);
        RecordingReview *rev = w->recordingReview();
        QVERIFY(connectAndIdentify(*w));
        const QList<int> before = w->selectedParamCodes();

        // The fault memory first: what it holds is read and recorded.
        auto *lvErr = w->findChild<QTreeWidget *>("lvErr");
        auto *erase = w->findChild<QPushButton *>("btErrClear");
        auto *noFaults = w->findChild<QLabel *>("lNoFaults");
        QVERIFY(lvErr && erase && noFaults);
        tabs(*w)->setCurrentIndex(2);
        QTRY_VERIFY_WITH_TIMEOUT(lvErr->topLevelItemCount() > 0, 20000);
        const int listed = lvErr->topLevelItemCount();
        QList<int> stored;
        for (int i = 0; i < listed; ++i)
            stored << lvErr->topLevelItem(i)->text(0).toInt();
        QVERIFY(!noFaults->isVisible());
        // Erase asks first, naming the number; Cancel changes nothing.
        QTest::mouseClick(erase, Qt::LeftButton);
        QMessageBox *ask = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((ask = visibleBox("eraseConfirm")) != nullptr, 5000);
        QVERIFY2(ask->informativeText().contains(QString::number(listed)), qPrintable(ask->informativeText()));
        ask->button(QMessageBox::Cancel)->click();
        QTest::qWait(1500);
        QCOMPARE(lvErr->topLevelItemCount(), listed);
        const auto anyStored = [&handle] {
            const auto f = handle.get()->faults();
            return std::any_of(f.begin(), f.end(), [](const auto &e) { return e.code != 0; });
        };
        QVERIFY(anyStored());
        QTest::mouseClick(erase, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT((ask = visibleBox("eraseConfirm")) != nullptr, 5000);
        ask->button(QMessageBox::Yes)->click();
        QCOMPARE(lvErr->topLevelItemCount(), 0);
        // Once the ECU has answered and the memory is read again, the list
        // says so in the command-line tester's words.
        QTRY_VERIFY_WITH_TIMEOUT(noFaults->isVisible(), 20000);
        QCOMPARE(noFaults->text(), QStringLiteral("No faults stored"));
        QVERIFY(!anyStored());

        // Live data, then a pause: the strips' line breaks, nothing is
        // recorded until Play.
        tabs(*w)->setCurrentIndex(1);
        QTRY_VERIFY_WITH_TIMEOUT(rev->recording().rowCount() >= 3, 30000);
        QTest::mouseClick(w->findChild<QToolButton *>("btStop"), Qt::LeftButton);
        const qsizetype atPause = rev->recording().rowCount();
        for (int c = 0; c < before.size(); ++c)
            QTRY_COMPARE_WITH_TIMEOUT(w->plotStrip(c)->gapCount(), 1, 2000);
        // The sweeps under way when Stop came (asked for, or waiting for
        // the window thread on a busy machine) may still land; then
        // nothing more comes until Play.
        QTest::qWait(1500);
        const qsizetype settled = rev->recording().rowCount();
        QVERIFY(settled >= atPause);
        QTest::qWait(2000);
        QCOMPARE(rev->recording().rowCount(), settled);
        const int points = w->plotStrip(0)->pointCount();
        QTest::mouseClick(w->findChild<QToolButton *>("btPlay"), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(w->plotStrip(0)->pointCount() >= points + 3, 30000);
        // Samples keep their numbers: the marker reads them past the gap.
        QCOMPARE(w->plotStrip(0)->series()->data()->size(), w->plotStrip(0)->pointCount() + 1);

        // Another parameter set, as the Sets dialog applies it (the
        // display stopped while the dialog is open).
        w->pressStop();
        QTest::qWait(300);
        w->rebuildSelectedParams({0, 4});
        w->layoutStrips();
        w->session().resetSampleIndex();
        w->pressPlay();
        const qsizetype atChange = rev->recording().rowCount();
        QTRY_VERIFY_WITH_TIMEOUT(rev->recording().rowCount() >= atChange + 3, 30000);
        // A guided check borrows the display and gives it back.
        QVERIFY(w->session().startCheck(CheckKind::Supply));
        QTRY_VERIFY_WITH_TIMEOUT(rev->recording().rowCount() >= atChange + 5, 30000);
        w->session().cancelCheck();
        const qsizetype atCheckEnd = rev->recording().rowCount();
        QTRY_VERIFY_WITH_TIMEOUT(rev->recording().rowCount() >= atCheckEnd + 2, 30000);
        QTest::mouseClick(w->findChild<QToolButton *>("btConn"), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!w->isConnected() && w->findChild<QToolButton *>("btConn")->isEnabled(), 10000);

        // One file, the whole connection.
        const QStringList csvs = QDir(rev->keeper().folder()).entryList({"*.csv"}, QDir::Files);
        QCOMPARE(csvs.size(), 1);
        const QString file = QDir(rev->keeper().folder()).filePath(csvs.first());
        const RecordingLoad kept = loadRecordingCsv(file);
        QVERIFY2(kept.ok, qPrintable(kept.errorText(Lang::English)));
        QVERIFY(kept.notes.isEmpty());
        const Recording &r = kept.recording;
        QCOMPARE(r, rev->recording());
        QCOMPARE(r.columns(), connectionColumns(0));
        for (qsizetype i = 1; i < r.rowCount(); ++i)
            QVERIFY2(r.timeMs(i) >= r.timeMs(i - 1), qPrintable(QString::number(i)));
        // The rows carry the first set's, the check's and the second set's
        // parameters.
        QList<int> withValues = before + QList<int>{4};
        for (int code : CheckProcedure(CheckKind::Supply, {}, {}, 0, Lang::English, QLocale::c()).paramCodes())
            withValues << code;
        std::sort(withValues.begin(), withValues.end());
        withValues.erase(std::unique(withValues.begin(), withValues.end()), withValues.end());
        QCOMPARE(r.columnsWithValues(), withValues);
        using K = RecordingEvent::Kind;
        QList<int> kinds;
        for (const RecordingEvent &e : r.events())
            kinds << int(e.kind);
        const QList<int> expected{int(K::Faults), int(K::Erase), int(K::Faults), int(K::Pause), int(K::Resume),
                                  int(K::Pause),  int(K::Resume), int(K::Check), int(K::End)};
        QCOMPARE(kinds, expected);
        QCOMPARE(r.events().at(0).codes, stored);
        QCOMPARE(r.events().at(1).codes, stored);
        QVERIFY(r.events().at(2).codes.isEmpty());
        QVERIFY(r.events().at(3).row >= 3);
        QVERIFY(r.events().at(7).text.contains("[CANCELLED]"));
        QCOMPARE(r.events().at(8).text, QStringLiteral("disconnected"));
        for (qsizetype i = 1; i < r.events().size(); ++i)
            QVERIFY(r.events().at(i).timeMs >= r.events().at(i - 1).timeMs);
        // The check's line stands after its rows, and is one of the
        // connection's checks.
        QVERIFY(r.events().at(7).row >= atChange + 5);
        QCOMPARE(r.provenance().checks.size(), 1);
        const QByteArray bytes = readFileBytes(file);
        QCOMPARE(bytes.count("# check:"), 1);
        QVERIFY(bytes.indexOf("\n# check:") > bytes.indexOf("\ntime_s,"));
        // The session tells the fault reads and the erase.
        const QList<RecordingEvent> faults = w->session().faultEvents();
        QCOMPARE(faults.size(), 3);
        QCOMPARE(faults.at(1).kind, K::Erase);
        QVERIFY(faults.at(1).at.isValid());

        // Reviewed: the parameters that hold values, a gap at each pause.
        QVERIFY(rev->openFile(file));
        closeBoxes();
        QCOMPARE(w->selectedParamCodes(), withValues.mid(0, 7));
        QCOMPARE(w->plotStrip(0)->pointCount(), int(r.rowCount()));
        QCOMPARE(w->plotStrip(0)->gapCount(), 2);
        // A marker on the first sample after the first pause reads it.
        const qsizetype after = r.events().at(3).row;
        w->DrawMarkers(51 + double(after));
        w->ShowMarkerData();
        QCOMPARE(w->plotStrip(0)->valueBox()->text(), r.displayText(after, 0, valueLocale()));
    }

    // "Open recording..." starts in the recordings folder, newest first.
    void openStartsInTheRecordingsFolderNewestFirst()
    {
        auto w = make(false);
        QVERIFY(w);
        QString startedIn;
        int section = -1;
        Qt::SortOrder order = Qt::AscendingOrder;
        bool seen = false;
        QTimer poll;
        connect(&poll, &QTimer::timeout, &poll, [&] {
            for (QWidget *tl : QApplication::topLevelWidgets()) {
                auto *d = qobject_cast<QFileDialog *>(tl);
                if (!d || !d->isVisible() || d->objectName() != QLatin1String("recordingOpenDialog"))
                    continue;
                seen = true;
                startedIn = d->directory().absolutePath();
                if (auto *tree = d->findChild<QTreeView *>(QStringLiteral("treeView"))) {
                    section = tree->header()->sortIndicatorSection();
                    order = tree->header()->sortIndicatorOrder();
                }
                d->reject();
            }
        });
        poll.start(20);
        QTest::mouseClick(w->findChild<QPushButton *>("btOpenRec"), Qt::LeftButton);
        poll.stop();
        QVERIFY(seen);
        QCOMPARE(startedIn, QFileInfo(w->recordingReview()->keeper().folder()).absoluteFilePath());
        QCOMPARE(section, 3); // the modification time
        QCOMPARE(order, Qt::DescendingOrder);
        QVERIFY(!w->recordingReview()->reviewing());
    }

    // A connect that fails keeps its trace, named as no ECU answered; no
    // recording is made and nothing is asked.
    void failedConnectKeepsItsTrace()
    {
        env.set("DetermType", 1); // ML4.1: one wake-up rate, one attempt
        auto w = std::make_unique<TFormMain>();
        w->setEndpointChooser([](int, bool *isVirtual, QString *) {
            *isVirtual = true;
            // The ECU answers nothing from the wake-up on.
            return virtualEcuFactory(emu::defaultConfig(EcuML41),
                                     [](std::shared_ptr<emu::EcuEmulator> e) { e->setSilent(true); });
        });
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        DialogWatch watch;
        QSignalSpy failed(&w->session(), &Session::noConnection);
        QTest::mouseClick(w->findChild<QToolButton *>("btConn"), Qt::LeftButton);
        QVERIFY(failed.wait(2 * kConnectMs));
        QVERIFY(!w->isConnected());
        const QString folder = w->recordingReview()->keeper().folder();
        const QStringList names = QDir(folder).entryList(QDir::Files);
        QCOMPARE(names.size(), 1);
        QVERIFY2(names.first().endsWith("_NOLINK_VIRTUAL.trace"), qPrintable(names.first()));
        QCOMPARE(QDir(folder).filePath(names.first()), w->recordingReview()->keeper().lastTrace());
        TraceHeader h;
        std::vector<TraceEvent> events;
        QString error;
        QVERIFY2(readTraceFile(QDir(folder).filePath(names.first()), &h, &events, &error), qPrintable(error));
        QVERIFY(std::any_of(events.begin(), events.end(), [](const TraceEvent &e) { return e.kind == TraceKind::Failed; }));
        QVERIFY(watch.seen.isEmpty());
    }

    // The window killed outright during a live session: its file opens up
    // to its last complete sweep; a torn last line is reported, not fatal.
    void killedSessionOpensUpToItsLastSweep()
    {
        QTemporaryDir home;
        QProcess child;
        QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
        e.insert("KALVERIN_CHILD_HOME", home.path());
        e.insert("KALVERIN_VIRTUAL_ECU", "fast");
        e.insert("QT_QPA_PLATFORM", "offscreen");
        child.setProcessEnvironment(e);
        child.setStandardInputFile(QProcess::nullDevice());
        child.setProcessChannelMode(QProcess::SeparateChannels);
        child.start(QCoreApplication::applicationFilePath(), {"--live-child"});
        QVERIFY(child.waitForStarted(10000));
        QString file;
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                const QByteArray out = child.readAllStandardOutput();
                if (const qsizetype at = out.indexOf("FILE "); at >= 0)
                    file = QString::fromUtf8(out.mid(at + 5).trimmed());
                return !file.isEmpty();
            }(),
            60000);
        QVERIFY2(file.startsWith(home.path() + "/data-home/"), qPrintable(file));
        QTRY_VERIFY_WITH_TIMEOUT(rowsInFile(file) >= 8, 30000);
        ::kill(pid_t(child.processId()), SIGKILL);
        QVERIFY(child.waitForFinished(10000));
        QCOMPARE(child.exitStatus(), QProcess::CrashExit);

        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        f.close();
        bool torn = false;
        const qsizetype complete = completeRowLines(bytes, &torn);
        QVERIFY(complete >= 8);
        // The same file with the kill in the middle of a row, as a power
        // loss may leave it.
        const QString tornCopy = files.filePath("torn.csv");
        QFile::remove(tornCopy);
        QVERIFY(QFile::copy(file, tornCopy));
        QByteArray tornBytes = bytes;
        if (torn)
            tornBytes.truncate(tornBytes.lastIndexOf('\n') + 1);
        tornBytes += "12.3";
        {
            QFile t(tornCopy);
            QVERIFY(t.open(QIODevice::WriteOnly | QIODevice::Truncate));
            QCOMPARE(t.write(tornBytes), tornBytes.size());
        }

        auto w = make(false);
        QVERIFY(w);
        RecordingReview *rev = w->recordingReview();
        QVERIFY(rev->openFile(file));
        QCOMPARE(rev->recording().rowCount(), complete);
        QCOMPARE(rev->recording().provenance().source, Provenance::Source::Virtual);
        QCOMPARE(w->plotStrip(0)->pointCount(), int(complete));
        closeBoxes();
        QVERIFY(rev->openFile(tornCopy));
        QCOMPARE(rev->recording().rowCount(), complete);
        QMessageBox *box = visibleBox("recordingNotes");
        QVERIFY(box);
        // The torn line is named by its number.
        const qsizetype tornLine = tornBytes.count('\n') + 1;
        QVERIFY2(box->text().contains(QString::number(tornLine)), qPrintable(box->text()));
    }

    void saveThenOpenEqualsTheLiveRecording()
    {
        auto w = make();
        QVERIFY(w);
        RecordingReview *rev = w->recordingReview();
        auto *btSave = w->findChild<QPushButton *>("btSaveRec");
        auto *btOpen = w->findChild<QPushButton *>("btOpenRec");
        QVERIFY(btSave && btOpen);
        QVERIFY(!btSave->isEnabled()); // nothing recorded yet
        QVERIFY(recordLive(*w, 12));
        const QList<int> codes = w->selectedParamCodes();
        QCOMPARE(codes.size(), 3);
        const Recording live = rev->recording();
        // A column for every parameter an ML4.1 delivers; the shown ones
        // hold the values.
        QCOMPARE(live.columns(), connectionColumns(0));
        QCOMPARE(live.columnsWithValues(), codes);
        // Kept in the recordings folder already: nothing is unsaved.
        QVERIFY(rev->keptAll());
        QVERIFY(!rev->unsavedLive());
        const QString keptFile = rev->keeper().sessionFiles().value(0);
        // One row per sweep the strips took, in the strips' texts; the last
        // row is what the value boxes showed.
        QList<QStringList> markersBefore;
        for (int c = 0; c < codes.size(); ++c) {
            QCOMPARE(qsizetype(w->plotStrip(c)->pointCount()), live.rowCount());
            markersBefore << markerTexts(*w, c);
        }
        // Offered after the connection ended.
        QVERIFY(btSave->isEnabled());

        const QString path = files.filePath("drive.csv");
        rev->setFileChooser([path](bool save, const QString &) { return save ? path : path; });
        QTest::mouseClick(btSave, Qt::LeftButton);
        QVERIFY2(rev->lastError().isEmpty(), qPrintable(rev->lastError()));
        QVERIFY(!rev->unsavedLive());
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        QCOMPARE(bytes, recordingCsvBytes(live));
        // The copy is what the recordings folder keeps.
        QFile keptIn(keptFile);
        QVERIFY(keptIn.open(QIODevice::ReadOnly));
        QCOMPARE(keptIn.readAll(), bytes);
        // Where the data came from, then the header as before.
        QVERIFY(bytes.startsWith("# source: virtual\n# port: "));
        QVERIFY(bytes.contains("\n# ecu_type: ML4.1\n# baud: 8861\n"));
        QVERIFY(bytes.contains("\n# program: Kalverin "));
        QVERIFY(bytes.contains("\ntime_s," + live.caption(0).toUtf8() + ','));
        // Times from the connection's start, never going back.
        QVERIFY(live.timeMs(0) >= 0);
        for (qsizetype r = 1; r < live.rowCount(); ++r)
            QVERIFY(live.timeMs(r) >= live.timeMs(r - 1));

        // The user had other parameters before; the file brings its own.
        QTest::mouseClick(btOpen, Qt::LeftButton);
        QVERIFY(rev->reviewing());
        QCOMPARE(rev->recording(), live);
        QCOMPARE(w->selectedParamCodes(), codes);
        for (int c = 0; c < codes.size(); ++c) {
            QCOMPARE(markerTexts(*w, c), markersBefore.at(c));
            QCOMPARE(w->plotStrip(c)->valueBox()->text(),
                     live.displayText(live.rowCount() - 1, int(live.columns().indexOf(codes[c])), valueLocale()));
            QVERIFY(!w->plotStrip(c)->lossMarkVisible());
            // The file's values in the boxes' own look, lime on black.
            const QPalette look = w->plotStrip(c)->valueBox()->palette();
            QCOMPARE(look.color(QPalette::Text), QColor(0, 255, 0));
            QCOMPARE(look.color(QPalette::Base), QColor(0, 0, 0));
        }
        auto *label = w->findChild<QLabel *>("lRecording");
        QVERIFY(label->isVisible());
        QVERIFY(label->text().contains("drive.csv"));
        QVERIFY(label->text().contains(QStringLiteral("не в реальном времени")));
        QVERIFY(!w->findChild<QLabel *>("lLinkLost")->isVisible());
        QCOMPARE(tabs(*w)->currentWidget()->objectName(), QStringLiteral("tsParams"));
        QVERIFY(w->isStopDown());

        // Scrolling as after Stop: rewind runs back to the start.
        QTest::mouseClick(w->findChild<QToolButton *>("btRewind"), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!w->findChild<QTimer *>("Timer1")->isActive(), 20000);
        QCOMPARE(w->plotStrip(0)->windowMin(), 0.0);
        // A marker shows the file's value at its sample.
        w->DrawMarkers(53);
        w->ShowMarkerData();
        QCOMPARE(w->plotStrip(1)->valueBox()->text(), markersBefore.at(1).at(2));

        // Print names the file and starts no live display.
        w->setStopDown();
        const ReportPage page = collectReport(w->reportHost(), QDate(2026, 1, 2));
        QVERIFY2(page.recordingLine.contains("drive.csv"), qPrintable(page.recordingLine));
        QCOMPARE(page.regions.size(), codes.size());
        QVERIFY(!w->isPlayDown());
        QVERIFY(w->isStopDown());
        // The printed page carries the file's name.
        const QString pdf = files.filePath("page.pdf");
        QVERIFY(saveReportPdf(page, pdf));
        QProcess text;
        text.start("pdftotext", {"-enc", "UTF-8", pdf, "-"});
        QVERIFY(text.waitForFinished(30000));
        QString pageText = QString::fromUtf8(text.readAllStandardOutput());
        QVERIFY2(pageText.contains("drive.csv"), "file name not on the page");
        // The file came from the virtual ECU: reopened, it still says so, on
        // the top bar and on the page, and names the ECU it came from.
        QVERIFY(w->findChild<QLabel *>("lVirtual")->isVisible());
        QVERIFY(!page.emulatedMark.isEmpty());
        QVERIFY(pageText.contains(QStringLiteral("ВИРТУАЛЬНЫЙ ЭБУ")));
        const QString bosch = emu::defaultConfig(EcuML41).ident.bosch;
        QVERIFY2(page.identLines.join(' ').remove(' ').contains(bosch), qPrintable(page.identLines.join('|')));
        QVERIFY2(pageText.remove(' ').contains(QStringLiteral("Bosch:") + bosch), qPrintable(pageText.left(400)));
        // Its refresh line is what the file's times say.
        const qsizetype n = live.rowCount();
        const qsizetype first = std::max<qsizetype>(0, n - 51);
        const double rate = double(n - 1 - first) * 1000.0 / double(live.timeMs(n - 1) - live.timeMs(first));
        QCOMPARE(page.refreshLine, reportMeasuredRefreshLine(rate, kReportWindowSamples, Lang::Russian));
        // English too.
        w->changeInterfaceLanguage(Lang::English);
        QVERIFY(label->text().contains("not live"));
        QCOMPARE(w->findChild<QPushButton *>("btSaveRec")->text(), QStringLiteral("Save recording…"));
    }

    // A live session's page names its ECU and gives the rate the sweeps
    // behind it really came at, whatever the number of strips.
    void liveReportNamesTheEcuAndItsRate_data()
    {
        QTest::addColumn<int>("strips");
        QTest::newRow("1 strip") << 1;
        QTest::newRow("4 strips") << 4;
        QTest::newRow("7 strips") << 7;
    }
    void liveReportNamesTheEcuAndItsRate()
    {
        QFETCH(int, strips);
        env.clear();
        for (int code = 0; code < strips; ++code)
            env.set(paramFlagName(code), true);
        auto w = make();
        QVERIFY(w);
        QVERIFY(connectAndIdentify(*w));
        tabs(*w)->setCurrentIndex(1);
        QCOMPARE(w->selectedCount(), strips);
        QVERIFY(QTest::qWaitFor([&] { return w->recordingReview()->recording().rowCount() >= 12; }, 60000));
        const ReportPage page = collectReport(w->reportHost(), QDate(2026, 1, 2));
        const Recording rec = w->recordingReview()->recording();
        const qsizetype n = rec.rowCount();
        const double rate = double(n - 1) * 1000.0 / double(rec.timeMs(n - 1) - rec.timeMs(0));
        // Written as Russian writes numbers: a decimal comma.
        static const QRegularExpression hz(QStringLiteral("~([0-9]+,[0-9]+) Гц"));
        const auto m = hz.match(page.refreshLine);
        QVERIFY2(m.hasMatch(), qPrintable(page.refreshLine));
        const double shown = QLocale(QLocale::Russian).toDouble(m.captured(1));
        QVERIFY2(std::abs(shown - rate) <= 0.1 * rate, qPrintable(QStringLiteral("%1 against %2").arg(shown).arg(rate)));
        QString ident = page.identLines.join(' ');
        QVERIFY2(ident.remove(' ').contains(emu::defaultConfig(EcuML41).ident.bosch), qPrintable(ident));
        QVERIFY(page.identLines.join(' ').contains(QStringLiteral("virtual:ml41")) || page.identLines.join(' ').contains(QStringLiteral("virtual")));
        QVERIFY(!page.emulatedMark.isEmpty());
        QTest::mouseClick(w->findChild<QToolButton *>("btConn"), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!w->session().connectionActive(), 10000);
    }

    void fileOfTheCommandLineTesterOpens()
    {
        const QString path = files.filePath("cli.csv");
        QProcess p;
        p.setStandardInputFile(QProcess::nullDevice());
        p.start(QStringLiteral(KALVERIN_BINARY_DIR "/bin/kalverin-cli"),
                {"live", "--port", "virtual:ml41", "--params", "ES,INJ,CT,BAT", "--sweeps", "8", "--csv", path});
        QVERIFY(p.waitForFinished(120000));
        QVERIFY2(p.exitCode() == 0, p.readAllStandardError().constData());
        const RecordingLoad expected = loadRecordingCsv(path);
        QVERIFY(expected.ok);
        QCOMPARE(expected.recording.rowCount(), 8);

        auto w = make(false);
        QVERIFY(w);
        const QList<int> before = w->selectedParamCodes();
        // As `kalverin FILE.csv` does.
        QVERIFY(w->recordingReview()->openFromArguments({"kalverin", path}));
        QVERIFY(w->recordingReview()->reviewing());
        QCOMPARE(w->recordingReview()->recording(), expected.recording);
        QCOMPARE(w->selectedParamCodes(), expected.recording.columns());
        QCOMPARE(w->selectedParamCodes().size(), 4);
        for (int c = 0; c < 4; ++c) {
            PlotStrip *s = w->plotStrip(c);
            QVERIFY(s->isVisible());
            QCOMPARE(s->pointCount(), 8);
            for (int k = 0; k < 8; ++k)
                QCOMPARE(s->pointY(k), expected.recording.value(k, c));
        }
        QVERIFY(w->recordingReview()->lastNotes().isEmpty());
        QVERIFY(!visibleBox("recordingNotes"));
        // A connect ends a file's review without asking and brings the
        // user's parameters back.
        QVERIFY(w->recordingReview()->beforeConnect());
        QVERIFY(!w->recordingReview()->reviewing());
        QCOMPARE(w->selectedParamCodes(), before);
        QVERIFY(!w->findChild<QLabel *>("lRecording")->isVisible());
    }

    void badFilesAreReported_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("opens");
        QTest::addColumn<int>("rows");
        QTest::addColumn<QStringList>("mentions");
        QTest::newRow("empty") << QByteArray() << false << 0 << QStringList{};
        QTest::newRow("binary") << QByteArray("\x7f" "ELF\x02\x01\x01\0\0\0\0\0\0\0\0\0", 16) << false << 0
                                << QStringList{};
        QTest::newRow("header only") << QByteArray("time_s,ES (rpm)\n") << false << 0 << QStringList{};
        QTest::newRow("unknown column") << QByteArray("time_s,ES (rpm),FOO (bar)\n0.000,800,1\n0.400,820,2\n")
                                        << true << 2 << QStringList{"FOO (bar)"};
        QTest::newRow("short row at line 3")
            << QByteArray("time_s,ES (rpm),CTS (C)\n0.000,800,80\n0.400\n0.800,820,81\n") << true << 2
            << QStringList{"3"};
        QTest::newRow("bad time and bad value")
            << QByteArray("time_s,ES (rpm),CTS (C)\n0.000,800,80\nabc,810,80\n0.800,x9,81\n1.200,830,82\n")
            << true << 2 << QStringList{"3", "4", "abc", "x9"};
    }
    void badFilesAreReported()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, opens);
        QFETCH(int, rows);
        QFETCH(QStringList, mentions);
        const QString path = writeFile(QStringLiteral("in.csv"), bytes);
        QVERIFY(!path.isEmpty());
        auto w = make(false);
        QVERIFY(w);
        RecordingReview *rev = w->recordingReview();
        const QList<int> before = w->selectedParamCodes();
        const RecordingLoad load = parseRecordingCsv(bytes);
        QCOMPARE(rev->openFile(path), opens);
        if (!opens) {
            QVERIFY(!rev->reviewing());
            QCOMPARE(w->selectedParamCodes(), before);
            QMessageBox *box = visibleBox("recordingOpenFailed");
            QVERIFY(box);
            QCOMPARE(box->text(), load.errorText(Lang::Russian, "in.csv"));
            QVERIFY(box->text().contains("in.csv"));
            return;
        }
        QCOMPARE(rev->recording().rowCount(), rows);
        QCOMPARE(w->plotStrip(0)->pointCount(), rows);
        QMessageBox *box = visibleBox("recordingNotes");
        QVERIFY(box);
        QCOMPARE(box->text(), rev->lastNotes());
        QVERIFY(box->text().contains(load.notesText(Lang::Russian)));
        for (const QString &m : mentions)
            QVERIFY2(box->text().contains(m), qPrintable(box->text()));
    }

    void saveFailureShowsTheReason()
    {
        // Sessions not kept: the failed save leaves the recording unsaved.
        env.set("KeepSessions", 0);
        auto w = make();
        QVERIFY(w);
        QVERIFY(recordLive(*w, 3));
        RecordingReview *rev = w->recordingReview();
        // A folder stands where the file should go: the rename fails.
        const QString target = files.filePath("taken");
        QVERIFY(QDir().mkpath(target + "/inside"));
        rev->setFileChooser([target](bool, const QString &) { return target; });
        QTest::mouseClick(w->findChild<QPushButton *>("btSaveRec"), Qt::LeftButton);
        QMessageBox *box = visibleBox("recordingSaveFailed");
        QVERIFY(box);
        QString reason;
        QVERIFY(!saveRecordingCsv(rev->recording(), target, &reason));
        QCOMPARE(box->text(), recordingSaveFailure(target, reason, Lang::Russian));
        QVERIFY(!reason.isEmpty());
        QVERIFY(rev->unsavedLive());
        QVERIFY(QFileInfo(target).isDir());
        QVERIFY(QFileInfo::exists(target + "/inside"));
        // No temporary file is left beside it.
        QCOMPARE(QDir(files.path()).entryList(QDir::Files).filter("taken").size(), 0);
    }

    // With keeping switched off in the settings, an unsaved recording is
    // asked about before a connect as before.
    void keepingOffConnectAsksBeforeAnUnsavedRecordingGoes_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("connects");
        QTest::addColumn<bool>("fileWritten");
        QTest::newRow("cancel") << int(QMessageBox::Cancel) << false << false;
        QTest::newRow("discard") << int(QMessageBox::Discard) << true << false;
        QTest::newRow("save") << int(QMessageBox::Save) << true << true;
    }
    void keepingOffConnectAsksBeforeAnUnsavedRecordingGoes()
    {
        QFETCH(int, answer);
        QFETCH(bool, connects);
        QFETCH(bool, fileWritten);
        env.set("KeepSessions", 0);
        auto w = make();
        QVERIFY(w);
        RecordingReview *rev = w->recordingReview();
        QVERIFY(recordLive(*w, 4));
        const Recording live = rev->recording();
        const QString path = files.filePath(QStringLiteral("ask-%1.csv").arg(answer));
        QFile::remove(path);
        rev->setFileChooser([path](bool, const QString &) { return path; });
        QString asked;
        answerBox("recordingUnsavedAsk", QMessageBox::StandardButton(answer), &asked);
        QTest::mouseClick(w->findChild<QToolButton *>("btConn"), Qt::LeftButton);
        QVERIFY2(asked.contains(QString::number(live.rowCount())), qPrintable(asked));
        QCOMPARE(QFileInfo::exists(path), fileWritten);
        if (fileWritten) {
            const RecordingLoad back = loadRecordingCsv(path);
            QVERIFY(back.ok);
            QCOMPARE(back.recording, live);
        }
        if (!connects) {
            QTest::qWait(300);
            QVERIFY(!w->isConnected());
            QVERIFY(w->findChild<QToolButton *>("btConn")->isEnabled());
            QCOMPARE(rev->recording(), live);
            QVERIFY(rev->unsavedLive());
            return;
        }
        QTRY_VERIFY_WITH_TIMEOUT(w->isConnected(), kConnectMs);
        // Nothing went into the recordings folder.
        QVERIFY(w->recordingReview()->keeper().sessionFiles().isEmpty());
        QVERIFY(!QFileInfo::exists(w->recordingReview()->keeper().folder())
                || QDir(w->recordingReview()->keeper().folder()).entryList(QDir::Files).isEmpty());
        // The new session records afresh.
        QVERIFY(rev->recording().rowCount() < live.rowCount() || rev->recording() != live);
        QTest::mouseClick(w->findChild<QToolButton *>("btConn"), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!w->isConnected(), 10000);
    }

    void savedRecordingConnectsWithoutAsking()
    {
        env.set("KeepSessions", 0);
        auto w = make();
        QVERIFY(w);
        RecordingReview *rev = w->recordingReview();
        QVERIFY(recordLive(*w, 3));
        QVERIFY(rev->saveTo(files.filePath("kept.csv")));
        QTest::mouseClick(w->findChild<QToolButton *>("btConn"), Qt::LeftButton);
        QVERIFY(!visibleBox("recordingUnsavedAsk"));
        QTRY_VERIFY_WITH_TIMEOUT(w->isConnected(), kConnectMs);
        QTest::mouseClick(w->findChild<QToolButton *>("btConn"), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!w->isConnected(), 10000);
    }
};

int main(int argc, char **argv)
{
    if (argc > 1 && qstrcmp(argv[1], "--live-child") == 0)
        return liveChild(argc, argv);
    QApplication app(argc, argv);
    TstWindowRec tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}
#include "tst_window_rec.moc"
