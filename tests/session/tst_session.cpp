// The session core on its own, no widgets: what each user action puts in
// the query list, and whole sessions against the virtual ECUs.
#include "EmuConfig.h"
#include "LinkReasonTexts.h"
#include "PortHistory.h"
#include "QueryCatalogue.h"
#include "Session.h"
#include "SessionProbe.h"
#include "PtyEcuServer.h"
#include "VirtualEcuHandle.h"
#include "VirtualEcuPort.h"

#include <QSet>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <memory>
#include <thread>

using namespace kalverin;

namespace {

// Reduces a query list to its codes in list order, so each comparison below checks which queries
// are present and their sequence, and ignores every other field of the records.
QList<int> codesOf(const std::vector<TQueryRec> &v)
{
    QList<int> c;
    for (const TQueryRec &r : v)
        c.append(r.code);
    return c;
}

// Builds a port factory for a virtual ECU of the given type from its default configuration; a
// non-empty fault list replaces the configured faults and an empty one keeps them. The callback
// puts each emulator the factory reports into h, so a test can later read its faults, actuators or
// EPROM, or make it fall silent.
PortEndpointFactory virtualWithHandle(EcuType ecu, const std::shared_ptr<EmuHandle> &h,
                                      std::vector<emu::FaultEntry> faults = {})
{
    emu::EmuConfig c = emu::defaultConfig(ecu);
    if (!faults.empty())
        c.faults = std::move(faults);
    return virtualEcuFactory(c, [h](std::shared_ptr<emu::EcuEmulator> e) { h->set(std::move(e)); });
}

// Returns at once when already disconnected, because connectionLost would then never come and the
// wait would fail after ten seconds. A failing QVERIFY here returns from this helper only, and the
// calling test goes on.
void disconnectAndWait(Session &s)
{
    if (s.state() == Session::State::Disconnected)
        return;
    // The spy exists before the disconnect is asked for, so the signal is caught even if it is
    // emitted during the call.
    QSignalSpy lost(&s, &Session::connectionLost);
    s.disconnectFromEcu();
    QVERIFY(lost.wait(10000));
    QCOMPARE(s.state(), Session::State::Disconnected);
}

} // namespace

// The first group of slots sets the detected type and flags by hand through SessionProbe and
// checks the query list only. The second group opens real links to virtual or pseudo-terminal ECUs
// and waits on signals.
class TstSession : public QObject {
    Q_OBJECT
private slots:
    // ---- the query list each action leaves (no connection needed) ----------
    void playQueries_data()
    {
        // Each row gives the detected type, the selected parameter codes and the query codes
        // expected once play has run.
        QTest::addColumn<int>("ecu");
        QTest::addColumn<QList<int>>("selection");
        QTest::addColumn<QList<int>>("queries");
        using namespace qcode;
        // Three ML4.1 parameters give three memory or channel queries after the Ack that was
        // already in the list.
        QTest::newRow("ML4.1 speed, AFS, throttle") << int(EcuML41) << QList<int>{0, 3, 9}
                                                    << QList<int>{Ack, Mem003A, Channel0, Mem0020};
        // The selection order {10, 4, 1} does not set the query order; the expected list comes in
        // the order Channel7, Channel1, Mem0042.
        QTest::newRow("ML4.1 in code order whatever the selection order")
            << int(EcuML41) << QList<int>{10, 4, 1} << QList<int>{Ack, Channel7, Channel1, Mem0042};
        // Codes 11 and 12 get no query on ML4.1, so only code 2 adds one (Mem0062) after Ack.
        QTest::newRow("ML4.1 drops M1.5-only codes") << int(EcuML41) << QList<int>{2, 11, 12}
                                                    << QList<int>{Ack, Mem0062};
        // On M1.5 the list holds only the frames the selection needs, with no Ack: codes 0 and 11
        // both come from frame 12.
        QTest::newRow("M1.5 frame 12 only") << int(EcuM15) << QList<int>{0, 11} << QList<int>{M15Frame12};
        QTest::newRow("M1.5 frame 1C only") << int(EcuM15) << QList<int>{2, 12} << QList<int>{M15Frame1C};
        QTest::newRow("M1.5 both frames") << int(EcuM15) << QList<int>{0, 2} << QList<int>{M15Frame12, M15Frame1C};
        // With no detected type, play leaves the list exactly as it was set up, Ack alone.
        QTest::newRow("no ECU keeps the list") << int(EcuNone) << QList<int>{0} << QList<int>{Ack};
    }
    void playQueries()
    {
        QFETCH(int, ecu);
        QFETCH(QList<int>, selection);
        QFETCH(QList<int>, queries);
        Session s;
        // The type is written straight into the flags, so the test needs no link and no
        // identification.
        SessionProbe(s).flags().DetectedEcuType = static_cast<std::uint8_t>(ecu);
        // The list starts as Ack alone, the state the expectations after play and after stop are
        // measured against.
        SessionProbe(s).QListClear();
        SessionProbe(s).QListAdd(qAck);
        s.rebuildSelectedParams(selection);
        // The spy is made after rebuildSelectedParams, so it counts only selection changes that
        // play itself makes.
        QSignalSpy changed(&s, &Session::selectionChanged);
        s.play();
        QCOMPARE(codesOf(s.queryListCopy()), queries);
        QVERIFY(s.isPlaying());
        // On ML4.1, play drops 11 and 12 from the selection and emits selectionChanged once; for
        // {2, 11, 12} one selected code is left.
        if (ecu == EcuML41 && (selection.contains(11) || selection.contains(12))) {
            QCOMPARE(changed.count(), 1);
            QVERIFY(!s.isParamSelected(11) && !s.isParamSelected(12));
            QCOMPARE(s.selectedParamCodes().size(), selection.size() - int(selection.contains(11)) - int(selection.contains(12)));
        } else {
            QCOMPARE(changed.count(), 0);
        }
        // For every row, stop brings the list back to Ack alone, even on M1.5, where play had
        // removed Ack.
        s.stop();
        QCOMPARE(codesOf(s.queryListCopy()), QList<int>{qcode::Ack});
        QVERIFY(!s.isPlaying());
    }

    void ml41ReselectHook()
    {
        // The window rebuilds from its stored flags instead.
        Session s;
        SessionProbe(s).flags().DetectedEcuType = EcuML41;
        s.rebuildSelectedParams({0, 12});
        // When the hook is set, its list replaces the whole selection, so code 0 goes as well as
        // 12, and play queries Channel1 and Channel3 for codes 4 and 6.
        s.setMl41Reselect([] { return QList<int>{4, 6}; });
        s.play();
        QCOMPARE(s.selectedParamCodes(), (QList<int>{4, 6}));
        QCOMPARE(codesOf(s.queryListCopy()), (QList<int>{qcode::Ack, qcode::Channel1, qcode::Channel3}));
    }

    void selectionLimits()
    {
        Session s;
        // Each of the first seven adds returns a value equal to its code, here 0 to 6.
        for (int code = 0; code < 7; ++code)
            QCOMPARE(s.addSelectedParam(code), code);
        // Once seven codes are held, code 7 is refused with -1, as are 13 and -1, and the
        // selection keeps its seven entries.
        QCOMPARE(s.addSelectedParam(7), -1);
        QCOMPARE(s.addSelectedParam(13), -1);
        QCOMPARE(s.addSelectedParam(-1), -1);
        QCOMPARE(s.selectedParams().size(), 7);
        // The third entry, code 2, carries its display caption.
        QCOMPARE(s.selectedParams().at(2).Caption, QStringLiteral("INJP (ms)"));
    }

    void switchQueries_data()
    {
        // The during column is the list while switches are read; the after column is the list once
        // switch reading stops.
        QTest::addColumn<int>("ecu");
        QTest::addColumn<QList<int>>("selection");
        QTest::addColumn<QList<int>>("during");
        QTest::addColumn<QList<int>>("after");
        using namespace qcode;
        // Reading switches adds Mem0022, Mem0029, Mem0190, Mem01B0 and Mem0020 after the played
        // queries. Stopping removes all five and leaves Ack and Mem003A.
        QTest::newRow("ML4.1") << int(EcuML41) << QList<int>{0}
                               << QList<int>{Ack, Mem003A, Mem0022, Mem0029, Mem0190, Mem01B0, Mem0020}
                               << QList<int>{Ack, Mem003A};
        // Mem0020 is already played for code 9, so switch reading does not add a second copy, and
        // stopping keeps it because the display still needs it.
        QTest::newRow("ML4.1 keeps the throttle query it plays")
            << int(EcuML41) << QList<int>{9} << QList<int>{Ack, Mem0020, Mem0022, Mem0029, Mem0190, Mem01B0}
            << QList<int>{Ack, Mem0020};
        // On M1.5, switch reading adds Mem01F8 and needs frame 12; stopping keeps frame 12 when
        // the selection plays it.
        QTest::newRow("M1.5 keeps frame 12 it plays") << int(EcuM15) << QList<int>{0}
                                                      << QList<int>{M15Frame12, Mem01F8} << QList<int>{M15Frame12};
        // With only frame 1C played, frame 12 is added before Mem01F8 during switch reading and is
        // removed again on stop.
        QTest::newRow("M1.5 drops frame 12 it does not play")
            << int(EcuM15) << QList<int>{2} << QList<int>{M15Frame1C, M15Frame12, Mem01F8} << QList<int>{M15Frame1C};
    }
    void switchQueries()
    {
        QFETCH(int, ecu);
        QFETCH(QList<int>, selection);
        QFETCH(QList<int>, during);
        QFETCH(QList<int>, after);
        Session s;
        SessionProbe(s).flags().DetectedEcuType = static_cast<std::uint8_t>(ecu);
        s.rebuildSelectedParams(selection);
        s.play();
        s.startSwitchReading();
        // adParamsShowing follows switch reading: it is set by start and cleared by stop.
        QVERIFY(SessionProbe(s).control().adParamsShowing());
        QCOMPARE(codesOf(s.queryListCopy()), during);
        s.startSwitchReading();   // twice doubles nothing
        QCOMPARE(codesOf(s.queryListCopy()), during);
        s.stopSwitchReading();
        QVERIFY(!SessionProbe(s).control().adParamsShowing());
        QCOMPARE(codesOf(s.queryListCopy()), after);
    }

    void actuatorQueries_data()
    {
        // The item index 0, 1 or 2 picks injector, adsorber or idle-air actuator, and each ECU
        // type has its own query code for each.
        QTest::addColumn<int>("ecu");
        QTest::addColumn<int>("item");
        QTest::addColumn<int>("code");
        using namespace qcode;
        QTest::newRow("ML4.1 injector") << int(EcuML41) << 0 << int(ActInjectorML41);
        QTest::newRow("ML4.1 adsorber") << int(EcuML41) << 1 << int(ActAdsorberML41);
        QTest::newRow("ML4.1 iac") << int(EcuML41) << 2 << int(ActIacML41);
        QTest::newRow("M1.5 injector") << int(EcuM15) << 0 << int(ActInjectorM15);
        QTest::newRow("M1.5 adsorber") << int(EcuM15) << 1 << int(ActAdsorberM15);
        QTest::newRow("M1.5 iac") << int(EcuM15) << 2 << int(ActIacM15);
    }
    void actuatorQueries()
    {
        QFETCH(int, ecu);
        QFETCH(int, item);
        QFETCH(int, code);
        Session s;
        SessionProbe(s).flags().DetectedEcuType = static_cast<std::uint8_t>(ecu);
        s.rebuildSelectedParams({0});
        s.play();
        // No dialogue runs: nothing is switched, nothing is asked.
        QVERIFY(!s.actuatorOn(item));
        QVERIFY(!s.isActuatorOn());
        QVERIFY(s.isPlaying());
        // With DialogueRunning set through the probe, actuatorOn is accepted without a link.
        SessionProbe(s).flags().DialogueRunning = true;
        QVERIFY(s.actuatorOn(item));
        QVERIFY(!s.isPlaying());   // On stops a running display
        QVERIFY(s.isActuatorOn());
        // The actuator query goes ahead of Ack, and the played parameter query is gone because
        // switching on stopped the display.
        QCOMPARE(codesOf(s.queryListCopy()), (QList<int>{code, qcode::Ack}));
        s.actuatorOff();
        QVERIFY(!s.isActuatorOn());
        const auto list = s.queryListCopy();
        // After off, the list is Ack followed by one fault read, which is what the live test later
        // waits for as the sign that off has been answered.
        QCOMPARE(codesOf(list), (QList<int>{qcode::Ack, qcode::FaultRead}));
        // The list holds a copy of qFaultRead with repeat set to 1, while the template itself
        // keeps -1.
        QCOMPARE(list.back().repeat, 1);   // one read only
        QCOMPARE(qFaultRead.repeat, -1);   // the template stays permanent
    }

    void eprom()
    {
        Session s;
        SessionProbe(s).flags().DetectedEcuType = EcuM15;
        // ClearPending is set first, so the check below shows that starting the download clears
        // it.
        SessionProbe(s).flags().ClearPending = true;
        s.startEpromDownload();
        QVERIFY(!SessionProbe(s).flags().ClearPending.load());
        const auto list = s.queryListCopy();
        const auto plan = epromReadPlan(EcuM15);
        // The list is the model's read plan plus one trailing Ack, and it starts at the plan's
        // first block.
        QCOMPARE(list.size(), plan.size() + 1);
        QCOMPARE(list.front().block, plan.front().block);
        QCOMPARE(list.back().code, qcode::Ack);
        // The image buffer is empty until blocks are answered.
        QCOMPARE(SessionProbe(s).eprom().length(), 0);
        // Leaving EPROM mode sets ClearPending again.
        s.leaveEprom();
        QVERIFY(SessionProbe(s).flags().ClearPending.load());
    }

    void portNames_data()
    {
        // Each row gives a port string and whether resolve returns a usable factory and a virtual
        // port.
        QTest::addColumn<QString>("port");
        QTest::addColumn<bool>("usable");
        QTest::addColumn<bool>("isVirtual");
        QTest::newRow("ml41") << "virtual:ml41" << true << true;
        // Virtual names match without regard to case.
        QTest::newRow("m15 any case") << "Virtual:M15" << true << true;
        // An unknown virtual model is neither usable nor treated as virtual.
        QTest::newRow("unknown virtual") << "virtual:m21" << false << false;
        QTest::newRow("device") << "/dev/ttyUSB0" << true << false;
        // The English list caption resolves like the virtual:m15 name.
        QTest::newRow("virtual caption") << "Virtual ECU M1.5" << true << true;
        // The captions the window shows in Russian and German (settings
        // files of earlier versions stored what the list showed).
        QTest::newRow("Russian caption") << portcatalogue::virtualCaption(0, Lang::Russian) << true << true;
        QTest::newRow("German caption") << portcatalogue::virtualCaption(1, Lang::German) << true << true;
        // A string of blanks resolves to nothing usable.
        QTest::newRow("empty") << "  " << false << false;
    }
    void portNames()
    {
        QFETCH(QString, port);
        QFETCH(bool, usable);
        QFETCH(bool, isVirtual);
        const PortChoice c = portcatalogue::resolve(port);
        // Usable means both that a factory was made and that no error text was set.
        QCOMPARE(bool(c.factory), usable);
        QCOMPARE(c.isVirtual, isVirtual);
        QCOMPARE(c.error.isEmpty(), usable);
        // Stored, a virtual ECU is its name, whatever language named it.
        QCOMPARE(portcatalogue::storedName(port), isVirtual ? c.name : port);
        // Every virtual port resolves to a name in the virtual: form, whatever string it was
        // given.
        QVERIFY(!isVirtual || c.name.startsWith(QLatin1String("virtual:")));
    }

    // A virtual ECU's caption is its language's own in each, and each
    // caption and the name stand for the same ECU.
    void virtualCaptions_data()
    {
        QTest::addColumn<int>("ecu");
        QTest::addColumn<QString>("name");
        QTest::newRow("ML4.1") << 0 << "virtual:ml41";
        QTest::newRow("M1.5") << 1 << "virtual:m15";
    }
    void virtualCaptions()
    {
        QFETCH(int, ecu);
        QFETCH(QString, name);
        // Collecting the captions in a set shows, through its size of three below, that the three
        // languages give three different texts.
        QSet<QString> captions;
        for (const Lang lang : {Lang::English, Lang::Russian, Lang::German}) {
            const QString caption = portcatalogue::virtualCaption(ecu, lang);
            captions << caption;
            QCOMPARE(portcatalogue::storedName(caption), name);
            // A caption read back from stored settings resolves to the same virtual ECU as its
            // name.
            const PortChoice c = portcatalogue::resolveStored(5, caption, QStringLiteral("%1"));
            QVERIFY(c.isVirtual);
            QCOMPARE(c.name, name);
        }
        QCOMPARE(captions.size(), 3);
        // The English caption is the one the port list shows at the same index, so index 0 is
        // ML4.1 and index 1 is M1.5.
        QCOMPARE(portcatalogue::virtualCaption(ecu, Lang::English), buildPortList(QString()).at(ecu).caption);
        // A stored virtual name resolves to itself.
        QCOMPARE(portcatalogue::resolveStored(5, name, QStringLiteral("%1")).name, name);
    }

    // ---- whole sessions ---------------------------------------------------------
    void unusablePortReportsNoConnection()
    {
        Session s;
        QSignalSpy no(&s, &Session::noConnection);
        // An unknown virtual port is refused inside the call: it returns false and emits
        // noConnection once, with a message that names the port.
        QVERIFY(!s.connectToPort(QStringLiteral("virtual:m21")));
        QCOMPARE(no.count(), 1);
        QVERIFY(no.at(0).at(0).toString().contains("virtual:m21"));
        QCOMPARE(s.state(), Session::State::Disconnected);
        QCOMPARE(s.detectedEcuType(), int(EcuNone));

        // A device path is accepted by the call, and the open failure arrives later through
        // noConnection, carrying the system's reason text.
        QVERIFY(s.connectToPort(QStringLiteral("/nonexistent/tty")));
        QVERIFY(no.wait(30000));
        QVERIFY2(no.at(1).at(0).toString().contains("No such file"), qPrintable(no.at(1).at(0).toString()));
        QCOMPARE(s.state(), Session::State::Disconnected);
    }

    // On Auto the type that answered last on the port is tried first; with
    // no history, or when that type stays silent, M1.5 comes first as
    // always.  The order is read from the line's trace (the rate of each
    // opening); the history lives in a real settings file.
    void autoTriesTheLastAnsweringTypeFirst_data()
    {
        QTest::addColumn<int>("setting");
        // Kept in the settings file before connecting; -1 writes no entry for the port.
        QTest::addColumn<int>("stored");   // -1: nothing kept for the port
        QTest::addColumn<int>("ecu");      // the type on the line
        // The baud rate of each open, in order; per the rows, 9600 is the M1.5 attempt and 8861
        // the ML4.1 attempt.
        QTest::addColumn<QList<int>>("opens");
        QTest::addColumn<int>("keptAfter");
        const int none = -1, ml41 = EcuML41, m15 = EcuM15;
        // No history and an ML4.1 on the line: M1.5 is tried at 9600 first, then ML4.1 at 8861.
        QTest::newRow("no history, ML4.1") << int(SettingAuto) << none << ml41 << QList<int>{9600, 8861} << ml41;
        QTest::newRow("no history, M1.5") << int(SettingAuto) << none << m15 << QList<int>{9600} << m15;
        QTest::newRow("ML4.1 remembered") << int(SettingAuto) << ml41 << ml41 << QList<int>{8861} << ml41;
        QTest::newRow("M1.5 remembered") << int(SettingAuto) << m15 << m15 << QList<int>{9600} << m15;
        // The remembered ML4.1 goes first; when it stays silent, M1.5 answers and replaces the
        // stored type.
        QTest::newRow("ML4.1 remembered, M1.5 answers")
            << int(SettingAuto) << ml41 << m15 << QList<int>{8861, 9600} << m15;
        QTest::newRow("M1.5 remembered, ML4.1 answers")
            << int(SettingAuto) << m15 << ml41 << QList<int>{9600, 8861} << ml41;
        // A fixed type opens only its own rate, whatever the file holds.
        QTest::newRow("fixed ML4.1 ignores history") << int(SettingML41) << m15 << ml41 << QList<int>{8861} << ml41;
        QTest::newRow("fixed M1.5 ignores history") << int(SettingM15) << ml41 << m15 << QList<int>{9600} << m15;
    }
    void autoTriesTheLastAnsweringTypeFirst()
    {
        QFETCH(int, setting);
        QFETCH(int, stored);
        QFETCH(int, ecu);
        QFETCH(QList<int>, opens);
        QFETCH(int, keptAfter);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString file = dir.filePath(QStringLiteral("Kalverin.conf"));
        const QString port = QStringLiteral("virtual:history");
        const QString other = QStringLiteral("/dev/ttyOther0");
        {
            QSettings pre(file, QSettings::IniFormat);
            if (stored >= 0)
                porthistory::remember(pre, port, static_cast<EcuType>(stored));
            // Another port's entry neither leads nor follows this one.
            porthistory::remember(pre, other, ecu == EcuML41 ? EcuM15 : EcuML41);
        }
        // The store outlives the session, which reads and writes history through this pointer.
        QSettings store(file, QSettings::IniFormat);
        auto trace = std::make_shared<LinkTrace>();
        auto h = std::make_shared<EmuHandle>();
        {
            Session s;
            s.setPortHistoryStore(&store);
            s.setEcuTypeSetting(static_cast<EcuTypeSetting>(setting));
            s.setTrace(trace);
            PortChoice c;
            // The factory is built by hand so the port name can be virtual:history, the key that
            // history is read and written under.
            c.factory = virtualWithHandle(static_cast<EcuType>(ecu), h);
            c.isVirtual = true;
            c.name = port;
            QSignalSpy ident(&s, &Session::identificationCompleted);
            QVERIFY(s.connectTo(std::move(c)));
            QVERIFY(ident.wait(kConnectMs));
            QCOMPARE(s.detectedEcuType(), ecu);
            disconnectAndWait(s);
        }
        QList<int> seen;
        // Only open events, failed or not, are kept; their value is the rate that was opened.
        for (const TraceEvent &e : trace->snapshot())
            if (e.kind == TraceKind::Open || e.kind == TraceKind::OpenFailed)
                seen.append(e.value);
        QCOMPARE(seen, opens);
        // What answered is kept in the file for the next connect.
        QSettings after(file, QSettings::IniFormat);
        QCOMPARE(int(porthistory::recall(after, port)), keptAfter);
        // The other port's entry is the one written before the session started.
        QCOMPARE(int(porthistory::recall(after, other)), ecu == EcuML41 ? int(EcuM15) : int(EcuML41));
    }

    void identificationAndFaults_data()
    {
        QTest::addColumn<int>("ecu");
        QTest::addColumn<QString>("bosch");
        QTest::addColumn<QString>("alpha");
        QTest::newRow("ML4.1") << int(EcuML41) << "0 261 200 104" << "XA";
        QTest::newRow("M1.5") << int(EcuM15) << "0 261 200 001" << "XB";
    }
    void identificationAndFaults()
    {
        QFETCH(int, ecu);
        QFETCH(QString, bosch);
        QFETCH(QString, alpha);
        Session s;
        auto h = std::make_shared<EmuHandle>();
        QSignalSpy states(&s, &Session::stateChanged);
        QSignalSpy connected(&s, &Session::connected);
        // Virtual connections are counted as virtual even though no virtual: port name was
        // resolved.
        QVERIFY(connectAndIdentify(s, virtualWithHandle(static_cast<EcuType>(ecu), h)));
        QCOMPARE(connected.count(), 1);
        QCOMPARE(connected.at(0).at(0).toInt(), ecu);
        QCOMPARE(s.detectedEcuType(), ecu);
        QVERIFY(s.isVirtualConnection());
        // Exactly two state changes happen on the way to connected.
        QCOMPARE(states.count(), 2);   // connecting, connected
        QCOMPARE(s.identTexts().boschN.trimmed(), bosch);
        QCOMPARE(s.identTexts().aCode, alpha);
        // The base name for EPROM files is non-empty and contains no spaces.
        QVERIFY(!s.epromFileBase().isEmpty());
        QVERIFY(!s.epromFileBase().contains(' '));

        // Fault reading: one completed set, the emulator's four faults.
        QSignalSpy done(&s, &Session::faultReadCompleted);
        s.startFaultReading();
        QVERIFY(done.wait(10000));
        QList<int> codes;
        for (const FaultRow &r : s.faultRows())
            codes.append(r.code);
        // The four codes of the default fault set come back in this order.
        QCOMPARE(codes, (QList<int>{13, 22, 44, 73}));

        // Erase: the ECU's memory empties and the rows with it.
        QSignalSpy answers(&s, &Session::answerTaken);
        s.eraseFaults();
        // The rows are emptied at once by eraseFaults, before the ECU has answered.
        QVERIFY(s.faultRows().isEmpty());
        // The emulator may not be in the handle yet, hence the null test; the wait ends when its
        // fault memory is empty.
        QTRY_VERIFY_WITH_TIMEOUT(h->get() && h->get()->faults().empty(), 10000);
        const int before = done.count();
        // Waiting for at least two further completed reads makes sure a read taken after the erase
        // still finds no faults.
        QTRY_VERIFY_WITH_TIMEOUT(done.count() > before + 1, 10000);
        QVERIFY(s.faultRows().isEmpty());
        bool eraseAnswered = false;
        // The second argument of answerTaken is the query code that was answered; any FaultErase
        // answer sets the flag.
        for (const auto &a : answers)
            eraseAnswered = eraseAnswered || a.at(1).toInt() == qcode::FaultErase;
        QVERIFY(eraseAnswered);
        s.stopFaultReading();
        // Stopping fault reading removes the repeating read from the list.
        QVERIFY(!codesOf(s.queryListCopy()).contains(qcode::FaultRead));
        disconnectAndWait(s);
    }

    void liveSweepsFollowTheSelection()
    {
        Session s;
        auto h = std::make_shared<EmuHandle>();
        QVERIFY(connectAndIdentify(s, virtualWithHandle(EcuML41, h)));
        // Each sweep must carry the three codes in the order 0, 4, 6 with plausible values.
        s.rebuildSelectedParams({0, 4, 6});
        QSignalSpy sweeps(&s, &Session::sweepCompleted);
        s.play();
        QTRY_VERIFY_WITH_TIMEOUT(sweeps.count() >= 3, 10000);
        int lastIndex = -1;
        for (const auto &a : sweeps) {
            const Sweep sw = a.at(0).value<Sweep>();
            QCOMPARE(sw.entries.size(), 3);
            QCOMPARE(int(sw.entries[0].code), 0);
            QCOMPARE(int(sw.entries[1].code), 4);
            QCOMPARE(int(sw.entries[2].code), 6);
            QVERIFY(sw.entries[0].value > 500 && sw.entries[0].value < 7000);   // rpm
            QVERIFY(sw.entries[1].value > 9 && sw.entries[1].value < 17);       // volts
            // Sample indices rise strictly from one sweep to the next.
            QVERIFY(sw.sampleIndex > lastIndex);
            lastIndex = sw.sampleIndex;
        }
        // A new selection: sweeps of the old one never come out.
        s.stop();
        s.rebuildSelectedParams({1});
        // The spy is cleared after stop and before play, so every sweep it holds from here on must
        // belong to the new one-code selection.
        sweeps.clear();
        s.play();
        QTRY_VERIFY_WITH_TIMEOUT(sweeps.count() >= 2, 10000);
        for (const auto &a : sweeps) {
            const Sweep sw = a.at(0).value<Sweep>();
            QCOMPARE(sw.entries.size(), 1);
            QCOMPARE(int(sw.entries[0].code), 1);
        }
        disconnectAndWait(s);
    }

    void switchStates()
    {
        Session s;
        auto h = std::make_shared<EmuHandle>();
        QVERIFY(connectAndIdentify(s, virtualWithHandle(EcuML41, h)));
        QSignalSpy texts(&s, &Session::switchTextsChanged);
        s.startSwitchReading();
        // Several updates are needed because a single update may carry only some fields; the
        // fields are merged over all of them.
        QTRY_VERIFY_WITH_TIMEOUT(texts.count() >= 4, 10000);
        s.stopSwitchReading();
        QSet<int> fields;
        for (const auto &a : texts)
            for (const auto &p : a.at(0).value<SwitchTexts>())
                fields.insert(int(p.first));
        QVERIFY(fields.contains(int(SwitchField::LZond)));
        QVERIFY(fields.contains(int(SwitchField::Trans)));
        disconnectAndWait(s);
    }

    void actuatorReachesTheEcuAndStops()
    {
        Session s;
        auto h = std::make_shared<EmuHandle>();
        QVERIFY(connectAndIdentify(s, virtualWithHandle(EcuM15, h)));
        // No flag is set by hand here: the live connection lets actuatorOn run.
        QVERIFY(s.actuatorOn(2));
        // The emulator records each actuator command it receives, so a non-empty record shows the
        // command reached it.
        QTRY_VERIFY_WITH_TIMEOUT(!h->get()->actuators().empty(), 10000);
        QSignalSpy answers(&s, &Session::answerTaken);
        s.actuatorOff();
        // Off puts a fault read after Ack, so its answer shows that the list after off is being
        // played.
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                for (const auto &a : answers)
                    if (a.at(1).toInt() == qcode::FaultRead)
                        return true;
                return false;
            }(),
            10000);
        // Once the off has been answered, the ECU is driven no more.
        const std::size_t driven = h->get()->actuators().size();
        QTest::qWait(500);
        QCOMPARE(h->get()->actuators().size(), driven);
        disconnectAndWait(s);
    }

    void epromDownload()
    {
        Session s;
        auto h = std::make_shared<EmuHandle>();
        QVERIFY(connectAndIdentify(s, virtualWithHandle(EcuM15, h)));
        QSignalSpy done(&s, &Session::epromCompleted);
        QSignalSpy progress(&s, &Session::epromProgress);
        s.startEpromDownload();
        // A full read of the M1.5 image may take up to a minute.
        QVERIFY(done.wait(60000));
        // Progress is reported many times, more than a hundred in all, during a full read.
        QVERIFY(progress.count() > 100);
        // The downloaded image must match the emulator's EPROM byte for byte.
        QCOMPARE(s.epromImage(), h->get()->eprom());
        s.leaveEprom();
        disconnectAndWait(s);
    }

    void lossIsReported()
    {
        Session s;
        auto h = std::make_shared<EmuHandle>();
        QVERIFY(connectAndIdentify(s, virtualWithHandle(EcuML41, h)));
        s.rebuildSelectedParams({0});
        s.play();
        QSignalSpy lost(&s, &Session::connectionLost);
        // With the emulator silent the link times out, and within 15 seconds the session
        // disconnects, stops playing and clears DialogueRunning.
        h->get()->setSilent(true);
        QVERIFY(lost.wait(15000));
        QCOMPARE(s.state(), Session::State::Disconnected);
        QVERIFY(!s.isPlaying());
        QVERIFY(!SessionProbe(s).flags().DialogueRunning.load());
        // A new connection starts over.
        h->get()->setSilent(false);
        // The same emulator answers again, and the new session's list is Ack alone, with nothing
        // kept from the play before the loss.
        QVERIFY(connectAndIdentify(s, virtualWithHandle(EcuML41, h)));
        QCOMPARE(codesOf(s.queryListCopy()), QList<int>{qcode::Ack});
        disconnectAndWait(s);
    }

    // The link's reasons reach the session's user before the event they
    // explain, so a view can show them with its message.
    void reasonsComeFirst()
    {
        Session s;
        QStringList order;
        ConnectFailure failure;
        LossReason loss;
        // The lambdas capture locals by reference and use s as context, so they are disconnected
        // when s is destroyed at the end of the test.
        connect(&s, &Session::connectFailed, &s, [&](const ConnectFailure &f) {
            failure = f;
            order << "connectFailed";
        });
        connect(&s, &Session::noConnection, &s, [&](const QString &) { order << "noConnection"; });
        connect(&s, &Session::linkLost, &s, [&](const LossReason &r) {
            loss = r;
            order << "linkLost";
        });
        connect(&s, &Session::connectionLost, &s, [&] { order << "connectionLost"; });

        QSignalSpy no(&s, &Session::noConnection);
        QVERIFY(s.connectToPort(QStringLiteral("/nonexistent/tty")));
        QVERIFY(no.wait(30000));
        // The failure's details arrive before noConnection, and the failure stage is the open of
        // the port.
        QCOMPARE(order, (QStringList{"connectFailed", "noConnection"}));
        QCOMPARE(failure.stage, ConnectStage::Open);
        QVERIFY2(failure.osReason.contains("No such file"), qPrintable(failure.osReason));
        // The advice text for a failure includes the system's reason.
        QVERIFY(whatToCheck(failure, Lang::English).contains("No such file"));

        // Lost: the ECU falls silent in the middle of the live data.
        order.clear();
        auto h = std::make_shared<EmuHandle>();
        QVERIFY(connectAndIdentify(s, virtualWithHandle(EcuM15, h)));
        s.rebuildSelectedParams({0});
        s.play();
        QSignalSpy lost(&s, &Session::connectionLost);
        h->get()->setSilent(true);
        QVERIFY(lost.wait(15000));
        QCOMPARE(order, (QStringList{"linkLost", "connectionLost"}));
        // Silence comes either between blocks or in the middle of one of
        // ours (the complement of our byte does not come).
        QVERIFY2(loss.kind == LossKind::NoAnswer || (loss.kind == LossKind::WrongComplement && loss.seen == -1),
                 qPrintable(whatToCheck(loss, Lang::English)));
        QVERIFY(whatToCheck(loss, Lang::English).startsWith("Connection lost"));

        // The user's own disconnect says so.
        order.clear();
        h->get()->setSilent(false);
        QVERIFY(connectAndIdentify(s, virtualWithHandle(EcuM15, h)));
        disconnectAndWait(s);
        // A user disconnect also emits linkLost first, with the Stopped kind.
        QCOMPARE(order, (QStringList{"linkLost", "connectionLost"}));
        QCOMPARE(loss.kind, LossKind::Stopped);
    }

    // One device, two testers: the second is refused with the system's
    // busy reason instead of disturbing the first; the first knows it
    // holds the device until its port is closed.
    void secondSessionOnOneDeviceIsBusy()
    {
        // The server serves an ML4.1 emulator on a pseudo-terminal, and its loop runs on a thread
        // of its own.
        emu::PtyEcuServer server(emu::defaultConfig(EcuML41));
        QString error;
        QVERIFY2(server.open(&error), qPrintable(error));
        std::thread serving([&] { server.run(); });
        // A failing QVERIFY returns from the test early, and the guard still stops the server and
        // joins the thread on every path out.
        const auto stop = qScopeGuard([&] {
            server.stop();
            serving.join();
        });
        const QString device = server.slavePath();
        Session a;
        a.setEcuTypeSetting(SettingML41);
        QSignalSpy identA(&a, &Session::identificationCompleted);
        QVERIFY(a.connectToPort(device));
        // The device is claimed as soon as connectToPort returns, before identification completes.
        QVERIFY(a.holdsDevice(device));
        QVERIFY(identA.wait(30000));

        Session b;
        b.setEcuTypeSetting(SettingML41);
        QSignalSpy failed(&b, &Session::connectFailed);
        QSignalSpy noB(&b, &Session::noConnection);
        QVERIFY(b.connectToPort(device));
        QVERIFY(noB.wait(30000));
        const QString reason = noB.at(0).at(0).toString();
        // The second open fails with the system's text for EBUSY, and the reason does not contain
        // "dialout".
        QVERIFY2(reason.contains(QString::fromLocal8Bit(std::strerror(EBUSY))), qPrintable(reason));
        QVERIFY2(!reason.contains("dialout"), qPrintable(reason));
        QCOMPARE(failed.count(), 1);
        QCOMPARE(failed.at(0).at(0).value<ConnectFailure>().stage, ConnectStage::Open);
        // Its claim goes once its worker has ended.
        QTRY_VERIFY_WITH_TIMEOUT(!b.holdsDevice(device), 10000);

        // The first link went on undisturbed.
        QVERIFY(a.isConnected());
        // A pulse shows the first session is still exchanging with the ECU.
        QSignalSpy pulses(&a, &Session::indicatorPulse);
        QVERIFY(pulses.wait(5000));
        // After shutdown returns, the connection is inactive and the device is released.
        a.shutdown();
        QVERIFY(!a.connectionActive());
        QVERIFY(!a.holdsDevice(device));
    }
};

// The test runs with a core application event loop, which the signal spies and timed waits need,
// and no widgets.
QTEST_GUILESS_MAIN(TstSession)
#include "tst_session.moc"
