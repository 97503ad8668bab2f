// Why there is no connection, in the window: the stage and what to check
// under the status message and in the top bar, the link view opened from
// the top bar with the session's trace, and the settings dialog's adapter
// check on a pseudo-terminal.
#include "WindowTestEnv.h"

#include "AdapterCheckDialog.h"
#include "AdapterCheckTexts.h"
#include "DevicesActivate.h"
#include "Connection.h"
#include "EcuEmulator.h"
#include "EmuConfig.h"
#include "LinkReasonTexts.h"
#include "LinkStatus.h"
#include "LinkTrace.h"
#include "LinkView.h"
#include "PortList.h"
#include "PtyEcuServer.h"
#include "Settings.h"
#include "TFormMain.h"
#include "TopBar.h"
#include "VirtualEcuPort.h"

#include <QCursor>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

#include <memory>
#include <mutex>
#include <thread>

#include <fcntl.h>
#include <pty.h>
#include <unistd.h>

using namespace kalverin;

namespace {

// Upper bound in milliseconds for every wait on a connection attempt; the QTRY and qWaitFor waits
// return as soon as their condition holds, so this only limits how long a hung attempt keeps the
// test waiting.
constexpr int kConnectMs = 60000;

// The newest virtual port and its emulator.
struct PortHandle {
    // Guards port and emu; every write in make's factory callbacks and every read in the tests
    // takes this lock.
    std::mutex m;
    // Non-owning pointer into the endpoint the factory last created; ownership stays with the
    // unique_ptr handed to the window, and a reconnect overwrites it with the new port.
    VirtualEcuPort *port = nullptr;
    // Shared with the endpoint, so the tests can make the emulated ECU silent or read its
    // actuators while the link runs.
    std::shared_ptr<emu::EcuEmulator> emu;
};

// Scans all top-level widgets for a visible QMessageBox, so a test can check that no box followed
// a lost link.
bool messageBoxShown()
{
    for (QWidget *tl : QApplication::topLevelWidgets())
        if (auto *box = qobject_cast<QMessageBox *>(tl); box && box->isVisible())
            return true;
    return false;
}

} // namespace

// Qt Test class: each private slot is one test function, run once per row of its _data slot, and
// init runs before each of them.
class TstWindowLink : public QObject {
    Q_OBJECT

    WindowTestEnv env;

    // silentFromStart: the emulated ECU answers nothing from the wake-up on.
    std::unique_ptr<TFormMain> make(PortHandle *h, bool silentFromStart = false)
    {
        // With h null no endpoint chooser is installed, so the window works from the settings the
        // test put into env; with h set, every connection goes to a fresh emulated ML4.1 ECU
        // recorded in h.
        auto w = std::make_unique<TFormMain>();
        if (h) {
            // The chooser ignores its index and text arguments and always reports a virtual
            // endpoint.
            w->setEndpointChooser([h, silentFromStart](int, bool *isVirtual, QString *) -> PortEndpointFactory {
                *isVirtual = true;
                PortEndpointFactory f = virtualEcuFactory(
                    emu::defaultConfig(EcuML41), [h, silentFromStart](std::shared_ptr<emu::EcuEmulator> e) {
                        // Silence is set before the emulator is published, so it is already silent
                        // when the first wake-up arrives.
                        if (silentFromStart)
                            e->setSilent(true);
                        std::lock_guard l(h->m);
                        h->emu = std::move(e);
                    });
                // Wraps the factory so each endpoint it creates is also recorded in h before it is
                // returned to the window.
                return [h, f]() -> std::unique_ptr<PortEndpoint> {
                    auto p = f();
                    std::lock_guard l(h->m);
                    // dynamic_cast leaves port null if the endpoint is not a VirtualEcuPort.
                    h->port = dynamic_cast<VirtualEcuPort *>(p.get());
                    return p;
                };
            });
        }
        // The window must be shown, because the tests check isVisible on its labels, which is
        // false for widgets of a hidden window.
        w->resize(900, 600);
        w->show();
        // Returns null when the window is never exposed; callers check this with QVERIFY(w).
        if (!QTest::qWaitForWindowExposed(w.get()))
            return nullptr;
        return w;
    }

    // findChild is dereferenced directly, so the label named must exist.
    static QString text(TFormMain &w, const char *name) { return w.findChild<QLabel *>(name)->text(); }

    // Clicks the connect button, then waits until the window is connected and the session's atomic
    // ecuBlocks counter has reached the given count; returns false on timeout.
    static bool connectAndWaitBlocks(TFormMain &w, std::uint64_t blocks)
    {
        QTest::mouseClick(w.findChild<QToolButton *>("btConn"), Qt::LeftButton);
        return QTest::qWaitFor([&] {
            return w.isConnected() && w.session().counters().ecuBlocks.load() >= blocks;
        }, kConnectMs);
    }

private slots:
    // Each test function and each data row starts from cleared environment settings.
    void init() { env.clear(); }

    // Two ways to fail: a device path that does not exist must stop at the Open stage, and a
    // silent ECU must stop at NoSync.
    void failedConnectNamesTheStage_data()
    {
        QTest::addColumn<bool>("missingDevice");
        QTest::addColumn<int>("stage");
        QTest::newRow("no such device") << true << int(ConnectStage::Open);
        QTest::newRow("silent ECU") << false << int(ConnectStage::NoSync);
    }
    void failedConnectNamesTheStage()
    {
        QFETCH(bool, missingDevice);
        QFETCH(int, stage);
        env.set("DetermType", 1); // ML4.1: one wake-up rate
        PortHandle h;
        std::unique_ptr<TFormMain> w;
        if (missingDevice) {
            // Points the stored port at a path that cannot be opened.
            const QString path = QStringLiteral("/dev/kalverin-no-such-adapter");
            env.set("PortPath", path);
            // Selects the last entry of the port list built with this path.
            env.set("COMPort", int(buildPortList(path).size()) - 1);
            // No chooser here, so the window really tries to open the missing path.
            w = make(nullptr);
        } else {
            w = make(&h, true);
        }
        QVERIFY(w);
        // The spy is made before the click so that no emission is missed.
        QSignalSpy failed(&w->session(), &Session::connectFailed);
        QTest::mouseClick(w->findChild<QToolButton *>("btConn"), Qt::LeftButton);
        // The button becoming enabled again marks the attempt as over; both conditions are needed
        // so the labels are read only after the failure has been reported.
        QTRY_VERIFY_WITH_TIMEOUT(w->findChild<QToolButton *>("btConn")->isEnabled() && failed.size() == 1, kConnectMs);
        // Lets queued interface updates that follow the signal reach the labels before they are
        // read.
        QCoreApplication::processEvents();
        // First argument of the first emission: the failure with its stage.
        const auto f = failed.at(0).at(0).value<ConnectFailure>();
        QCOMPARE(int(f.stage), stage);
        // The existing message keeps its text; the stage follows it.
        QVERIFY2(text(*w, "lInfo").startsWith(QStringLiteral("Нет связи с ЭБУ или неизвестный тип ЭБУ")),
                 qPrintable(text(*w, "lInfo")));
        auto *reason = w->findChild<QLabel *>("lLinkReason");
        QVERIFY(reason && reason->isVisible());
        // The reason label must carry exactly the text whatToCheck builds for this failure.
        QCOMPARE(reason->text(), whatToCheck(f, Lang::Russian));
        QVERIFY(!reason->text().isEmpty());
        auto *stageLabel = w->findChild<QLabel *>("lLinkStage");
        QVERIFY(stageLabel && stageLabel->isVisible());
        QCOMPARE(stageLabel->text(), stageSummary(f, Lang::Russian));
        // In the other language at once.
        w->changeInterfaceLanguage(Lang::English);
        QCOMPARE(reason->text(), whatToCheck(f, Lang::English));
        QCOMPARE(stageLabel->text(), stageSummary(f, Lang::English));
        // Guards against an English text that merely repeats the Russian one.
        QVERIFY(reason->text() != whatToCheck(f, Lang::Russian));
        // Only the missing-device row goes on to the stale-stage check.
        if (!missingDevice)
            return;
        // A next attempt that fails before the link is tried (no such entry
        // in the port list) shows no stale stage.
        w->settings().remove("PortPath");
        // Index 999 has no entry in the port list, so the attempt fails before any link is tried.
        w->settings().setValue("COMPort", 999);
        QTest::mouseClick(w->findChild<QToolButton *>("btConn"), Qt::LeftButton);
        // The message is expected to name 1000, one more than the stored 999.
        QTRY_VERIFY_WITH_TIMEOUT(text(*w, "lInfo").contains("1000"), kConnectMs);
        QVERIFY(!reason->isVisible());
        QVERIFY(!stageLabel->isVisible());
    }

    // The silent row accepts two loss kinds because silence can start between blocks or part-way
    // through one.
    void lostConnectionSaysWhere_data()
    {
        QTest::addColumn<bool>("unplug");
        QTest::addColumn<QList<int>>("kinds"); // what may be seen
        QTest::addColumn<QString>("language");
        // Silent between blocks or inside one.
        QTest::newRow("silent ECU") << false << QList<int>{int(LossKind::NoAnswer), int(LossKind::WrongComplement)}
                                    << "RUS";
        QTest::newRow("adapter pulled out, Russian") << true << QList<int>{int(LossKind::PortGone)} << "RUS";
        QTest::newRow("adapter pulled out, English") << true << QList<int>{int(LossKind::PortGone)} << "ENG";
    }
    void lostConnectionSaysWhere()
    {
        QFETCH(bool, unplug);
        QFETCH(QList<int>, kinds);
        QFETCH(QString, language);
        env.set("DetermType", 1);
        // The same string is later turned into a Lang by langFromSetting, so expected texts match
        // the interface language.
        env.set("IFace", language);
        PortHandle h;
        auto w = make(&h);
        QVERIFY(w);
        QSignalSpy lost(&w->session(), &Session::linkLost);
        QVERIFY(connectAndWaitBlocks(*w, 5));
        // A healthy link shows no reason.
        QVERIFY(!w->findChild<QLabel *>("lLinkReason")->isVisible());
        {
            // By now h holds the port and emulator of this connection, since blocks have arrived
            // through them.
            std::lock_guard l(h.m);
            if (unplug)
                h.port->unplug();
            else
                h.emu->setSilent(true);
        }
        // Waits for both the disconnect and exactly one linkLost emission.
        QTRY_VERIFY_WITH_TIMEOUT(!w->isConnected() && lost.size() == 1, 30000);
        const auto r = lost.at(0).at(0).value<LossReason>();
        // The loss kind's id is printed if the kind is not one allowed for this row.
        QVERIFY2(kinds.contains(int(r.kind)), lossId(r.kind));
        QCOMPARE(text(*w, "lInfo"), language == "RUS" ? QStringLiteral("Связь прервана") : QStringLiteral("Connection lost"));
        QCOMPARE(text(*w, "lLinkReason"), whatToCheck(r, langFromSetting(language)));
        QCOMPARE(text(*w, "lLinkStage"), stageSummary(r, langFromSetting(language)));
        QVERIFY(w->findChild<QLabel *>("lLinkStage")->isVisible());
        // The loss is said in the interface language; no box with the
        // system's English text comes after it.
        QTest::qWait(500);
        QVERIFY(!messageBoxShown());
        // A new connection clears the reason.
        QSignalSpy connected(&w->session(), &Session::connected);
        // The reconnect goes through the chooser again, so h now holds a new port and emulator.
        QTest::mouseClick(w->findChild<QToolButton *>("btConn"), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(w->isConnected(), kConnectMs);
        QVERIFY(!w->findChild<QLabel *>("lLinkReason")->isVisible());
        QVERIFY(!w->findChild<QLabel *>("lLinkStage")->isVisible());
        // The user's own disconnect ends this link.
        QTest::mouseClick(w->findChild<QToolButton *>("btConn"), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!w->isConnected(), 10000);
        // The user's own disconnect needs no advice.
        QVERIFY(!w->findChild<QLabel *>("lLinkReason")->isVisible());
    }

    // The lamp is green only while blocks arrive: however the link ends,
    // it goes back to the button face and stays there (answers handed on
    // late must not light it again), also beside "no connection".
    void lampFollowsTheBlocks_data()
    {
        QTest::addColumn<QString>("end");
        QTest::newRow("disconnect") << "disconnect";
        QTest::newRow("silent ECU") << "silent";
        QTest::newRow("adapter pulled out") << "unplug";
        QTest::newRow("no connection after a loss") << "no connection";
    }
    // Checks the lamp against the palette's button face and pure green for each way of ending the
    // link.
    void lampFollowsTheBlocks()
    {
        QFETCH(QString, end);
        env.set("DetermType", 1);
        PortHandle h;
        auto w = make(&h);
        QVERIFY(w);
        auto *lamp = w->findChild<IndicatorShape *>("Shape1");
        QVERIFY(lamp);
        // The lamp's resting colour is the palette's button face.
        const QColor face = QApplication::palette().color(QPalette::Button);
        const QColor green(0, 255, 0);
        // If the face were green the colour checks below would prove nothing.
        QVERIFY(face != green);
        QCOMPARE(lamp->brushColor(), face);
        QVERIFY(connectAndWaitBlocks(*w, 5));
        // Green appears once blocks flow.
        QTRY_COMPARE_WITH_TIMEOUT(lamp->brushColor(), green, 10000);
        if (end == QLatin1String("disconnect")) {
            QTest::mouseClick(w->findChild<QToolButton *>("btConn"), Qt::LeftButton);
        } else {
            std::lock_guard l(h.m);
            if (end == QLatin1String("silent"))
                h.emu->setSilent(true);
            else
                h.port->unplug();
        }
        // Waits until the session also reports no active connection, so nothing is still winding
        // down when the colour is read.
        QTRY_VERIFY_WITH_TIMEOUT(!w->isConnected() && !w->session().connectionActive(), 30000);
        QCOMPARE(lamp->brushColor(), face);
        if (end == QLatin1String("no connection")) {
            // The next attempt finds an ECU that says nothing.
            w->setEndpointChooser([](int, bool *isVirtual, QString *) -> PortEndpointFactory {
                *isVirtual = true;
                return virtualEcuFactory(emu::defaultConfig(EcuML41),
                                         [](std::shared_ptr<emu::EcuEmulator> e) { e->setSilent(true); });
            });
            QSignalSpy failed(&w->session(), &Session::noConnection);
            QTest::mouseClick(w->findChild<QToolButton *>("btConn"), Qt::LeftButton);
            // Checked right after the click: the lamp stays at the face colour while a connection
            // is still being tried.
            QCOMPARE(lamp->brushColor(), face);
            QTRY_VERIFY_WITH_TIMEOUT(failed.size() == 1 && w->findChild<QToolButton *>("btConn")->isEnabled(),
                                     kConnectMs);
            QVERIFY2(text(*w, "lInfo").startsWith(QStringLiteral("Нет связи")), qPrintable(text(*w, "lInfo")));
        }
        // Whatever the interpreter still hands on from the ended link.
        QTest::qWait(1500);
        // The lamp must still show the face colour after the wait.
        QCOMPARE(lamp->brushColor(), face);
    }

    // A lost link is no answer to anything: the actuator dialog does not
    // say what no ECU confirmed, and On asks nothing without a link.
    void actuatorDialogWithoutALink_data()
    {
        // The text columns are the dialog's state label in each language; the "never" row leaves
        // the on, off-pending and all-off texts empty since it returns before they are used.
        QTest::addColumn<QString>("end");   // how the link goes: "silent", "unplug", "never"
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("onText");
        QTest::addColumn<QString>("unknownText");
        QTest::addColumn<QString>("offPendingText");
        QTest::addColumn<QString>("allOffText");
        QTest::newRow("silent ECU, English") << "silent" << "ENG" << "On: Injector" << "State unknown (link lost)"
                                             << QStringLiteral("Switching off, awaiting the ECU…") << "All off";
        QTest::newRow("adapter pulled out, Russian")
            << "unplug" << "RUS" << QStringLiteral("Включено: Форсунка") << QStringLiteral("Состояние неизвестно (связь потеряна)")
            << QStringLiteral("Выключается, ожидание ответа ЭБУ…") << QStringLiteral("Все выключено");
        QTest::newRow("adapter pulled out, German")
            << "unplug" << "DEU" << QStringLiteral("Eingeschaltet: Einspritzventil")
            << QStringLiteral("Zustand unbekannt (Verbindung verloren)")
            << QStringLiteral("Wird ausgeschaltet, warte auf das Steuergerät…") << QStringLiteral("Alle aus");
        QTest::newRow("never connected, English") << "never" << "ENG" << "" << "State unknown (no link)" << "" << "";
    }
    void actuatorDialogWithoutALink()
    {
        QFETCH(QString, end);
        QFETCH(QString, language);
        QFETCH(QString, onText);
        QFETCH(QString, unknownText);
        QFETCH(QString, offPendingText);
        QFETCH(QString, allOffText);
        env.set("DetermType", 1);
        env.set("IFace", language);
        PortHandle h;
        auto w = make(&h);
        QVERIFY(w);
        // The devices dialog belongs to the window, so it is the same object each time it is
        // shown.
        TfmDevicesActivate *d = w->devicesDialog();
        auto *btOn = d->findChild<QPushButton *>("btOn");
        auto *state = d->findChild<QLabel *>("lActuatorState");
        QVERIFY(btOn && state);
        // Snapshots the codes in the window's query list, to show that a late On adds no query.
        const auto listCodes = [&] {
            QList<int> codes;
            for (const TQueryRec &q : w->queryListCopy())
                codes << q.code;
            return codes;
        };
        if (end != QLatin1String("never")) {
            QVERIFY(connectAndWaitBlocks(*w, 5));
            d->show();
            QVERIFY(QTest::qWaitForWindowExposed(d));
            QVERIFY(btOn->isEnabled());
            QTest::mouseClick(btOn, Qt::LeftButton);
            // A click with a live link shows the actuator as on at once.
            QVERIFY(d->actuatorShownOn());
            QCOMPARE(state->text(), onText);
            // The ECU drives it before the link goes.
            QTRY_VERIFY_WITH_TIMEOUT([&] {
                std::lock_guard l(h.m);
                return !h.emu->actuators().empty();
            }(), 10000);
            {
                std::lock_guard l(h.m);
                if (end == QLatin1String("silent"))
                    h.emu->setSilent(true);
                else
                    h.port->unplug();
            }
            QTRY_VERIFY_WITH_TIMEOUT(!w->isConnected(), 30000);
        } else {
            d->show();
            QVERIFY(QTest::qWaitForWindowExposed(d));
        }
        // After the loss, or without any link, the state is unknown, On is disabled and unchecked,
        // and nothing is shown on.
        QCOMPARE(state->text(), unknownText);
        QVERIFY(!d->actuatorShownOn());
        QVERIFY(!btOn->isEnabled());
        QVERIFY(!btOn->isChecked());
        // On reached anyway (a click that raced the loss): nothing is asked
        // and nothing is shown on.
        const QList<int> before = listCodes();
        // The slot is called directly because a click on the disabled button would do nothing.
        d->btOnClick();
        QCOMPARE(state->text(), unknownText);
        QVERIFY(!d->actuatorShownOn());
        QVERIFY(!w->session().isActuatorOn());
        QCOMPARE(listCodes(), before);
        // Opened again, it still knows nothing.
        d->btOkClick();
        QVERIFY(!d->isVisible());
        d->show();
        QVERIFY(QTest::qWaitForWindowExposed(d));
        QCOMPARE(state->text(), unknownText);
        QVERIFY(!btOn->isEnabled());
        d->btOkClick();
        if (end == QLatin1String("never"))
            return;
        // A new link: On again, and the state is the ECU's once more.
        QTest::mouseClick(w->findChild<QToolButton *>("btConn"), Qt::LeftButton);
        // Waits for the dialogue as well as the connection, so the dialog is shown with a running
        // exchange.
        QTRY_VERIFY_WITH_TIMEOUT(w->isConnected() && w->session().dialogueRunning(), kConnectMs);
        d->show();
        QVERIFY(QTest::qWaitForWindowExposed(d));
        QVERIFY(btOn->isEnabled());
        // Once reconnected, the state label no longer says unknown.
        QVERIFY(state->text() != unknownText);
        // Off is "off" once the ECU has answered the query after it.
        d->btOnClick();
        QCOMPARE(state->text(), onText);
        d->btOffClick();
        // Off stays pending, with its own text, until the ECU answers the query that follows it.
        QVERIFY(w->session().isActuatorOffPending());
        QCOMPARE(state->text(), offPendingText);
        QTRY_VERIFY_WITH_TIMEOUT(!w->session().isActuatorOffPending(), 10000);
        // The all-off text appears only after the pending off is cleared.
        QCOMPARE(state->text(), allOffText);
        d->btOkClick();
        QTest::mouseClick(w->findChild<QToolButton *>("btConn"), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!w->isConnected(), 10000);
    }

    // Checks the top-bar link button: the session's bounded trace, the link view it opens, saving
    // the trace to a file and reading it back, and the view staying the same one on a second
    // click.
    void linkButtonShowsTheSessionsTrace()
    {
        env.set("DetermType", 1);
        PortHandle h;
        auto w = make(&h);
        QVERIFY(w);
        // Window sessions record their link, in a bounded ring.
        QVERIFY(w->session().trace());
        QVERIFY(w->session().trace()->capacity() <= LinkTrace::kDefaultCapacity);
        // Twenty blocks give the view and the saved trace enough events to check.
        QVERIFY(connectAndWaitBlocks(*w, 20));
        auto *bt = w->findChild<QToolButton *>("btLink");
        QVERIFY(bt && bt->isVisible());
        // After env.clear() no interface language is set, and the button shows the Russian label.
        QCOMPARE(bt->text(), QStringLiteral("Линия"));
        QTest::mouseClick(bt, Qt::LeftButton);
        TfmLinkView *view = w->linkStatus()->linkView();
        QVERIFY(view);
        QVERIFY(view->isVisible());
        // Makes the view read the current counters and trace before its widgets are checked.
        view->refresh();
        const QString blocks = view->findChild<QLabel *>("lBlocks")->text();
        // The blocks label is read as text split at " / "; the number before the first separator
        // must be at least 20.
        QVERIFY2(blocks.section(" / ", 0, 0).toULongLong() >= 20, qPrintable(blocks));
        const QString tail = view->findChild<QPlainTextEdit *>("mTrace")->toPlainText();
        QVERIFY2(tail.contains("BLOCK ECU"), qPrintable(tail.left(400)));
        // Save trace writes what the link recorded.
        QTemporaryDir dir;
        const QString path = dir.filePath("link.trace");
        QVERIFY(view->saveTraceTo(path));
        TraceHeader hd;
        std::vector<TraceEvent> events;
        QString error;
        // Reading the file back proves it is a valid trace; on failure the reader's error is
        // printed.
        QVERIFY2(readTraceFile(path, &hd, &events, &error), qPrintable(error));
        QCOMPARE(hd.ecu, QStringLiteral("ML4.1"));
        // 8861 is the rate this test expects for the ML4.1 setup; the adapter check below looks
        // for the same rate as item baud-8861.
        QCOMPARE(hd.baud, 8861);
        QVERIFY(events.size() > 100);
        // One view: a second click shows the same one.
        QTest::mouseClick(bt, Qt::LeftButton);
        // A second click brings up the same view object rather than a new one.
        QCOMPARE(w->linkStatus()->linkView(), view);
        w->changeInterfaceLanguage(Lang::English);
        QCOMPARE(bt->text(), QStringLiteral("Link"));
        QTest::mouseClick(w->findChild<QToolButton *>("btConn"), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!w->isConnected(), 10000);
    }

    // Besides the three kinds named beside the port column, the held rows use a pseudo-terminal
    // the running session has already opened.
    void checkAdapterButton_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("port"); // "pty", "missing" or "virtual"
        QTest::newRow("pseudo-terminal, Russian") << "RUS" << "pty";
        QTest::newRow("pseudo-terminal, English") << "ENG" << "pty";
        QTest::newRow("missing device") << "ENG" << "missing";
        QTest::newRow("virtual ECU") << "RUS" << "virtual";
        QTest::newRow("held by the session, Russian") << "RUS" << "held";
        QTest::newRow("held by the session, English") << "ENG" << "held";
    }
    void checkAdapterButton()
    {
        QFETCH(QString, language);
        QFETCH(QString, port);
        env.set("IFace", language);
        // An ECU on a device the window connects to by its stored path.
        std::unique_ptr<emu::PtyEcuServer> server;
        std::thread serving;
        if (port == "held") {
            // Held rows: an emulated ECU serves a pseudo-terminal from its own thread, and the
            // window is set to connect to that slave path.
            server = std::make_unique<emu::PtyEcuServer>(emu::defaultConfig(EcuML41));
            QString error;
            QVERIFY2(server->open(&error), qPrintable(error));
            // run() serves until stop() is called from the scope guard below.
            serving = std::thread([&] { server->run(); });
            env.set("PortPath", server->slavePath());
            env.set("DetermType", 1);
        }
        // No chooser, so the window opens the stored PortPath itself.
        auto w = make(nullptr);
        // Runs on every exit, including a failed QVERIFY; the session is shut down first so it
        // lets go of the device, then the server is stopped so that join returns. w is declared
        // before the guard and so is still alive when the guard runs.
        const auto stopServer = qScopeGuard([&] {
            if (server) {
                if (w)
                    w->session().shutdown();
                server->stop();
                serving.join();
            }
        });
        QVERIFY(w);
        int master = -1, slave = -1;
        char name[256] = {};
        QString path;
        if (port == "pty") {
            // Only the master end stays open, so the slave path can still be opened by the check;
            // the master is closed at the end of the test.
            QCOMPARE(::openpty(&master, &slave, name, nullptr, nullptr), 0);
            ::close(slave);
            path = QString::fromLocal8Bit(name);
        } else if (port == "missing") {
            path = QStringLiteral("/dev/kalverin-no-such-adapter");
        }
        if (port == "held") {
            path = server->slavePath();
            // Held rows connect first, so the session already has the device open when the check
            // runs.
            QTest::mouseClick(w->findChild<QToolButton *>("btConn"), Qt::LeftButton);
            QTRY_VERIFY_WITH_TIMEOUT(w->isConnected(), 30000);
            QVERIFY(w->session().holdsDevice(path));
        }
        TfmSettings dlg(*w, w.get());
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        // A path is typed into the port field; with none, the first radio item is chosen, which in
        // the virtual row is the virtual ECU.
        if (!path.isEmpty()) {
            auto *ed = dlg.findChild<QLineEdit *>("edPortPath");
            ed->setFocus();
            ed->clear();
            QTest::keyClicks(ed, path);
        } else {
            dlg.findChild<QRadioButton *>("ComRadioGroup1_item0")->setChecked(true);
        }
        bool isVirtual = false;
        // A virtual ECU as the list shows it, in the interface language.
        QCOMPARE(dlg.selectedPortPath(&isVirtual),
                 port == "virtual" ? portcatalogue::virtualCaption(0, langFromSetting(language)) : path);
        QCOMPARE(isVirtual, port == "virtual");
        auto *bt = dlg.findChild<QPushButton *>("btCheckAdapter");
        QVERIFY(bt && bt->isVisible());
        QTest::mouseClick(bt, Qt::LeftButton);
        TfmAdapterCheck *check = dlg.adapterCheck();
        QVERIFY(check);
        QVERIFY(check->isVisible());
        // While the check runs off the window thread, the window shows a wait cursor.
        if (check->running()) {
            // Off the window thread: the window still answers, with a busy cursor.
            QVERIFY(QApplication::overrideCursor());
            QCOMPARE(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
        }
        QTRY_VERIFY_WITH_TIMEOUT(!check->running(), 20000);
        // The override cursor is removed once the check ends.
        QVERIFY(!QApplication::overrideCursor());
        const QString report = check->reportText();
        // A virtual ECU has no adapter, so no items are checked.
        if (port == "virtual") {
            QVERIFY(check->items().empty());
            QVERIFY2(report.contains(QStringLiteral("адаптера для проверки нет")), qPrintable(report));
        } else if (port == "held") {
            // Not opened a second time under the running link.
            QVERIFY(check->items().empty());
            QVERIFY2(report.contains(language == "RUS" ? QStringLiteral("Порт занят") : QStringLiteral("in use")),
                     qPrintable(report));
            QVERIFY(w->isConnected());
        } else {
            QVERIFY(!check->items().empty());
            // The report must be exactly what formatAdapterReport builds from the items, and each
            // item's text must appear in it.
            QCOMPARE(report, formatAdapterReport(check->items(), langFromSetting(language)));
            for (const AdapterCheckItem &it : check->items())
                QVERIFY2(report.contains(adapterText(it.found, langFromSetting(language))), qPrintable(it.id));
            QStringList ids;
            for (const AdapterCheckItem &it : check->items())
                ids << it.id;
            // On the pseudo-terminal the port was opened, so rate and echo items exist and none is
            // a Problem; a missing device gives a Problem and no echo item.
            if (port == "pty") {
                // The chosen port was opened: its rates and echo were tried.
                QVERIFY2(ids.contains("baud-8861") && ids.contains("echo"), qPrintable(ids.join(',')));
                QVERIFY(worstVerdict(check->items()) != CheckVerdict::Problem);
            } else {
                QCOMPARE(worstVerdict(check->items()), CheckVerdict::Problem);
                QVERIFY(!ids.contains("echo"));
            }
        }
        // Closes the pseudo-terminal master opened by the pty rows.
        if (master >= 0)
            ::close(master);
    }
};

// Generates main, creating the application object and running every test slot of TstWindowLink.
QTEST_MAIN(TstWindowLink)
#include "tst_window_link.moc"
