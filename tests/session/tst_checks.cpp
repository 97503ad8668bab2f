// Guided checks through the session: each check against the virtual ECU
// driven into its good and its bad outcome, and with the user's part left
// undone; the built-in car's tour meeting every check; the selection a
// check borrows given back, a cancel, and what the emulator was asked on
// the line.
#include "CheckTable.h"
#include "CommandLine.h"
#include "EngineModel.h"
#include "Session.h"
#include "VirtualEcuHandle.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <functional>

using namespace kalverin;

namespace {

emu::EmuConfig carConfig(EcuType ecu, const QStringList &simArgs)
{
    const emu::CommandLine cl = emu::parseCommandLine(
        QStringList{QStringLiteral("--ecu"), ecu == EcuM15 ? QStringLiteral("m15") : QStringLiteral("ml41")} + simArgs);
    if (!cl.error.isEmpty())
        qFatal("bad emulator options: %s", qPrintable(cl.error));
    return cl.config;
}

// Loads the identification lists from a folder holding only BN.lst.
void loadListsFrom(Session &s, const QString &dir)
{
    const QString old = QDir::currentPath();
    QVERIFY(QDir::setCurrent(dir));
    s.loadIdentLists();
    QVERIFY(QDir::setCurrent(old));
}

// Runs one row of the table on a fresh connection and checks what the
// result says; the result comes back for more.
void runRow(const checktable::Row &r, const CheckSettings &settings, CheckResult *out)
{
    Session s(QLocale::c());
    QTemporaryDir lists;
    QVERIFY(lists.isValid());
    if (r.engineListed) {
        QFile f(lists.filePath("BN.lst"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(checktable::c20neList());
    }
    loadListsFrom(s, lists.path());
    auto h = std::make_shared<EmuHandle>();
    QVERIFY(connectAndIdentify(s, h->factory(carConfig(r.ecu, r.simArgs))));
    s.rebuildSelectedParams({1, 2});
    const QList<int> before = s.selectedParamCodes();

    QSignalSpy finished(&s, &Session::checkFinished);
    QSignalSpy progressed(&s, &Session::checkProgressed);
    QVERIFY(s.startCheck(*checkFromName(r.check), settings));
    QVERIFY(s.isCheckRunning());
    QVERIFY(!s.startCheck(CheckKind::Idle, settings));   // one at a time
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 90000);
    const CheckResult res = finished.at(0).at(0).value<CheckResult>();
    *out = res;
    const QString all = res.summaryLine();
    QVERIFY2(res.tag() == r.tag, qPrintable(all));
    QCOMPARE(res.differs(), r.tag == QLatin1String("[DIFFERS]"));
    for (const QString &t : r.texts)
        QVERIFY2(all.contains(t), qPrintable(t + " in: " + all));
    for (const checktable::Range &f : r.figures) {
        const auto v = res.figure(f.key);
        QVERIFY2(v, qPrintable(f.key + " missing: " + all));
        QVERIFY2(*v >= f.lo && *v <= f.hi, qPrintable(QStringLiteral("%1 = %2: ").arg(f.key).arg(*v) + all));
    }
    QVERIFY(res.isVirtual);
    QCOMPARE(res.kind, *checkFromName(r.check));
    // Each step told the user what to do and how far it had come.
    QVERIFY(!progressed.isEmpty());
    QVERIFY(!progressed.first().at(0).value<CheckProgress>().instruction.isEmpty());
    // The borrowed selection is given back; the result stays with the
    // session.
    QVERIFY(!s.isCheckRunning());
    QCOMPARE(s.selectedParamCodes(), before);
    QCOMPARE(s.checkResults().size(), 1);
    QCOMPARE(s.checkResults().first().tag(), r.tag);
    QSignalSpy lost(&s, &Session::connectionLost);
    s.disconnectFromEcu();
    QVERIFY(lost.wait(10000));
    QCOMPARE(s.checkResults().size(), 1);   // kept after the link ends
}

// A sweep as the session hands it to a check, from the emulator's car:
// the values by parameter code, the switch by its word.
CheckSample sampleOf(const emu::EngineState &e, double t)
{
    const char *sw = e.throttle == emu::Throttle::Idle ? "IDLE" : e.throttle == emu::Throttle::Full ? "FULL" : "MID";
    return CheckSample{t,
                       {{0, e.rpm}, {4, e.batteryV}, {5, e.airTempC}, {6, e.coolantC}, {8, e.o2mV}, {9, 0.0},
                        {11, e.throttleV}},
                       {{9, QString::fromLatin1(sw)}}};
}

} // namespace

class TstChecks : public QObject {
    Q_OBJECT
private slots:
    void outcomes_data()
    {
        QTest::addColumn<int>("row");
        const auto rows = checktable::rows();
        for (int i = 0; i < rows.size(); ++i)
            QTest::newRow(rows[i].name) << i;
    }
    void outcomes()
    {
        QFETCH(int, row);
        CheckSettings settings;
        settings.windowS = 1.5;
        settings.waitS = 60;
        CheckResult res;
        runRow(checktable::rows().at(row), settings, &res);
    }

    // The user did nothing, or half of what the check asks: what was not
    // seen is not measured (and says what was missing), never a fault of
    // the part.
    void userPart_data()
    {
        QTest::addColumn<int>("row");
        const auto rows = checktable::userPartRows();
        for (int i = 0; i < rows.size(); ++i)
            QTest::newRow(rows[i].name) << i;
    }
    void userPart()
    {
        QFETCH(int, row);
        CheckSettings settings;
        settings.windowS = 1.5;
        settings.waitS = 10;
        CheckResult res;
        runRow(checktable::userPartRows().at(row), settings, &res);
        QVERIFY(!res.differs());
    }

    // The built-in car drives its tour: whichever check a user starts at
    // whatever moment of the round, the sound car meets its conditions and
    // the check ends with a verdict within three minutes, with the check's
    // own windows.  The car's states at a quarter-second pace, as the
    // session would hand them over.
    void tourMeetsEveryCheck_data()
    {
        QTest::addColumn<QString>("check");
        QTest::addColumn<int>("ecu");
        for (CheckKind k : allChecks())
            for (EcuType e : {EcuML41, EcuM15})
                QTest::newRow(qPrintable(checkName(k) + (e == EcuM15 ? " M1.5" : " ML4.1"))) << checkName(k) << int(e);
    }
    void tourMeetsEveryCheck()
    {
        QFETCH(QString, check);
        QFETCH(int, ecu);
        emu::EngineOptions car;
        emu::useTour(car);
        double round = 0;
        for (const emu::DrivePhase &p : car.drive)
            round += p.seconds;
        QVERIFY(round > 60 && round < 150);
        for (double start = 0; start < 2 * round; start += 5) {
            emu::EngineModel model(7, car);
            CheckProcedure p(*checkFromName(check), CheckSettings{}, IdentTexts{}, ecu, Lang::English, QLocale::c());
            double t = 0;
            for (; t <= 180 && !p.finished(); t += 0.25) {
                p.feed(sampleOf(model.at(start + t), t));
                p.tick(t);
            }
            QVERIFY2(p.finished(), qPrintable(QStringLiteral("no end within 180 s from %1 s").arg(start)));
            const CheckResult r = p.result();
            QVERIFY2(r.outcome == CheckResult::Outcome::Agrees || r.outcome == CheckResult::Outcome::Figures,
                     qPrintable(QStringLiteral("from %1 s after %2 s: ").arg(start).arg(t) + r.summaryLine()));
        }
    }

    // The same over the line: the built-in virtual ECU as the window offers
    // it, its car's clock six times as fast and the check's windows and
    // wait a sixth of their own, ends each check with a verdict.
    void tourOverTheLine_data()
    {
        QTest::addColumn<QString>("check");
        QTest::addColumn<int>("ecu");
        QTest::newRow("idle") << "idle" << int(EcuML41);
        QTest::newRow("o2") << "o2" << int(EcuM15);
        QTest::newRow("coolant") << "coolant" << int(EcuML41);
        QTest::newRow("supply") << "supply" << int(EcuM15);
        QTest::newRow("throttle ML4.1") << "throttle" << int(EcuML41);
        QTest::newRow("throttle M1.5") << "throttle" << int(EcuM15);
    }
    void tourOverTheLine()
    {
        QFETCH(QString, check);
        QFETCH(int, ecu);
        constexpr double kFaster = 6;
        const QByteArray saved = qgetenv("KALVERIN_VIRTUAL_ECU");
        const bool hadSaved = qEnvironmentVariableIsSet("KALVERIN_VIRTUAL_ECU");
        qputenv("KALVERIN_VIRTUAL_ECU", "fast");
        emu::EmuConfig cfg = offeredVirtualEcuConfig(ecu == EcuM15 ? 1 : 0);
        if (hadSaved)
            qputenv("KALVERIN_VIRTUAL_ECU", saved);
        else
            qunsetenv("KALVERIN_VIRTUAL_ECU");
        cfg.engine.clockScale = kFaster;
        Session s(QLocale::c());
        auto h = std::make_shared<EmuHandle>();
        QVERIFY(connectAndIdentify(s, h->factory(cfg)));
        const CheckKind kind = *checkFromName(check);
        CheckSettings settings;
        settings.windowS = (kind == CheckKind::Idle || kind == CheckKind::Oxygen ? 30 : 5) / kFaster;
        settings.waitS = 180 / kFaster;
        QSignalSpy finished(&s, &Session::checkFinished);
        QVERIFY(s.startCheck(kind, settings));
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 120000);
        const CheckResult r = finished.at(0).at(0).value<CheckResult>();
        QVERIFY2(r.outcome == CheckResult::Outcome::Agrees || r.outcome == CheckResult::Outcome::Figures,
                 qPrintable(r.summaryLine()));
        QSignalSpy lost(&s, &Session::connectionLost);
        s.disconnectFromEcu();
        QVERIFY(lost.wait(10000));
    }

    // The throttle switch's verdict from readings a moment apart: the
    // switch read a sample after the potentiometer or the engine speed, a
    // start's cranking, a pedal pressed only.  Each row: (switch word,
    // pedal signal) per reading at 0.2 s, the first half in the released
    // step.
    void throttleReadings_data()
    {
        QTest::addColumn<int>("ecu");
        QTest::addColumn<QString>("switches");
        QTest::addColumn<QList<double>>("pedal");
        QTest::addColumn<QString>("tag");
        QTest::addColumn<QString>("words");
        // I = IDLE, M = MID, F = FULL.
        QTest::newRow("good, switch a reading late")
            << int(EcuM15) << "IIIIIIIIIIIMMMMMMMIIIII"
            << QList<double>{0.45, 0.45, 0.46, 0.45, 0.45, 0.45, 0.45, 0.45, 0.45, 0.45, 1.2, 2.5, 4.0, 4.4,
                             4.0, 2.5, 1.2, 0.45, 0.45, 0.45, 0.45, 0.45, 0.45}
            << "[AGREES]" << "it does both";
        QTest::newRow("stuck at IDLE, potentiometer moves")
            << int(EcuM15) << "IIIIIIIIIIIIIIIIIIIIIIIIIIII"
            << QList<double>{0.45, 0.45, 0.45, 0.45, 0.45, 0.45, 0.45, 0.45, 0.45, 0.45, 1.2, 2.5, 4.0, 4.4,
                             4.4, 4.0, 2.5, 1.2, 0.45, 0.45, 0.45, 0.45, 0.45, 0.45, 0.45, 0.45, 0.45, 0.45}
            << "[DIFFERS]" << "the switch stayed at IDLE";
        QTest::newRow("never IDLE, potentiometer back at rest")
            << int(EcuM15) << "MMMMMMMMMMMMMMMMMMMMMMMMMMMM"
            << QList<double>{0.45, 0.45, 0.45, 0.45, 0.45, 0.45, 0.45, 0.45, 0.45, 0.45, 1.2, 2.5, 4.0, 4.4,
                             4.4, 4.0, 2.5, 1.2, 0.45, 0.45, 0.45, 0.45, 0.45, 0.45, 0.45, 0.45, 0.45, 0.45}
            << "[DIFFERS]" << "does not close at IDLE";
        QTest::newRow("never IDLE, pedal never moved")
            << int(EcuM15) << "MMMMMMMMMMMMMMMMMMMMMMMMM" << QList<double>(25, 0.45) << "[NOT MEASURED]"
            << "the pedal was never seen released";
        QTest::newRow("a start's cranking is no pedal")
            << int(EcuML41) << "IIIIIIIIIIIIIIIIIIIIIIIIIIII"
            << QList<double>{0, 0, 200, 240, 260, 250, 900, 1000, 1000, 990, 1000, 1000, 990, 980,
                             970, 960, 950, 950, 940, 930, 930, 920, 910, 900, 900, 890, 880, 880}
            << "[NOT MEASURED]" << "the pedal was never seen moving";
        QTest::newRow("engine speed up with the switch at IDLE")
            << int(EcuML41) << "IIIIIIIIIIIIIIIIIIIIIIIIIIII"
            << QList<double>{850, 860, 850, 840, 850, 860, 850, 850, 850, 850, 1400, 2200, 2900, 3000,
                             2900, 2200, 1400, 900, 850, 850, 850, 860, 850, 840, 850, 850, 850, 850}
            << "[DIFFERS]" << "the switch stayed at IDLE";
    }
    void throttleReadings()
    {
        QFETCH(int, ecu);
        QFETCH(QString, switches);
        QFETCH(QList<double>, pedal);
        QFETCH(QString, tag);
        QFETCH(QString, words);
        QCOMPARE(switches.size(), pedal.size());
        CheckSettings settings;
        settings.windowS = 1.9;   // ten readings released
        settings.waitS = 30;
        CheckProcedure p(CheckKind::Throttle, settings, IdentTexts{}, ecu, Lang::English, QLocale::c());
        for (int i = 0; i < pedal.size() && !p.finished(); ++i) {
            const QString sw = switches[i] == QLatin1Char('I') ? "IDLE" : switches[i] == QLatin1Char('F') ? "FULL" : "MID";
            const int code = ecu == EcuM15 ? 11 : 0;
            p.feed(CheckSample{i * 0.2, {{code, pedal[i]}, {9, 0.0}}, {{9, sw}}});
        }
        p.tick(1000);   // the pedal step's wait is over
        QVERIFY(p.finished());
        const CheckResult r = p.result();
        QVERIFY2(r.tag() == tag, qPrintable(r.summaryLine()));
        QVERIFY2(r.summaryLine().contains(words), qPrintable(r.summaryLine()));
    }

    // A check cut short shows where it stopped; only a verdict fills the
    // bar.
    void progressEndsWhereTheCheckStopped_data()
    {
        QTest::addColumn<int>("end");   // 0 cancelled, 1 timed out, 2 measured
        QTest::addColumn<double>("fraction");
        QTest::addColumn<int>("outcome");
        QTest::newRow("cancelled") << 0 << 2.0 / 3.0 << int(CheckResult::Outcome::Cancelled);
        QTest::newRow("wait ran out") << 1 << 2.0 / 3.0 << int(CheckResult::Outcome::NotMeasured);
        QTest::newRow("measured") << 2 << 1.0 << int(CheckResult::Outcome::Figures);
    }
    void progressEndsWhereTheCheckStopped()
    {
        QFETCH(int, end);
        QFETCH(double, fraction);
        QFETCH(int, outcome);
        CheckSettings settings;
        settings.windowS = 3;
        settings.waitS = 5;
        CheckProcedure p(CheckKind::Idle, settings, IdentTexts{}, EcuML41, Lang::English, QLocale::c());
        const auto sample = [](double t, double rpm) {
            return CheckSample{t, {{0, rpm}, {6, 90.0}, {9, 0.0}}, {{9, QStringLiteral("IDLE")}}};
        };
        for (double t : {0.0, 1.0, 2.0})
            p.feed(sample(t, 840));
        QVERIFY(!p.progress().outcome);
        if (end == 0) {
            p.cancel();
        } else if (end == 1) {
            p.feed(sample(3, 0));
            p.tick(9);
        } else {
            p.feed(sample(3, 840));
        }
        QVERIFY(p.finished());
        const CheckProgress pr = p.progress();
        QVERIFY(pr.outcome);
        QCOMPARE(int(*pr.outcome), outcome);
        QCOMPARE(pr.fraction, fraction);
        QCOMPARE(pr.status, p.result().tag());
    }

    // The check's live queries reach the ECU (its trace), and a cancel
    // ends it at once, with the display the user had before.
    void cancelGivesTheDisplayBack()
    {
        Session s(QLocale::c());
        auto h = std::make_shared<EmuHandle>();
        emu::EmuConfig cfg = carConfig(EcuML41, {"--drive", "off"});   // idle never comes
        QVERIFY(connectAndIdentify(s, h->factory(cfg)));
        s.rebuildSelectedParams({2});
        s.play();
        // The ECU's side of the line: memory reads of the engine speed
        // (title 0x01, one byte at 0x003A).
        auto speedReads = std::make_shared<std::atomic<int>>(0);
        QVERIFY(h->get());
        h->get()->setTraceSink([speedReads](bool fromEcu, const QByteArray &b, qint64) {
            if (!fromEcu && b.size() >= 6 && quint8(b[2]) == 0x01 && quint8(b[4]) == 0x00 && quint8(b[5]) == 0x3A)
                ++*speedReads;
        });
        QSignalSpy finished(&s, &Session::checkFinished);
        QVERIFY(s.startCheck(CheckKind::Idle));
        QCOMPARE(s.selectedParamCodes(), (QList<int>{0, 6, 9}));
        // The engine is off: the check waits and says why.
        QTRY_VERIFY_WITH_TIMEOUT(s.checkProgress().status.contains(QLatin1String("the engine is not running")), 20000);
        s.cancelCheck();
        QCOMPARE(finished.count(), 1);
        QCOMPARE(finished.at(0).at(0).value<CheckResult>().tag(), QStringLiteral("[CANCELLED]"));
        QCOMPARE(s.selectedParamCodes(), QList<int>{2});
        QVERIFY(s.isPlaying());
        // On the line: the check asked the ECU for the engine speed, which
        // the user's own selection does not hold.
        QVERIFY(*speedReads > 0);
        QSignalSpy lost(&s, &Session::connectionLost);
        s.disconnectFromEcu();
        QVERIFY(lost.wait(10000));
    }

    // The engines with a published idle speed, named anywhere in the
    // identification's engine or ECU text; other engines are not them.
    void idleSpecEngine_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("named");
        QTest::newRow("C20NE") << "C20NE Cavalier 2.0i" << "C20NE";
        QTest::newRow("20NE lower case") << "Omega 2.0 (20ne)" << "20NE";
        QTest::newRow("20SEH") << "Carlton 20SEH" << "20SEH";
        QTest::newRow("C20NEF is another engine") << "C20NEF Vectra" << "";
        QTest::newRow("X20NE is another engine") << "X20NE" << "";
        QTest::newRow("C20XE is not served") << "C20XE" << "";
        QTest::newRow("nothing named") << "Vauxhall Cavalier SRi 2.0 (1987)" << "";
    }
    void idleSpecEngine()
    {
        QFETCH(QString, engine);
        QFETCH(QString, named);
        IdentTexts ident;
        ident.engine = engine;
        QCOMPARE(CheckProcedure::engineWithPublishedIdle(ident), named);
    }

    // A check told another language says what a check run in that language
    // from the start says: its progress while it runs, and its result,
    // whichever way it ended.
    void languageFollows_data()
    {
        QTest::addColumn<int>("end");   // 0 measured, 1 cancelled, 2 wait ran out, 3 link lost
        QTest::addColumn<int>("langNo");
        for (const auto &[lang, name] : {std::pair{Lang::Russian, "Russian"}, std::pair{Lang::German, "German"}}) {
            QTest::newRow(qPrintable(QStringLiteral("measured, %1").arg(QLatin1String(name)))) << 0 << int(lang);
            QTest::newRow(qPrintable(QStringLiteral("cancelled, %1").arg(QLatin1String(name)))) << 1 << int(lang);
            QTest::newRow(qPrintable(QStringLiteral("wait ran out, %1").arg(QLatin1String(name)))) << 2 << int(lang);
            QTest::newRow(qPrintable(QStringLiteral("link lost, %1").arg(QLatin1String(name)))) << 3 << int(lang);
        }
    }
    void languageFollows()
    {
        QFETCH(int, end);
        QFETCH(int, langNo);
        const Lang lang = Lang(langNo);
        CheckSettings settings;
        settings.windowS = 3;
        settings.waitS = 5;
        IdentTexts ident;
        ident.engine = QStringLiteral("C20NE");
        CheckProcedure switched(CheckKind::Idle, settings, ident, EcuML41, Lang::English, QLocale::c());
        CheckProcedure native(CheckKind::Idle, settings, ident, EcuML41, lang, QLocale::c());
        const auto both = [&](const std::function<void(CheckProcedure &)> &f) {
            f(switched);
            f(native);
        };
        const auto sample = [](double t, double rpm) {
            return CheckSample{t, {{0, rpm}, {6, 90.0}, {9, 0.0}}, {{9, QStringLiteral("IDLE")}}};
        };
        // Waiting for the engine, in English first.
        both([&](CheckProcedure &p) { p.feed(sample(0, 0)); });
        const CheckProgress english = switched.progress();
        switched.setLanguage(lang);
        const CheckProgress now = switched.progress(), expected = native.progress();
        QCOMPARE(now.instruction, expected.instruction);
        QCOMPARE(now.status, expected.status);
        QVERIFY(now.instruction != english.instruction);
        QVERIFY(now.status != english.status);
        // Back to English for the end: the result must carry every language.
        switched.setLanguage(Lang::English);
        switch (end) {
        case 0:
            both([&](CheckProcedure &p) {
                for (double t : {1.0, 2.0, 3.0, 4.0})
                    p.feed(sample(t, 820));
            });
            break;
        case 1: both([](CheckProcedure &p) { p.cancel(); }); break;
        case 2: both([](CheckProcedure &p) { p.tick(9); }); break;
        case 3: both([](CheckProcedure &p) { p.abandon(QT_TRANSLATE_NOOP("GuidedChecks", "the connection was lost")); }); break;
        }
        QVERIFY(switched.finished() && native.finished());
        const CheckResult inEnglish = switched.result(), inLang = switched.result().in(lang), own = native.result();
        QCOMPARE(inLang.outcome, own.outcome);
        QCOMPARE(inLang.title, own.title);
        QCOMPARE(inLang.measured, own.measured);
        QCOMPARE(inLang.reference, own.reference);
        QCOMPARE(inLang.verdict, own.verdict);
        QVERIFY(!own.measured.isEmpty());
        QVERIFY2(inLang.title != inEnglish.title && inLang.measured != inEnglish.measured,
                 qPrintable(inLang.summaryLine()));
        // And back: the English words are kept too.
        QCOMPARE(inLang.in(Lang::English).summaryLine(), inEnglish.summaryLine());
    }

    // A step gives up after its wait, with or without data, and says why.
    void waitRunsOut_data()
    {
        QTest::addColumn<bool>("data");
        QTest::addColumn<QString>("why");
        QTest::newRow("no data") << false << "no live data arrived";
        QTest::newRow("engine off") << true << "the conditions were not met within 5 s: the engine is not running";
    }
    void waitRunsOut()
    {
        QFETCH(bool, data);
        QFETCH(QString, why);
        CheckSettings settings;
        settings.waitS = 5;
        CheckProcedure p(CheckKind::Idle, settings, IdentTexts{}, EcuML41, Lang::English, QLocale::c());
        for (double t = 0; t <= 4; t += 1) {
            if (data)
                p.feed(CheckSample{t, {{0, 0.0}, {6, 90.0}, {9, 0.0}}, {{9, QStringLiteral("IDLE")}}});
            else
                p.tick(t);
        }
        QVERIFY(!p.finished());
        p.tick(6);
        QVERIFY(p.finished());
        QCOMPARE(p.result().tag(), QStringLiteral("[NOT MEASURED]"));
        QCOMPARE(p.result().measured, why);
    }

    // Only time under the conditions counts: a rev in the middle of the
    // idle window pauses it and its figures stay out.
    void breakPausesTheWindow()
    {
        CheckSettings settings;
        settings.windowS = 3;
        IdentTexts ident;
        ident.engine = QStringLiteral("C20NE");
        CheckProcedure p(CheckKind::Idle, settings, ident, EcuML41, Lang::English, QLocale::c());
        const auto sample = [](double t, double rpm, const char *sw) {
            return CheckSample{t, {{0, rpm}, {6, 90.0}, {9, 0.0}}, {{9, QString::fromLatin1(sw)}}};
        };
        for (double t : {0.0, 1.0, 2.0})
            p.feed(sample(t, 840, "IDLE"));
        QCOMPARE(p.progress().fraction, 2.0 / 3.0);
        p.feed(sample(3, 2500, "MID"));
        p.feed(sample(4, 2400, "MID"));
        QVERIFY(p.progress().status.contains(QLatin1String("the throttle switch reads MID")));
        QCOMPARE(p.progress().fraction, 2.0 / 3.0);
        p.feed(sample(5, 860, "IDLE"));
        QVERIFY(!p.finished());
        p.feed(sample(6, 860, "IDLE"));
        QVERIFY(p.finished());
        const CheckResult r = p.result();
        QCOMPARE(r.tag(), QStringLiteral("[AGREES]"));
        QCOMPARE(*r.figure("rpm_max"), 860.0);
        QCOMPARE(*r.figure("rpm_mean"), 848.0);   // (3 × 840 + 2 × 860) / 5
    }

    // A lost link ends a running check as not measured.
    void lostLinkEndsTheCheck()
    {
        Session s(QLocale::c());
        auto h = std::make_shared<EmuHandle>();
        QVERIFY(connectAndIdentify(s, h->factory(carConfig(EcuM15, {"--drive", "off"}))));
        QSignalSpy finished(&s, &Session::checkFinished);
        QVERIFY(s.startCheck(CheckKind::Oxygen));
        s.disconnectFromEcu();
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 10000);
        const CheckResult r = finished.at(0).at(0).value<CheckResult>();
        QCOMPARE(r.tag(), QStringLiteral("[NOT MEASURED]"));
        QVERIFY(r.measured.contains(QLatin1String("connection was lost")));
    }
};

QTEST_GUILESS_MAIN(TstChecks)
#include "tst_checks.moc"
