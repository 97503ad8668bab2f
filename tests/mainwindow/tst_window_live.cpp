// The main window against the virtual ECU: the real connection worker,
// dialogue, interpreter and emulator on a pseudo-terminal.
#include "WindowTestEnv.h"

#include "Connection.h"
#include "EcuEmulator.h"
#include "EmuConfig.h"
#include "Glyphs.h"
#include "PlotStrip.h"
#include "PortHistory.h"
#include "PortList.h"
#include "Provenance.h"
#include "SignalClose.h"
#include "AdParams.h"
#include "DevicesActivate.h"
#include "QueryCatalogue.h"
#include "SessionProbe.h"
#include "Report.h"
#include "RecordingCsv.h"
#include "RecordingReview.h"
#include "TFormMain.h"
#include "TfmROMRead.h"
#include "VirtualEcuHandle.h"
#include "VirtualEcuPort.h"

#include <qcustomplot.h>

#include <QDir>
#include <QSet>
#include <QFile>
#include <QHelpEvent>
#include <QLabel>
#include <QMessageBox>
#include <QLineEdit>
#include <QProgressBar>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QProcess>
#include <QSettings>
#include <QTabWidget>
#include <QToolButton>
#include <QToolTip>
#include <QTreeWidget>
#include <QtTest>

#include <csignal>
#include <memory>
#include <mutex>

#include <unistd.h>

using namespace kalverin;

namespace {

// Maps the four signal names used as rows of actuatorOffOnEveryWayOut_data to their numbers, so a
// row can name its way out as text and the test can still raise the real signal.
int signalNamed(const QString &name)
{
    if (name == QLatin1String("SIGTERM"))
        return SIGTERM;
    if (name == QLatin1String("SIGINT"))
        return SIGINT;
    if (name == QLatin1String("SIGHUP"))
        return SIGHUP;
    if (name == QLatin1String("SIGQUIT"))
        return SIGQUIT;
    // Any other name gives 0; the one caller only passes names starting with "SIG", and each such
    // row is one of the four above.
    return 0;
}

// Erase, confirmed in the question it asks first.
bool eraseConfirmed(QWidget &w)
{
    // Clicks Erase, then waits up to five seconds for a visible child box named eraseConfirm; if
    // none shows, it returns false so the caller's QVERIFY fails rather than the test hanging.
    QTest::mouseClick(w.findChild<QPushButton *>("btErrClear"), Qt::LeftButton);
    QMessageBox *ask = nullptr;
    // The assignment inside the predicate keeps the box that was found, so the Yes click below
    // goes to that same box.
    if (!QTest::qWaitFor([&] { return (ask = w.findChild<QMessageBox *>("eraseConfirm")) && ask->isVisible(); }, 5000))
        return false;
    // Yes answers the question; returning true tells the caller the erase went ahead.
    ask->button(QMessageBox::Yes)->click();
    return true;
}

// Thread ids rather than a count: Qt's own helper threads may end at any
// moment, which would hide a new thread behind one that just went.
QSet<QString> threadIds()
{
    // On Linux each thread of the process has one directory under /proc/self/task, named by its
    // thread id, so the entry names are the process's current thread ids.
    const QStringList ids = QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    // Kept as a set so a later snapshot can be subtracted from an earlier one.
    return QSet<QString>(ids.begin(), ids.end());
}
// Counts ids present now that were absent from the earlier set; threads that ended meanwhile do
// not lower it. Example: before {10,11,12}, now {10,12,15} gives 1.
int threadsNotIn(const QSet<QString> &before) { return int((threadIds() - before).size()); }

} // namespace

// Each test builds its own main window, usually wired to an EmuHandle, and drives it through
// clicks, tab changes and timed waits on the GUI thread; env holds the stored settings and is
// cleared before every test.
class TstWindowLive : public QObject {
    Q_OBJECT

    WindowTestEnv env;

    // Builds and shows a window. With a handle, the endpoint chooser is replaced so every connect
    // attempt, whatever port index it asks for, is marked virtual and gets a factory for cfg from
    // that handle. With null, the window's own port choice from the stored settings is used.
    // Returns null if the window is never exposed, which the callers check with QVERIFY.
    std::unique_ptr<TFormMain> make(EmuHandle *handle, emu::EmuConfig cfg = emu::defaultConfig(EcuML41))
    {
        auto w = std::make_unique<TFormMain>();
        if (handle) {
            // The lambda keeps the raw handle pointer; tests declare the handle before the window,
            // so the window is destroyed first and never calls a dead handle.
            w->setEndpointChooser([handle, cfg](int, bool *isVirtual, QString *) {
                *isVirtual = true;
                return handle->factory(cfg);
            });
        }
        // A fixed size gives the layout checks in connectFillsIdentificationAndLocksTabs the same
        // starting point on every run.
        w->resize(800, 600);
        w->show();
        // Rendering checks and clicks need a mapped window; a null return makes the caller's
        // QVERIFY fail.
        if (!QTest::qWaitForWindowExposed(w.get()))
            return nullptr;
        return w;
    }

    // Looks the tab widget up by object name; the tab tests rely on its order: 0 the ECU page, 1
    // the parameters, 2 the faults, 3 the checks.
    static QTabWidget *tabs(TFormMain &w) { return w.findChild<QTabWidget *>("PageControl1"); }
    // Reads a line edit by object name and dereferences the result without a check, so a renamed
    // field crashes the test rather than failing it.
    static QString field(TFormMain &w, const char *n) { return w.findChild<QLineEdit *>(n)->text(); }

private slots:
    void initTestCase()
    {
        // A hang-up ignored from the start (tests run under nohup) stays
        // ignored by design; the hang-up rows need it caught.
        ::signal(SIGHUP, SIG_DFL);
    }
    // Runs before each test function, so settings such as COMPort, PortPath or DetermType set by
    // one test do not steer the next one's connection.
    void init() { env.clear(); }

    void connectFillsIdentificationAndLocksTabs()
    {
        EmuHandle h;
        emu::EmuConfig cfg = emu::defaultConfig(EcuML41);
        auto w = make(&h, cfg);
        QVERIFY(w);
        auto *btConn = w->findChild<QToolButton *>("btConn");
        auto *lInfo = w->findChild<QLabel *>("lInfo");
        // The click handler sets the waiting text, disables the button and stores the port at
        // once; the checks below run before any event loop turns.
        QTest::mouseClick(btConn, Qt::LeftButton);
        QCOMPARE(lInfo->text(), QStringLiteral("Идет установление связи, пожалуйста подождите"));
        QVERIFY(!btConn->isEnabled());
        QCOMPARE(btConn->property("glyph").toString(), QStringLiteral("BITMAP_DISCONN"));
        // The stored port is the chooser's index 0, because make's chooser ignores the index it is
        // given.
        QCOMPARE(env.stored("COMPort"), QStringLiteral("0"));
        // The window stays live during the attempt, and tabs are locked.
        tabs(*w)->setCurrentIndex(1);
        // While connecting, a request for tab 1 is undone, so the index stays on 0.
        QCOMPARE(tabs(*w)->currentIndex(), 0);
        // kConnectMs and connectAndIdentify come from the test environment header and are shared
        // by all tests here.
        QTRY_VERIFY_WITH_TIMEOUT(w->isConnected(), kConnectMs);
        QTRY_VERIFY_WITH_TIMEOUT(w->session().tabChangeAllowed(), 10000);
        // The interpreter unlocks the tabs on its own thread; the fields
        // follow with the queued update of the same block.
        QTRY_VERIFY_WITH_TIMEOUT(!field(*w, "edECU").isEmpty(), 10000);
        QVERIFY(btConn->isEnabled());
        QCOMPARE(btConn->toolTip(), QStringLiteral("Разорвать связь"));
        // The identification fields show digits in spaced groups, so spaces are removed before
        // comparing with the emulator's configured numbers.
        QCOMPARE(field(*w, "edBoschN").remove(' '), cfg.ident.bosch);
        QCOMPARE(field(*w, "edEPROM").remove(' '), cfg.ident.eprom);
        QCOMPARE(field(*w, "edACode"), cfg.ident.alpha);
        QCOMPARE(field(*w, "edGMN").remove(' '), cfg.ident.gm);
        QVERIFY(!field(*w, "edECU").isEmpty());
        // The EPROM file base name must either contain an underscore or contain no space at all.
        QVERIFY(w->epromFileBase().contains('_') || !w->epromFileBase().contains(' '));
        // Emulated data are marked as such on every tab.
        auto *badge = w->findChild<QLabel *>("lVirtual");
        QVERIFY(badge->isVisible());
        QVERIFY(badge->text().contains(QStringLiteral("ВИРТУАЛЬНЫЙ ЭБУ")));
        // In a narrow window the badge (two short lines) stays whole and
        // the program's name too; the credit line under it gives way
        // first.  The tooltip says the mark in one sentence.
        w->showNormal();
        w->resize(800, 640);
        QTRY_COMPARE(w->width(), 800);
        auto *title = w->findChild<QLabel *>("lTitle1");
        // A label at least as wide as its size hint shows its whole text without clipping.
        QTRY_VERIFY(title->width() >= title->sizeHint().width());
        QVERIFY(w->findChild<QLabel *>("lTitle2")->isVisible());
        QVERIFY(badge->width() >= badge->sizeHint().width());
        // U+2026 is the ellipsis character; its absence shows the badge text was not shortened to
        // fit.
        QVERIFY(!badge->text().contains(QChar(0x2026)));
        QVERIFY(badge->toolTip().contains(QStringLiteral("ВИРТУАЛЬНЫЙ ЭБУ")));
        // The link indicator turns pure green while connected; silentEcuGivesConnectionLost checks
        // that it returns to the palette's button colour.
        QCOMPARE(w->findChild<IndicatorShape *>("Shape1")->brushColor(), QColor(0, 255, 0));
        // Once identification has unlocked the tabs, a request for tab 2 is kept.
        tabs(*w)->setCurrentIndex(2);
        QCOMPARE(tabs(*w)->currentIndex(), 2);
        QVERIFY(badge->isVisible());
    }

    void tabsLockedUntilThirdIdentBlock()
    {
        EmuHandle h;
        emu::EmuConfig cfg = emu::defaultConfig(EcuML41);
        // The emulator sends only two identification blocks, so the third block that unlocks the
        // tabs never comes.
        cfg.identBlocks = 2;
        auto w = make(&h, cfg);
        QVERIFY(w);
        QTest::mouseClick(w->findChild<QToolButton *>("btConn"), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(w->isConnected(), kConnectMs);
        QTRY_VERIFY_WITH_TIMEOUT(!field(*w, "edEPROM").isEmpty(), 10000);
        // The 1.5 s pause gives a late block time to arrive; after it the tabs must still be
        // locked and the alpha code field empty.
        QTest::qWait(1500);
        QVERIFY(!w->session().tabChangeAllowed());
        QVERIFY(field(*w, "edACode").isEmpty());
        tabs(*w)->setCurrentIndex(1);
        QCOMPARE(tabs(*w)->currentIndex(), 0);
    }

    void firstParametersVisitPlaysAndRecords_data()
    {
        // The ECU type is passed as an int because it is a test data column; both rows connect on
        // the Auto setting, so the M1.5 row shows that Auto finds it.
        QTest::addColumn<int>("ecu");
        QTest::newRow("ML4.1") << int(EcuML41);
        QTest::newRow("M1.5 found by Auto") << int(EcuM15);
    }
    void firstParametersVisitPlaysAndRecords()
    {
        QFETCH(int, ecu);
        EmuHandle h;
        auto w = make(&h, emu::defaultConfig(static_cast<EcuType>(ecu)));
        QVERIFY(w);
        // Auto must be the starting setting; otherwise the M1.5 row would not prove detection.
        QCOMPARE(w->ecuTypeSetting(), int(SettingAuto));
        // Visiting before connecting plays nothing.
        tabs(*w)->setCurrentIndex(1);
        // Without a connection, visiting the parameters page must not press Play.
        QVERIFY(!w->isPlayDown());
        tabs(*w)->setCurrentIndex(0);
        QVERIFY(connectAndIdentify(*w));
        QCOMPARE(w->detectedEcuType(), ecu);
        PlotStrip *s = w->plotStrip(0);
        // Before the first visit nothing is recorded, and the empty window shows 0..50.
        QCOMPARE(s->pointCount(), 0);
        QCOMPARE(s->windowMax(), 50.0);
        tabs(*w)->setCurrentIndex(1);
        QVERIFY(w->isPlayDown());
        QTRY_VERIFY_WITH_TIMEOUT(s->pointCount() >= 3, 20000);
        // Sample keys continue after the initial 0..50 window, so the first three samples land at
        // 51, 52 and 53 rather than at 0.
        QCOMPARE(s->series()->data()->at(0)->key, 51.0);
        QCOMPARE(s->series()->data()->at(1)->key, 52.0);
        QCOMPARE(s->series()->data()->at(2)->key, 53.0);
        // The window follows the newest sample.
        QTRY_COMPARE_WITH_TIMEOUT(s->windowMax(), s->lastX(), 5000);
        QVERIFY(!s->valueBox()->text().isEmpty());
        // Stop freezes the recording.
        w->pressStop();
        // Two equal 1.5 s waits: the count taken between them must not grow while stopped.
        QTest::qWait(1500);
        const int frozen = s->pointCount();
        QTest::qWait(1500);
        QCOMPARE(s->pointCount(), frozen);
        // A later visit does not play again.
        tabs(*w)->setCurrentIndex(0);
        tabs(*w)->setCurrentIndex(1);
        // Only the first visit after a connect presses Play; a later visit leaves Stop down.
        QVERIFY(!w->isPlayDown());
        QVERIFY(w->isStopDown());
        // Rewind runs back to 0..50.
        QTest::mouseClick(w->findChild<QToolButton *>("btRewind"), Qt::LeftButton);
        // Rewind moves the window step by step on Timer1; the wait ends when that timer stops,
        // allowing up to a minute for a long backlog, and the window must then start at 0.
        QTRY_VERIFY_WITH_TIMEOUT(!w->findChild<QTimer *>("Timer1")->isActive(), 60000);
        QCOMPARE(s->windowMin(), 0.0);
        // Play jumps back to the newest data.
        w->pressPlay();
        // Play puts the window's right edge on the newest sample, but never below 50: sampleIndex
        // 120 gives 119, sampleIndex 30 gives 50.
        QCOMPARE(s->windowMax(), std::max(50.0, double(w->sampleIndex() - 1)));
    }

    // No timer of the window fires without work: disconnected, connected
    // on another tab while the plots record, and playing between sweeps
    // once the last sweep is drawn.
    void timersRunOnlyWithWork()
    {
        EmuHandle h;
        auto w = make(&h);
        QVERIFY(w);
        // Looks a timer up by object name each time; a missing timer dereferences null.
        const auto active = [&w](const char *name) { return w->findChild<QTimer *>(name)->isActive(); };
        // Lets timers started during window setup run once before the first check.
        QApplication::processEvents();
        QTRY_VERIFY_WITH_TIMEOUT(!active("replotTimer"), 2000);
        QVERIFY(!active("Timer1"));
        QVERIFY(!active("Timer2"));
        QVERIFY(connectAndIdentify(*w));
        QVERIFY(!active("replotTimer"));
        QVERIFY(!active("Timer2"));
        tabs(*w)->setCurrentIndex(1);
        QVERIFY(w->isPlayDown());
        PlotStrip *s = w->plotStrip(0);
        // Each sweep is either drawn at once, the timer resting, or leaves
        // the strip dirty with the replot timer armed (sweeps faster than
        // its interval); never dirty with no timer, nor a timer for nothing.
        int sweeps = 0, kept = 0;
        // The window is the context object, so the lambda cannot run after the window is gone;
        // kept counts sweeps where "dirty" and "replot timer armed" agree, both true or both
        // false.
        const auto c = connect(&w->session(), &Session::sweepCompleted, w.get(), [&] {
            ++sweeps;
            kept += s->isDirty() == active("replotTimer") ? 1 : 0;
        });
        QTRY_VERIFY_WITH_TIMEOUT(sweeps >= 3, 20000);
        // The connection is dropped before the counts are compared, so no further sweep can change
        // them between the wait and the check.
        disconnect(c);
        // Every counted sweep was consistent; a single sweep drawn late with no timer, or a timer
        // with nothing to draw, makes kept smaller than sweeps.
        QCOMPARE(kept, sweeps);
        // Stopped, the last sweep is drawn and the timer rests.
        w->pressStop();
        QTRY_VERIFY_WITH_TIMEOUT(!s->isDirty() && !active("replotTimer"), 5000);
        w->pressPlay();
        // Back on the ECU tab the recording goes on unseen and undrawn.
        tabs(*w)->setCurrentIndex(0);
        // Off the parameters page the strip keeps collecting points and stays dirty, yet no timer
        // runs.
        const int hidden = s->pointCount();
        QTRY_VERIFY_WITH_TIMEOUT(s->pointCount() > hidden, 20000);
        QVERIFY(s->isDirty());
        QVERIFY(!active("replotTimer"));
        QVERIFY(!active("Timer1"));
        QVERIFY(!active("Timer2"));
        // Shown again, the backlog is drawn.
        tabs(*w)->setCurrentIndex(1);
        // Returning to the page arms the replot timer straight away to draw the backlog.
        QVERIFY(active("replotTimer"));
        // click() calls the handler directly, with no mouse event; the same button also
        // disconnects.
        w->findChild<QToolButton *>("btConn")->click();
        QTRY_VERIFY_WITH_TIMEOUT(!w->isConnected(), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(!active("replotTimer"), 5000);
        QVERIFY(!active("Timer1"));
        QVERIFY(!active("Timer2"));
    }

    // Under the list: for each fault, when the ECU stores it and what to
    // check in order; weakly sourced facts worded as such.
    void faultGuideUnderTheList()
    {
        EmuHandle h;
        emu::EmuConfig cfg = emu::defaultConfig(EcuML41);
        // Three faults: 44 and 25 have guide text in both languages, 90 has none, which the block
        // count below relies on.
        cfg.faults = {{44, 0xA0, 2}, {25, 0xE0, 1}, {90, 0x40, 1}};
        auto w = make(&h, cfg);
        QVERIFY(w);
        QVERIFY(connectAndIdentify(*w));
        tabs(*w)->setCurrentIndex(2);
        auto *lv = w->findChild<QTreeWidget *>("lvErr");
        auto *guide = w->findChild<QPlainTextEdit *>("mmFaultGuide");
        QVERIFY(guide);
        QTRY_COMPARE_WITH_TIMEOUT(lv->topLevelItemCount(), 3, 20000);
        // The window starts in Russian; a change of language rewrites the
        // guide (the rows keep the words they were listed with).
        struct Want { const char *lang, *when44, *first44, *caution; };
        // Per language: the start of the "stored when" line for 44, the first item of 44's check
        // list, and the caution sentence; each is compared line by line below.
        const Want wants[] = {
            {"RUS", "    Записывается, когда: Прогретый двигатель", "    1. Подсос воздуха во впуске после расходомера",
             "сверьтесь с руководством по ремонту вашего автомобиля."},
            {"ENG", "    Stored when: Warm engine", "    1. Air leaks in the intake after the air flow meter",
             "check against the workshop manual for your car."},
        };
        for (const Want &want : wants) {
            w->changeInterfaceLanguage(langFromSetting(QString::fromLatin1(want.lang)));
            // Blocks in the guide are separated by one blank line, so a split on "\n\n" gives one
            // block per fault with guide text.
            const QStringList blocks = guide->toPlainText().split(QStringLiteral("\n\n"));
            QCOMPARE(blocks.size(), 2);   // nothing is known about 90
            const QStringList first = blocks[0].split(QLatin1Char('\n'));
            QVERIFY2(first[0].startsWith(QStringLiteral("44 ")), qPrintable(blocks[0]));
            QVERIFY2(first[1].startsWith(QString::fromUtf8(want.when44)), qPrintable(blocks[0]));
            QCOMPARE(first[3], QString::fromUtf8(want.first44));
            // The caution closes only the block of 25, the weakly sourced entry, and must not
            // appear in 44's block.
            QVERIFY(!blocks[0].contains(QString::fromUtf8(want.caution)));
            QVERIFY2(blocks[1].startsWith(QStringLiteral("25 ")), qPrintable(blocks[1]));
            QVERIFY2(blocks[1].endsWith(QString::fromUtf8(want.caution)), qPrintable(blocks[1]));
        }
        // Erase: no rows, no guide.
        QVERIFY(eraseConfirmed(*w));
        // After a confirmed erase the guide is emptied along with the list.
        QCOMPARE(guide->toPlainText(), QString());
    }

    // The Checks page: a check chosen, started, its instruction and
    // progress shown, its result listed (marked virtual); a cancel, and
    // leaving the page, end a running one; the display comes back.
    void checksPageRunsAndCancels()
    {
        EmuHandle h;
        emu::EmuConfig cfg = emu::defaultConfig(EcuML41);
        // A drive plan with only an Off phase keeps the engine stopped, which the idle check below
        // depends on.
        cfg.engine.drive = {{emu::DrivePhase::Kind::Off, 0, 0}};
        // A temperature the sensor's curve and the display table give alike.
        cfg.engine.ambientC = 0;
        cfg.engine.coolantStartC = 0;
        auto w = make(&h, cfg);
        QVERIFY(w);
        // English is set before connecting so every string compared below is in English.
        w->changeInterfaceLanguage(Lang::English);
        QVERIFY(connectAndIdentify(*w));
        // The plotted parameter selection is saved so the test can show that running or cancelling
        // a check leaves it unchanged.
        const QList<int> before = w->session().selectedParamCodes();
        auto *page = w->findChild<QWidget *>("tsChecks");
        QVERIFY(page);
        QCOMPARE(tabs(*w)->indexOf(page), 3);
        QCOMPARE(tabs(*w)->tabText(3), QStringLiteral("Checks"));
        tabs(*w)->setCurrentIndex(3);
        auto *cb = w->findChild<QComboBox *>("cbCheck");
        auto *start = w->findChild<QPushButton *>("btCheckStart");
        auto *cancel = w->findChild<QPushButton *>("btCheckCancel");
        auto *instruction = w->findChild<QLabel *>("lCheckInstruction");
        auto *bar = w->findChild<QProgressBar *>("pbCheck");
        auto *results = w->findChild<QPlainTextEdit *>("mmCheckResults");
        QVERIFY(cb && start && cancel && instruction && bar && results);
        // Checks are found by item data rather than position; "coolant" must show as "Coolant
        // sensor".
        QCOMPARE(cb->itemText(cb->findData("coolant")), QStringLiteral("Coolant sensor"));
        // Start becomes enabled only some time after the page is shown, so the test waits for it;
        // Cancel stays disabled until a check runs.
        QTRY_VERIFY_WITH_TIMEOUT(start->isEnabled(), 10000);
        QVERIFY(!cancel->isEnabled());

        cb->setCurrentIndex(cb->findData("coolant"));
        QTest::mouseClick(start, Qt::LeftButton);
        // Starting swaps the buttons at once: Cancel enabled, Start disabled.
        QVERIFY(cancel->isEnabled());
        QVERIFY(!start->isEnabled());
        QVERIFY(instruction->text().startsWith(QStringLiteral("Step 1 of 1: With a cold engine")));
        // The bar must show progress strictly between 0 and 100 before the check ends.
        QTRY_VERIFY_WITH_TIMEOUT(bar->value() > 0 && bar->value() < 100, 20000);
        QTRY_COMPARE_WITH_TIMEOUT(w->session().checkResults().size(), 1, 30000);
        // Each result opens with the clock time it ended.
        const auto stamp = [](const CheckResult &r) {
            return r.finished.toLocalTime().toString(QStringLiteral("HH:mm:ss")) + QLatin1Char(' ');
        };
        const CheckResult first = w->session().checkResults().first();
        QVERIFY2(results->toPlainText().startsWith(stamp(first) + QStringLiteral("Coolant sensor [FIGURES]")),
                 qPrintable(results->toPlainText()));
        const QStringList lines = results->toPlainText().split(QLatin1Char('\n'));
        // The second line gives the readings; with both temperatures at 0 the check reports
        // figures but no verdict.
        QVERIFY2(lines.value(1).startsWith(QStringLiteral("Measured: coolant 0 °C, intake air 0 °C")), qPrintable(lines.value(1)));
        QVERIFY2(results->toPlainText().contains(QStringLiteral("Result: no verdict on the difference")),
                 qPrintable(results->toPlainText()));
        // The last line of the results marks them as coming from the emulator, not a car.
        QCOMPARE(lines.last(), QStringLiteral("Measured on a virtual ECU (the emulator's model), not on a car"));
        QCOMPARE(bar->value(), 100);
        // The bar's checkState property reads "done" at the end of a finished check; a cancel sets
        // "cancelled" and a new start "running".
        QCOMPARE(bar->property("checkState").toString(), QStringLiteral("done"));
        QVERIFY(start->isEnabled());
        QCOMPARE(w->session().selectedParamCodes(), before);

        // Idle never comes with the engine off: cancelled by the button...
        cb->setCurrentIndex(cb->findData("idle"));
        QTest::mouseClick(start, Qt::LeftButton);
        // With the engine off the idle check waits at its first step and says why, so its bar
        // cannot reach 100.
        QTRY_VERIFY_WITH_TIMEOUT(w->findChild<QLabel *>("lCheckStatus")->text().contains("the engine is not running"), 20000);
        const int reached = bar->value();
        QVERIFY(reached < 100);
        QTest::mouseClick(cancel, Qt::LeftButton);
        // A cancelled check reads as one: the bar stays where it stopped
        // and says so, the instruction gives way.
        QCOMPARE(bar->value(), reached);
        QCOMPARE(bar->property("checkState").toString(), QStringLiteral("cancelled"));
        QVERIFY2(bar->text().startsWith(QStringLiteral("Cancelled at")), qPrintable(bar->text()));
        QCOMPARE(instruction->text(), QStringLiteral("Cancelled at step 1 of 1."));
        // A cancelled check still adds a result, tagged [CANCELLED], after a blank line.
        QCOMPARE(w->session().checkResults().size(), 2);
        const CheckResult second = w->session().checkResults().at(1);
        QVERIFY2(results->toPlainText().contains(QStringLiteral("\n\n") + stamp(second) + QStringLiteral("Idle speed [CANCELLED]")),
                 qPrintable(results->toPlainText()));
        // The earlier result keeps its time.
        QVERIFY(results->toPlainText().startsWith(stamp(first) + QStringLiteral("Coolant sensor [FIGURES]")));
        // ... and by leaving the page.
        QTest::mouseClick(start, Qt::LeftButton);
        QVERIFY(w->session().isCheckRunning());
        // A new check starts with a plain bar.
        QCOMPARE(bar->property("checkState").toString(), QStringLiteral("running"));
        QVERIFY2(!bar->text().contains(QStringLiteral("Cancelled")), qPrintable(bar->text()));
        // Leaving the Checks page ends the running check at once, with no wait, and records it as
        // cancelled.
        tabs(*w)->setCurrentIndex(1);
        QVERIFY(!w->session().isCheckRunning());
        QCOMPARE(w->session().checkResults().size(), 3);
        QCOMPARE(w->session().checkResults().last().tag(), QStringLiteral("[CANCELLED]"));
        QCOMPARE(w->session().selectedParamCodes(), before);
    }

    // A finished check goes with the session's data: into the printed
    // report (a real PDF, read back as text) and the saved recording's
    // provenance lines.
    void checkResultInReportAndRecording()
    {
        // The PDF is read back with pdftotext, so the test fails at once if that program is not on
        // PATH.
        QVERIFY(!QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty());
        QTemporaryDir files;
        QVERIFY(files.isValid());
        EmuHandle h;
        emu::EmuConfig cfg = emu::defaultConfig(EcuML41);
        cfg.engine.drive = {{emu::DrivePhase::Kind::Off, 0, 0}};
        // Temperatures the sensor's curve and the display table give alike.
        cfg.engine.ambientC = 0;
        cfg.engine.coolantStartC = 0;
        // With the offset the coolant reads 35 °C against 0 °C intake air, a difference of 35 °C,
        // as the measured line below states.
        cfg.engine.coolantOffsetC = 35;
        auto w = make(&h, cfg);
        QVERIFY(w);
        w->changeInterfaceLanguage(Lang::English);
        QVERIFY(connectAndIdentify(*w));
        tabs(*w)->setCurrentIndex(3);
        auto *cb = w->findChild<QComboBox *>("cbCheck");
        cb->setCurrentIndex(cb->findData("coolant"));
        QTRY_VERIFY_WITH_TIMEOUT(w->findChild<QPushButton *>("btCheckStart")->isEnabled(), 10000);
        QTest::mouseClick(w->findChild<QPushButton *>("btCheckStart"), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(w->session().checkResults().size(), 1, 30000);
        const CheckResult r = w->session().checkResults().first();
        QCOMPARE(r.tag(), QStringLiteral("[FIGURES]"));
        QVERIFY2(r.measured.startsWith(QStringLiteral("coolant 35 °C, intake air 0 °C: a difference of 35 °C")),
                 qPrintable(r.measured));

        // The report.
        const ReportPage page = collectReport(w->reportHost(), QDate(2026, 1, 2));
        // The report carries exactly one check line, identical to the result's own summary line.
        QCOMPARE(page.checkLines, QStringList{r.summaryLine()});
        const QString pdf = files.filePath("report.pdf");
        QString why;
        QVERIFY2(saveReportPdf(page, pdf, &why), qPrintable(why));
        QProcess text;
        // "-" sends the extracted text to standard output, read as UTF-8 for the degree signs.
        text.start(QStringLiteral("pdftotext"), {"-enc", "UTF-8", pdf, "-"});
        QVERIFY(text.waitForFinished(30000));
        // simplified() joins the PDF's wrapped lines with single spaces, so the long sentence
        // matches whatever line breaks the layout chose.
        const QString words = QString::fromUtf8(text.readAllStandardOutput()).simplified();
        QVERIFY2(words.contains(QStringLiteral("Coolant sensor [FIGURES]; coolant 35 °C, intake air 0 °C: a difference of 35 °C; "
                                               "the ECU's limits for the coolant sensor")),
                 qPrintable(words));

        // The recording, saved after the link ended.
        QTest::mouseClick(w->findChild<QToolButton *>("btConn"), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!w->session().connectionActive(), 10000);
        RecordingReview *rev = w->recordingReview();
        const QString csv = files.filePath("drive.csv");
        // A fixed answer from the file chooser replaces the save dialog, so no modal window blocks
        // the click.
        rev->setFileChooser([csv](bool, const QString &) { return csv; });
        auto *btSave = w->findChild<QPushButton *>("btSaveRec");
        QTRY_VERIFY_WITH_TIMEOUT(btSave->isEnabled(), 5000);
        QTest::mouseClick(btSave, Qt::LeftButton);
        QVERIFY2(rev->lastError().isEmpty(), qPrintable(rev->lastError()));
        QFile f(csv);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        // Where the check finished, after the time of the connection's clock.
        const QRegularExpression checkLine(QStringLiteral("\n# check: [0-9]+\\.[0-9]{3} ")
                                           + QRegularExpression::escape(r.summaryLine()) + QStringLiteral("\n"));
        QVERIFY2(QString::fromUtf8(bytes).contains(checkLine), bytes.constData());
        // It reads back with the file's provenance.
        const RecordingLoad back = loadRecordingCsv(csv);
        QVERIFY(back.ok);
        QCOMPARE(back.recording.provenance().checks, QStringList{r.summaryLine()});
    }

    void faultsListedBlinkingAndErased()
    {
        EmuHandle h;
        auto w = make(&h);
        QVERIFY(w);
        QVERIFY(connectAndIdentify(*w));
        auto *lv = w->findChild<QTreeWidget *>("lvErr");
        auto *timer2 = w->findChild<QTimer *>("Timer2");
        tabs(*w)->setCurrentIndex(2);
        // A copy of the emulator's fault memory; entries with code 0 are empty and are not listed.
        std::vector<emu::FaultEntry> faults = h.get()->faults();
        int expected = 0;
        for (const auto &f : faults)
            expected += f.code != 0 ? 1 : 0;
        QVERIFY(expected > 0);
        QTRY_COMPARE_WITH_TIMEOUT(lv->topLevelItemCount(), expected, 20000);
        // Rows follow the emulator's order over non-empty entries: column 0 holds the code and
        // column 2 the count.
        int row = 0;
        for (const auto &f : faults) {
            if (f.code == 0)
                continue;
            QCOMPARE(lv->topLevelItem(row)->text(0), QString::number(f.code));
            QCOMPARE(lv->topLevelItem(row)->text(2), QString::number(f.count));
            ++row;
        }
        // A row with a blinking picture is listed: the blink timer runs.
        QVERIFY(timer2->isActive());
        // Row 0 (status 0xE0) blinks: its picture comes and goes.
        const QImage blank = faultStatePicture(-1).toImage();
        auto pic = [lv] { return lv->topLevelItem(0)->icon(0).pixmap(16, 16).toImage(); };
        // Both halves of the blink must appear within five seconds each: first blank, then a
        // picture again.
        QTRY_COMPARE_WITH_TIMEOUT(pic(), blank, 5000);
        QTRY_VERIFY_WITH_TIMEOUT(pic() != blank, 5000);
        // The tip of a row is the long description of its code.
        const auto tip = w->session().faultDescriptions().infoTip(lv->topLevelItem(0)->text(0));
        // The tooltip check runs only if the code has a non-empty long description.
        if (tip && !tip->isEmpty()) {
            const QRect r = lv->visualItemRect(lv->topLevelItem(0));
            // A tooltip event sent to the viewport at the row's centre makes the view show the
            // row's tip.
            QHelpEvent he(QEvent::ToolTip, r.center(), lv->viewport()->mapToGlobal(r.center()));
            QCoreApplication::sendEvent(lv->viewport(), &he);
            QTRY_COMPARE_WITH_TIMEOUT(QToolTip::text(), *tip, 3000);
        }
        // Erase empties the view at once and the ECU's memory soon after.
        QVERIFY(eraseConfirmed(*w));
        // Erase clears the view at once, before the ECU has confirmed anything.
        QCOMPARE(lv->topLevelItemCount(), 0);
        // Nothing left to blink: the timer stops though the page shows.
        QVERIFY(!timer2->isActive());
        // The ECU's memory empties later, once the erase has gone over the line; the wait reads
        // the emulator directly.
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                for (const auto &f : h.get()->faults())
                    if (f.code != 0)
                        return false;
                return true;
            }(),
            20000);
        // After a second the list is still empty, so no stale read fills it back.
        QTest::qWait(1000);
        QCOMPARE(lv->topLevelItemCount(), 0);
        // Leaving the tab takes the fault query out and stops blinking.
        tabs(*w)->setCurrentIndex(0);
        QVERIFY(!timer2->isActive());
        // Leaving the fault page removes the fault-read query from the polling list.
        for (const TQueryRec &q : w->queryListCopy())
            QVERIFY(q.code != qcode::FaultRead);
    }

    void epromDownloadAndSave()
    {
        EmuHandle h;
        auto w = make(&h);
        QVERIFY(w);
        QVERIFY(connectAndIdentify(*w));
        TfmROMRead *d = w->romDialog();
        // prepare fills the file name from the base and resets the dialog; Save stays disabled
        // until an image is downloaded.
        d->prepare(w->epromFileBase());
        auto *edFName = d->findChild<QLineEdit *>("edFName");
        QCOMPARE(edFName->text(), w->epromFileBase() + ".bin");
        QVERIFY(!d->findChild<QPushButton *>("btSave")->isEnabled());
        d->show();
        QTest::mouseClick(d->findChild<QPushButton *>("btDownload"), Qt::LeftButton);
        QCOMPARE(d->statusText(), QStringLiteral("Производится выгрузка EPROM, пожалуйста подождите..."));
        // Up to three minutes for the whole image at the link's rate.
        QTRY_VERIFY_WITH_TIMEOUT(d->findChild<QPushButton *>("btSave")->isEnabled(), 180000);
        QCOMPARE(d->statusText(), QStringLiteral("Процесс успешно завершен"));
        // At completion the progress shows 32768, the full image length; exitStopsTheDownload
        // compares a cut-short length against the same number.
        QCOMPARE(d->progress(), 32768);
        QTemporaryDir out;
        const QString name = out.filePath("image.bin");
        edFName->setText(name);
        QTest::mouseClick(d->findChild<QPushButton *>("btSave"), Qt::LeftButton);
        // The description file takes the image's name with .txt in place of .bin, in the same
        // folder.
        QCOMPARE(d->statusText(), QStringLiteral("EPROM сохранена в файл ") + name
                                      + QStringLiteral(", описание ЭБУ в файл ") + out.filePath("image.txt"));
        QFile img(name);
        QVERIFY(img.open(QIODevice::ReadOnly));
        // The saved file must match the emulator's EPROM byte for byte.
        QCOMPARE(img.readAll(), h.get()->eprom());
        QFile info(out.filePath("image.txt"));
        QVERIFY(info.open(QIODevice::ReadOnly));
        const QByteArray text = info.readAll();
        // The description uses tab-separated labels and CRLF line ends, with the ECU line first.
        QVERIFY(text.startsWith("ECU: \t\t" + field(*w, "edECU").toUtf8() + "\r\n"));
        // Read from the virtual ECU: one line more says so.
        QVERIFY(text.contains("\r\nEPROM#: \t" + field(*w, "edEPROM").toUtf8() + "\r\n"));
        QVERIFY(text.contains("\r\nSource: \tVIRTUAL ECU - emulated data, not read from a car\r\n"));
        // Then the facts a recording's header carries, with the same values.
        const Provenance p = w->session().provenance();
        QVERIFY2(text.contains("\r\nPort: \t\t" + p.port.toUtf8() + "\r\n"), text.constData());
        QVERIFY(text.contains("\r\nProgram: \t" + p.program.toUtf8() + "\r\n"));
        // The file ends with the ISO start time and no line break after it.
        QVERIFY(text.endsWith("Started: \t" + p.started.toString(Qt::ISODate).toUtf8()));
        QTest::mouseClick(d->findChild<QPushButton *>("btExit"), Qt::LeftButton);
        QVERIFY(!d->isVisible());
    }

    void exitStopsTheDownload()
    {
        EmuHandle h;
        auto w = make(&h);
        QVERIFY(w);
        QVERIFY(connectAndIdentify(*w));
        TfmROMRead *d = w->romDialog();
        d->prepare(w->epromFileBase());
        d->show();
        QTest::mouseClick(d->findChild<QPushButton *>("btDownload"), Qt::LeftButton);
        // The exit comes mid-download, once more than 1000 bytes have arrived.
        QTRY_VERIFY_WITH_TIMEOUT(w->session().epromLength() > 1000, 60000);
        QTest::mouseClick(d->findChild<QPushButton *>("btExit"), Qt::LeftButton);
        QVERIFY(!d->isVisible());
        QTest::qWait(1000);
        // One second after exit the length is taken; 1.5 s later it must be unchanged, so the
        // download really stopped.
        const int stopped = w->session().epromLength();
        QVERIFY(stopped < 32768);
        QTest::qWait(1500);
        QCOMPARE(w->session().epromLength(), stopped);
        // The link stays up, polling the acknowledge query.
        QVERIFY(w->isConnected());
        // The status line is empty again, with no loss message, since the link is still up.
        QCOMPARE(w->findChild<QLabel *>("lInfo")->text(), QString());
    }

    void languageSwitchWhileConnected()
    {
        EmuHandle h;
        auto w = make(&h);
        QVERIFY(w);
        QVERIFY(connectAndIdentify(*w));
        auto *btConn = w->findChild<QToolButton *>("btConn");
        // The tooltip and the virtual badge follow the language change while connected.
        w->changeInterfaceLanguage(Lang::English);
        QCOMPARE(btConn->toolTip(), QStringLiteral("Disconnect"));
        QVERIFY(w->findChild<QLabel *>("lVirtual")->text().contains("VIRTUAL ECU"));
        w->changeInterfaceLanguage(Lang::Russian);
        QCOMPARE(btConn->toolTip(), QStringLiteral("Разорвать связь"));
    }

    void silentEcuGivesConnectionLost()
    {
        EmuHandle h;
        auto w = make(&h);
        QVERIFY(w);
        QVERIFY(connectAndIdentify(*w));
        // An EPROM download under way fails visibly.
        TfmROMRead *d = w->romDialog();
        d->prepare(w->epromFileBase());
        d->show();
        QTest::mouseClick(d->findChild<QPushButton *>("btDownload"), Qt::LeftButton);
        // The ECU falls silent only after some EPROM bytes have arrived, so the download is cut
        // short mid-way.
        QTRY_VERIFY_WITH_TIMEOUT(d->progress() > 0, 30000);
        h.get()->setSilent(true);
        auto *lInfo = w->findChild<QLabel *>("lInfo");
        // The loss is detected within 20 s, and the dialog then reports the failed download with
        // its progress reset to 0.
        QTRY_COMPARE_WITH_TIMEOUT(lInfo->text(), QStringLiteral("Связь прервана"), 20000);
        QCOMPARE(d->statusText(), QStringLiteral("Не удалось скачать EPROM!"));
        QCOMPARE(d->progress(), 0);
        d->hide();
        auto *btConn = w->findChild<QToolButton *>("btConn");
        QCOMPARE(btConn->property("glyph").toString(), QStringLiteral("BITMAP_CONN"));
        QCOMPARE(btConn->toolTip(), QStringLiteral("Установить связь"));
        // The indicator returns to the palette's button colour, not green.
        QCOMPARE(w->findChild<IndicatorShape *>("Shape1")->brushColor(),
                 QApplication::palette().color(QPalette::Button));
        QVERIFY(!w->findChild<QLabel *>("lVirtual")->isVisible());
        QVERIFY(!w->session().dialogueRunning());
        // A new attempt makes a new connection.
        QVERIFY(connectAndIdentify(*w));
    }

    void userDisconnect()
    {
        EmuHandle h;
        auto w = make(&h);
        QVERIFY(w);
        QVERIFY(connectAndIdentify(*w));
        QTest::mouseClick(w->findChild<QToolButton *>("btConn"), Qt::LeftButton);
        // A disconnect by the user shows the same status text as a loss.
        QTRY_VERIFY_WITH_TIMEOUT(!w->isConnected(), 10000);
        QCOMPARE(w->findChild<QLabel *>("lInfo")->text(), QStringLiteral("Связь прервана"));
    }

    void defaultPortIsVirtualML41()
    {
        // No stored port: entry 0 of the port list, the virtual ML4.1.
        auto w = make(nullptr);
        QVERIFY(w);
        QVERIFY(connectAndIdentify(*w));
        QCOMPARE(w->detectedEcuType(), int(EcuML41));
        QVERIFY(w->isVirtualConnection());
        QVERIFY(w->findChild<QLabel *>("lVirtual")->isVisible());
        QCOMPARE(env.stored("COMPort"), QStringLiteral("0"));
        // The window keeps the type that answered beside its port, and the
        // next connect on Auto opens at that type's rate first.
        {
            // The settings object is scoped so it is destroyed before the disconnect and reconnect
            // below.
            QSettings s(env.confFile(), QSettings::IniFormat);
            QCOMPARE(int(porthistory::recall(s, QStringLiteral("virtual:ml41"))), int(EcuML41));
        }
        w->findChild<QToolButton *>("btConn")->click();
        QTRY_VERIFY_WITH_TIMEOUT(!w->isConnected() && !w->session().connectionActive(), 10000);
        // recorded() is the number of trace events so far, used as the starting point for the
        // events of the reconnect.
        const std::uint64_t from = w->session().trace()->recorded();
        QVERIFY(connectAndIdentify(*w));
        QList<int> opens;
        std::uint64_t first = 0;
        // first is the sequence number of events[0], so first + i is an event's absolute number;
        // from 500 and first 420 keeps events[80] onward.
        const auto events = w->session().trace()->snapshot(SIZE_MAX, &first);
        for (std::size_t i = 0; i < events.size(); ++i)
            if (first + i >= from && events[i].kind == TraceKind::Open)
                opens.append(events[i].value);
        // Exactly one open during the reconnect, at 8861, the rate the ML4.1 label shows in
        // newConnectionShowsOnlyItsOwnData; no other rate is tried first.
        QCOMPARE(opens, QList<int>{8861});
    }

    void missingPortShowsReason()
    {
        // Position 999 is past the end of the port list.
        env.set("COMPort", 999);
        auto w = make(nullptr);
        QVERIFY(w);
        QTest::mouseClick(w->findChild<QToolButton *>("btConn"), Qt::LeftButton);
        auto *lInfo = w->findChild<QLabel *>("lInfo");
        QTRY_VERIFY_WITH_TIMEOUT(lInfo->text().startsWith(QStringLiteral("Нет связи с ЭБУ или неизвестный тип ЭБУ\n")),
                                 kConnectMs);
        QVERIFY(lInfo->text().contains("1000"));
        // After the failure the tabs are unlocked and a tab change is kept.
        QVERIFY(w->session().tabChangeAllowed());
        QCOMPARE(w->detectedEcuType(), int(EcuNone));
        tabs(*w)->setCurrentIndex(1);
        QCOMPARE(tabs(*w)->currentIndex(), 1);
    }

    void typedDevicePathFailureShowsReason()
    {
        const QString path = QStringLiteral("/dev/kalverin-no-such-adapter");
        env.set("PortPath", path);
        // PortPath is typed as a device path, and COMPort points at the list's last entry, the one
        // buildPortList adds for that path.
        env.set("COMPort", int(buildPortList(path).size()) - 1);
        env.set("DetermType", 1);
        auto w = make(nullptr);
        QVERIFY(w);
        QTest::mouseClick(w->findChild<QToolButton *>("btConn"), Qt::LeftButton);
        auto *lInfo = w->findChild<QLabel *>("lInfo");
        // The connect button's glyph losing "DIS" marks the end of the attempt.
        QTRY_VERIFY_WITH_TIMEOUT(!w->findChild<QToolButton *>("btConn")->property("glyph").toString().contains("DIS"),
                                 kConnectMs);
        QVERIFY2(lInfo->text().startsWith(QStringLiteral("Нет связи с ЭБУ или неизвестный тип ЭБУ\n")),
                 qPrintable(lInfo->text()));
        // The heading must be followed by some reason text.
        QVERIFY(lInfo->text().size() > QStringLiteral("Нет связи с ЭБУ или неизвестный тип ЭБУ\n").size());
        QVERIFY(!w->isVirtualConnection());
    }

    void escapeDuringDownloadDoesNothing()
    {
        EmuHandle h;
        auto w = make(&h);
        QVERIFY(w);
        QVERIFY(connectAndIdentify(*w));
        TfmROMRead *d = w->romDialog();
        d->prepare(w->epromFileBase());
        d->show();
        QVERIFY(QTest::qWaitForWindowExposed(d));
        QTest::mouseClick(d->findChild<QPushButton *>("btDownload"), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(d->progress() > 0, 30000);
        // Escape during a download neither closes the dialog nor sets the session's ClearPending
        // flag; the download carries on.
        QTest::keyClick(d, Qt::Key_Escape);
        QVERIFY(d->isVisible());
        QVERIFY(!SessionProbe(w->session()).flags().ClearPending.load());
        const int seen = w->session().epromLength();
        QTRY_VERIFY_WITH_TIMEOUT(w->session().epromLength() > seen, 30000);
        // Exit still stops it; with no download running Escape leaves.
        QTest::mouseClick(d->findChild<QPushButton *>("btExit"), Qt::LeftButton);
        QVERIFY(!d->isVisible());
        // The same dialog is prepared and shown again with no download running, so this time
        // Escape closes it.
        d->prepare(w->epromFileBase());
        d->show();
        QVERIFY(QTest::qWaitForWindowExposed(d));
        QTest::keyClick(d, Qt::Key_Escape);
        QVERIFY(!d->isVisible());
    }

    void emulatedEpromNameAndNoDatabaseExport()
    {
        EmuHandle h;
        auto w = make(&h);
        QVERIFY(w);
        QVERIFY(connectAndIdentify(*w));
        QVERIFY(w->shownDataVirtual());
        // The EPROM button proposes a name that says "virtual".
        QString proposed;
        // A zero-delay timer fires inside the modal loop that the click below starts; it reads the
        // proposed name and leaves, so mouseClick can return.
        QTimer::singleShot(0, [&] {
            if (auto *d = qobject_cast<TfmROMRead *>(QApplication::activeModalWidget())) {
                proposed = d->findChild<QLineEdit *>("edFName")->text();
                d->btExitClick();
            }
        });
        QTest::mouseClick(w->findChild<QPushButton *>("btROMRead"), Qt::LeftButton);
        // On a virtual connection the proposed name gets a _VIRTUAL suffix before .bin.
        QCOMPARE(proposed, w->epromFileBase() + QStringLiteral("_VIRTUAL.bin"));
        // The workshop database never receives the virtual car, also after
        // the connection has ended.
        for (const char *button : {"btSendEPROM", "btSendMalfs"}) {
            QTest::mouseClick(w->findChild<QToolButton *>(button), Qt::LeftButton);
            auto *box = w->findChild<QMessageBox *>("dbVirtualRefused");
            QVERIFY2(box, button);
            QVERIFY(box->text().contains(QStringLiteral("эмулятор")));
            box->close();
            // Waits until the box is gone from the window's children before the next button, so
            // findChild cannot return the old box.
            QTRY_VERIFY(!w->findChild<QMessageBox *>("dbVirtualRefused"));
        }
        QTest::mouseClick(w->findChild<QToolButton *>("btConn"), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!w->isConnected(), 10000);
        // After disconnecting, the refusal still applies, and it follows the language switch.
        w->changeInterfaceLanguage(Lang::English);
        QTest::mouseClick(w->findChild<QToolButton *>("btSendMalfs"), Qt::LeftButton);
        auto *box = w->findChild<QMessageBox *>("dbVirtualRefused");
        QVERIFY(box);
        QVERIFY(box->text().contains(QStringLiteral("not sent to the workshop database")));
        box->close();
    }

    void newConnectionShowsOnlyItsOwnData()
    {
        // First the virtual ML4.1 with its faults, values and switch
        // states; then another ECU (an M1.5).
        std::shared_ptr<emu::EcuEmulator> second;
        std::mutex m;
        int attempts = 0;
        auto w = std::make_unique<TFormMain>();
        w->setEndpointChooser([&](int, bool *isVirtual, QString *) {
            *isVirtual = attempts == 0;
            const EcuType type = attempts++ == 0 ? EcuML41 : EcuM15;
            return virtualEcuFactory(emu::defaultConfig(type), [&](std::shared_ptr<emu::EcuEmulator> e) {
                std::lock_guard<std::mutex> l(m);
                second = std::move(e);
            });
        });
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        QVERIFY(connectAndIdentify(*w));
        auto *lvErr = w->findChild<QTreeWidget *>("lvErr");
        tabs(*w)->setCurrentIndex(2);
        QTRY_VERIFY_WITH_TIMEOUT(lvErr->topLevelItemCount() > 0, 20000);
        tabs(*w)->setCurrentIndex(1);
        QTRY_VERIFY_WITH_TIMEOUT(!w->plotStrip(0)->valueBox()->text().isEmpty(), 20000);
        // A switch state written by hand must be gone after the next connect.
        w->adParamsDialog()->setSwitchText("edLZond", "old state");
        auto *lEcuType = w->findChild<QLabel *>("lEcuType");
        auto *lLinkLost = w->findChild<QLabel *>("lLinkLost");
        QVERIFY(lEcuType->isVisible());
        QCOMPARE(lEcuType->text(), QStringLiteral("ML4.1, 8861 бод"));
        QVERIFY(!lLinkLost->isVisible());

        // The link is lost while plotting: the top bar says so on this tab,
        // the values go grey and the strips mark the moment.
        {
            std::lock_guard<std::mutex> l(m);
            // Silencing the ML4.1's emulator makes the window detect the loss while the parameters
            // page is plotting.
            second->setSilent(true);
        }
        QTRY_VERIFY_WITH_TIMEOUT(!w->isConnected(), 20000);
        QCOMPARE(tabs(*w)->currentIndex(), 1);
        QVERIFY(lLinkLost->isVisible());
        QCOMPARE(lLinkLost->text(), QStringLiteral("Связь прервана"));
        QVERIFY(!lEcuType->isVisible());
        QLineEdit *box = w->plotStrip(0)->valueBox();
        QVERIFY(!box->text().isEmpty());
        // The last values stay visible but marked stale, grey on black.
        QVERIFY(box->property("stale").toBool());
        QCOMPARE(box->palette().color(QPalette::Text), QColor(QStringLiteral("gray")));
        QCOMPARE(box->palette().color(QPalette::Base), QColor(0, 0, 0));
        QVERIFY(w->plotStrip(0)->lossMarkVisible());
        // Half a sample after the last point, inside the plot, not on its frame.
        QCOMPARE(w->plotStrip(0)->lossMarkX(), w->plotStrip(0)->lastX() + 0.5);
        QVERIFY(w->plotStrip(0)->lossMarkX() > w->plotStrip(0)->windowMin()
                && w->plotStrip(0)->lossMarkX() < w->plotStrip(0)->windowMax());
        // Every tab says so, and the fault list is grey like the values:
        // nothing passes for live; nothing can be erased.
        for (int tab : {0, 2, 1}) {
            tabs(*w)->setCurrentIndex(tab);
            QVERIFY(lLinkLost->isVisible());
        }
        QVERIFY(lvErr->topLevelItemCount() > 0);
        QVERIFY(w->faultPage()->isStale());
        QCOMPARE(lvErr->palette().color(QPalette::Text), QColor(128, 128, 128));
        QVERIFY(!w->findChild<QPushButton *>("btErrClear")->isEnabled());
        w->changeInterfaceLanguage(Lang::English);
        QCOMPARE(lLinkLost->text(), QStringLiteral("Connection lost"));

        // The next ECU: nothing of the last one stays beside its data.  The
        // lost session was kept in the recordings folder as it ran: the
        // connect asks nothing.
        bool asked = false;
        QTimer answer;
        connect(&answer, &QTimer::timeout, &answer, [&] {
            for (QWidget *tl : QApplication::topLevelWidgets())
                if (auto *box = qobject_cast<QMessageBox *>(tl); box && box->isVisible()) {
                    asked = true;
                    box->done(0);
                }
        });
        answer.start(20);
        QTest::mouseClick(w->findChild<QToolButton *>("btConn"), Qt::LeftButton);
        answer.stop();
        QVERIFY(!asked);
        // The last ECU's identification goes as the attempt starts.
        QVERIFY(!w->isConnected());
        // The old identification is cleared as the attempt starts, before any answer arrives.
        QVERIFY(field(*w, "edBoschN").isEmpty() && field(*w, "edECU").isEmpty());
        QVERIFY(!lLinkLost->isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(w->isConnected(), kConnectMs);
        QCOMPARE(lvErr->topLevelItemCount(), 0);
        QVERIFY(!w->faultPage()->isStale());
        // All seven strips start with empty value boxes.
        for (int i = 0; i < 7; ++i)
            QVERIFY(w->plotStrip(i)->valueBox()->text().isEmpty());
        // box still points at strip 0's value box from before, now back to green and no longer
        // stale.
        QVERIFY(!box->property("stale").toBool());
        QCOMPARE(box->palette().color(QPalette::Text), QColor(0, 255, 0));
        QCOMPARE(box->palette().color(QPalette::Base), QColor(0, 0, 0));
        QVERIFY(!w->plotStrip(0)->lossMarkVisible());
        QVERIFY(w->adParamsDialog()->findChild<QLineEdit *>("edLZond")->text().isEmpty());
        QVERIFY(!lLinkLost->isVisible());
        QVERIFY(lEcuType->isVisible());
        // English from the earlier language switch, with the M1.5's rate.
        QCOMPARE(lEcuType->text(), QStringLiteral("M1.5, 9600 baud"));
        QVERIFY(!w->shownDataVirtual());
        // Identification of the new ECU arrives later; the fault list stays empty throughout.
        QTRY_VERIFY_WITH_TIMEOUT(w->session().tabChangeAllowed() && !field(*w, "edBoschN").isEmpty(), kConnectMs);
        QCOMPARE(field(*w, "edBoschN").remove(' '), emu::defaultConfig(EcuM15).ident.bosch);
        QCOMPARE(lvErr->topLevelItemCount(), 0);
    }

    // Ending the link oneself is not a loss: no red badge, no grey
    // values; and Erase is there only while an ECU is on the line.
    void disconnectIsNoLoss()
    {
        EmuHandle h;
        auto w = make(&h);
        QVERIFY(w);
        auto *erase = w->findChild<QPushButton *>("btErrClear");
        auto *lLinkLost = w->findChild<QLabel *>("lLinkLost");
        auto *lvErr = w->findChild<QTreeWidget *>("lvErr");
        QVERIFY(!erase->isEnabled());
        QVERIFY(connectAndIdentify(*w));
        QVERIFY(erase->isEnabled());
        tabs(*w)->setCurrentIndex(2);
        QTRY_VERIFY_WITH_TIMEOUT(lvErr->topLevelItemCount() > 0, 20000);
        QTest::mouseClick(w->findChild<QToolButton *>("btConn"), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!w->isConnected() && !w->session().connectionActive(), 20000);
        QVERIFY(!w->linkLostShown());
        QVERIFY(!lLinkLost->isVisible());
        QVERIFY(!w->faultPage()->isStale());
        QVERIFY(!erase->isEnabled());
        // A click on the disabled button changes nothing: the list stays.
        const int rows = lvErr->topLevelItemCount();
        // The button is disabled, so the click reaches no handler and the rows are kept.
        QTest::mouseClick(erase, Qt::LeftButton);
        QCOMPARE(lvErr->topLevelItemCount(), rows);
    }

    void storedPathWinsOverPosition_data()
    {
        QTest::addColumn<bool>("typedPty");
        QTest::addColumn<int>("ecu");
        QTest::addColumn<bool>("isVirtual");
        QTest::newRow("device path, position of another port") << true << int(EcuM15) << false;
        QTest::newRow("virtual M1.5 by its name") << false << int(EcuM15) << true;
    }
    void storedPathWinsOverPosition()
    {
        QFETCH(bool, typedPty);
        QFETCH(int, ecu);
        QFETCH(bool, isVirtual);
        // The port opens a pseudo-terminal with an M1.5 emulator behind it; an empty device path
        // fails with its error.
        VirtualEcuPort port(emu::defaultConfig(EcuM15));
        QVERIFY2(!port.devicePath().isEmpty(), qPrintable(port.errorString()));
        // Position 0 is the virtual ML4.1: a stale position must not win.
        env.set("COMPort", 0);
        // COMPort 0 is the virtual ML4.1; the stored path, either the pty or the virtual M1.5's
        // name, must win over it.
        env.set("PortPath", typedPty ? port.devicePath() : QStringLiteral("Virtual ECU M1.5"));
        auto w = make(nullptr);
        QVERIFY(w);
        QVERIFY(connectAndIdentify(*w));
        QCOMPARE(w->detectedEcuType(), ecu);
        QCOMPARE(w->isVirtualConnection(), isVirtual);
        // The stored position is left as it was.
        QCOMPARE(env.stored("COMPort"), QStringLiteral("0"));
    }

    void overlongPathGivesItsRealReason()
    {
        // A device path of 4005 characters.
        env.set("PortPath", QStringLiteral("/dev/") + QString(4000, QLatin1Char('a')));
        env.set("DetermType", 1);
        auto w = make(nullptr);
        QVERIFY(w);
        QTest::mouseClick(w->findChild<QToolButton *>("btConn"), Qt::LeftButton);
        auto *lInfo = w->findChild<QLabel *>("lInfo");
        QTRY_VERIFY_WITH_TIMEOUT(w->findChild<QToolButton *>("btConn")->isEnabled()
                                     && lInfo->text().startsWith(QStringLiteral("Нет связи")),
                                 kConnectMs);
        // The reason must name the length and not suggest group membership; under 400 characters
        // keeps the label readable.
        QVERIFY2(!lInfo->text().contains("dialout"), qPrintable(lInfo->text()));
        QVERIFY2(lInfo->text().contains("too long", Qt::CaseInsensitive), qPrintable(lInfo->text()));
        QVERIFY(lInfo->text().size() < 400);
    }

    void terminationSignalClosesLikeTheWindow_data()
    {
        QTest::addColumn<int>("sig");
        QTest::newRow("SIGTERM") << int(SIGTERM);
        QTest::newRow("SIGINT") << int(SIGINT);
        QTest::newRow("SIGHUP") << int(SIGHUP);
        QTest::newRow("SIGQUIT") << int(SIGQUIT);
    }
    void terminationSignalClosesLikeTheWindow()
    {
        QFETCH(int, sig);
        EmuHandle h;
        auto w = make(&h);
        QVERIFY(w);
        // SignalClose routes each caught signal to closeOnSignal for the life of this scope.
        SignalClose onSignal([&w](int) { w->closeOnSignal(); });
        QVERIFY(onSignal.isActive());
        QVERIFY(connectAndIdentify(*w));
        w->changeInterfaceLanguage(Lang::English);   // only in memory until the close
        QVERIFY(env.stored("IFace") != QStringLiteral("ENG"));
        tabs(*w)->setCurrentIndex(1);
        bool wasOn = false;
        // Fires inside the devices dialog's modal loop: presses On, notes whether any query coded
        // 29 to 35 joined the polling list, then raises the row's signal on this process.
        QTimer::singleShot(0, [&] {
            QWidget *d = QApplication::activeModalWidget();
            if (!d || d->objectName() != QLatin1String("fmDevicesActivate"))
                return;
            QTest::mouseClick(d->findChild<QPushButton *>("btOn"), Qt::LeftButton);
            for (const TQueryRec &q : w->queryListCopy())
                wasOn = wasOn || (q.code >= 29 && q.code <= 35);
            ::kill(::getpid(), sig);
        });
        // The click opens the dialog and returns only once its modal loop has ended.
        QTest::mouseClick(w->findChild<QPushButton *>("btDevices"), Qt::LeftButton);
        QVERIFY(wasOn);
        QTRY_VERIFY_WITH_TIMEOUT(!w->isVisible(), 20000);
        QVERIFY(!w->devicesDialog()->isVisible());
        // After the close, no query coded 29 to 35 remains in the polling list.
        for (const TQueryRec &q : w->queryListCopy())
            QVERIFY(q.code < 29 || q.code > 35);
        QVERIFY(!w->session().connectionActive());
        // The language changed earlier is saved as the window closes.
        QCOMPARE(env.stored("IFace"), QStringLiteral("ENG"));
    }

    // However the window ends while the actuator dialog has an actuator
    // on, the ECU gets the query after the actuator's and answers it
    // before the port closes: read off the emulator's own record of the
    // wire, not the window's state.
    void actuatorOffOnEveryWayOut_data()
    {
        QTest::addColumn<QString>("way");
        QTest::newRow("SIGTERM") << "SIGTERM";
        QTest::newRow("SIGINT") << "SIGINT";
        QTest::newRow("SIGHUP") << "SIGHUP";
        QTest::newRow("SIGQUIT") << "SIGQUIT";
        QTest::newRow("window close") << "close";
        QTest::newRow("disconnect") << "disconnect";
    }
    void actuatorOffOnEveryWayOut()
    {
        QFETCH(QString, way);
        // Shared between the test and the emulator's trace sink; held by shared_ptr so it outlives
        // the lambdas.
        struct Wire {
            std::mutex m;
            QList<int> titles;   // negative: the ECU's blocks
        };
        auto wire = std::make_shared<Wire>();
        auto w = std::make_unique<TFormMain>();
        w->setEndpointChooser([wire](int, bool *isVirtual, QString *) {
            *isVirtual = true;
            return virtualEcuFactory(emu::defaultConfig(EcuML41), [wire](std::shared_ptr<emu::EcuEmulator> e) {
                // Records byte 2 of each block; blocks under three bytes are skipped, and blocks
                // from the ECU are stored negative, so 0x10 from the ECU is -16.
                e->setTraceSink([wire](bool fromEcu, const QByteArray &b, qint64) {
                    if (b.size() < 3)
                        return;
                    std::lock_guard<std::mutex> l(wire->m);
                    wire->titles.append(fromEcu ? -int(quint8(b[2])) : int(quint8(b[2])));
                });
            });
        });
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        SignalClose onSignal([&w](int) { w->closeOnSignal(); });
        QVERIFY(connectAndIdentify(*w));
        tabs(*w)->setCurrentIndex(1);
        bool shownOn = false;
        bool driven = false;
        // Runs inside the devices dialog: presses On, checks that the session, the dialog and its
        // label all show the actuator on, then ends the window the row's way.
        QTimer::singleShot(0, [&] {
            QWidget *d = QApplication::activeModalWidget();
            if (!d || d->objectName() != QLatin1String("fmDevicesActivate"))
                return;
            QTest::mouseClick(d->findChild<QPushButton *>("btOn"), Qt::LeftButton);
            shownOn = w->session().isActuatorOn() && w->devicesDialog()->actuatorShownOn()
                && d->findChild<QLabel *>("lActuatorState")->text().contains("Форсунка");
            // The ECU has had the actuator query before anything ends.
            driven = QTest::qWaitFor([&] {
                std::lock_guard<std::mutex> l(wire->m);
                return wire->titles.contains(0x04);
            }, 10000);
            if (!driven) {
                // Without the actuator query nothing is ended; the dialog is rejected so the click
                // returns and the test fails on driven.
                static_cast<QDialog *>(d)->reject();
                return;
            }
            if (way.startsWith(QLatin1String("SIG")))
                ::kill(::getpid(), signalNamed(way));
            else if (way == QLatin1String("close")) {
                // As a desktop closes the window with the dialog still up.
                w->close();
                QVERIFY(!w->isVisible());
                if (d->isVisible())
                    static_cast<QDialog *>(d)->reject();
            }
            else {
                // Disconnects through the window's own handler while the dialog is still open.
                w->btConnClick();
                QTRY_VERIFY_WITH_TIMEOUT(!w->isConnected() && !w->session().connectionActive(), 20000);
                QVERIFY(!w->devicesDialog()->actuatorShownOn());
                static_cast<QDialog *>(d)->reject();
            }
        });
        QTest::mouseClick(w->findChild<QPushButton *>("btDevices"), Qt::LeftButton);
        QVERIFY(shownOn);
        QVERIFY(driven);
        QTRY_VERIFY_WITH_TIMEOUT(!w->session().connectionActive(), 20000);
        QList<int> titles;
        {
            std::lock_guard<std::mutex> l(wire->m);
            titles = wire->titles;
        }
        // The last actuator block sent; the fault read must follow it, and the ECU's fault answer
        // must follow that.
        const int lastOn = titles.lastIndexOf(0x04);
        QVERIFY(lastOn >= 0);
        const int off = titles.indexOf(title::FaultRead, lastOn);
        QVERIFY2(off > lastOn, qPrintable(QStringLiteral("%1 blocks after the last actuator block")
                                              .arg(titles.size() - lastOn - 1)));
        QVERIFY(titles.indexOf(-int(title::FaultAnswer), off) > off);
    }

    void closeLeavesNoThread_data()
    {
        QTest::addColumn<bool>("waitForConnection");
        QTest::newRow("connected") << true;
        QTest::newRow("during the connect attempt") << false;
    }
    void closeLeavesNoThread()
    {
        QFETCH(bool, waitForConnection);
        // Qt's own helper threads may start with the first window.
        { auto warm = make(nullptr); QVERIFY(warm); warm->close(); }
        const QSet<QString> before = threadIds();
        {
            EmuHandle h;
            auto w = make(&h);
            QVERIFY(w);
            // A new thread right after the window is built shows the interpreter started.
            QVERIFY(threadsNotIn(before) > 0);   // the interpreter runs
            if (waitForConnection) {
                QVERIFY(connectAndIdentify(*w));
            } else {
                QTest::mouseClick(w->findChild<QToolButton *>("btConn"), Qt::LeftButton);
                // 300 ms into the attempt, so the close meets a connect still in progress.
                QTest::qWait(300);
            }
            QElapsedTimer t;
            t.start();
            w->close();
            // The close must return within ten seconds with the connection ended.
            QVERIFY(t.elapsed() < 10000);
            QVERIFY(!w->session().connectionActive());
        }
        // Every thread the window started must be gone within ten seconds of it being destroyed.
        QTRY_COMPARE_WITH_TIMEOUT(threadsNotIn(before), 0, 10000);
    }
};

// QTEST_MAIN supplies main, creating the QApplication the widgets need and running each slot as a
// test.
QTEST_MAIN(TstWindowLive)
#include "tst_window_live.moc"
