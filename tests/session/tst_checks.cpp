// Guided checks through the session: each check against the virtual ECU
// driven into its good and its bad outcome, the selection it borrows given
// back, a cancel, and what the emulator was asked on the line.
#include "CheckTable.h"
#include "CommandLine.h"
#include "Session.h"
#include "VirtualEcuHandle.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>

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
        const checktable::Row r = checktable::rows().at(row);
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
        CheckSettings settings;
        settings.windowS = 1.5;
        settings.waitS = 60;
        QVERIFY(s.startCheck(*checkFromName(r.check), settings));
        QVERIFY(s.isCheckRunning());
        QVERIFY(!s.startCheck(CheckKind::Idle, settings));   // one at a time
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 90000);
        const CheckResult res = finished.at(0).at(0).value<CheckResult>();
        const QString all = res.summaryLine();
        QVERIFY2(res.tag() == r.tag, qPrintable(all));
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
        QCOMPARE(CheckProcedure::engineWithIdleSpec(ident), named);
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
