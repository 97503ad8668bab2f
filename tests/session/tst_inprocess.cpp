// The virtual ECU behind the in-process line (the road Windows takes, with
// no pseudo-terminal): a whole session over it, paced like a car and fast:
// the wake-up, the type, the identification, live values, a fault erase
// and an actuator switched on and off again at the end of the session.
#include "EmuConfig.h"
#include "InProcessLine.h"
#include "Session.h"

#include <QSignalSpy>
#include <QtTest>

#include <memory>
#include <mutex>

using namespace kalverin;

namespace {

// The emulator behind the line, with the titles of the blocks on the wire
// as it saw them (the tester's positive, the ECU's negative).
struct Virtual {
    std::shared_ptr<emu::EcuEmulator> emu;
    std::mutex m;
    QList<int> titles;
    PortEndpointFactory factory(emu::EmuConfig cfg)
    {
        return [this, cfg]() -> std::unique_ptr<PortEndpoint> {
            auto port = std::make_unique<emu::InProcessEcuPort>(cfg, QStringLiteral("virtual"));
            emu = port->emulator();
            emu->setTraceSink([this](bool fromEcu, const QByteArray &block, qint64) {
                if (block.size() < 3)
                    return;
                std::lock_guard lock(m);
                const int title = quint8(block.at(2));
                titles.append(fromEcu ? -title : title);
            });
            return port;
        };
    }
    QList<int> wire()
    {
        std::lock_guard lock(m);
        return titles;
    }
};

QString identField(const QList<IdentUpdate> &updates, IdentField f)
{
    for (const IdentUpdate &u : updates)
        for (const auto &field : u.fields)
            if (field.first == f)
                return field.second;
    return {};
}

} // namespace

class TstInProcess : public QObject {
    Q_OBJECT
private slots:
    void wholeSession_data();
    void wholeSession();
    void autoFindsTheType_data();
    void autoFindsTheType();
};

void TstInProcess::wholeSession_data()
{
    QTest::addColumn<int>("ecu");
    QTest::addColumn<bool>("paced");
    QTest::newRow("ML4.1 fast") << int(EcuML41) << false;
    QTest::newRow("M1.5 fast") << int(EcuM15) << false;
    QTest::newRow("ML4.1 at a car's pace") << int(EcuML41) << true;
    QTest::newRow("M1.5 at a car's pace") << int(EcuM15) << true;
}

void TstInProcess::wholeSession()
{
    QFETCH(int, ecu);
    QFETCH(bool, paced);
    emu::EmuConfig cfg = emu::defaultConfig(EcuType(ecu));
    cfg.realtime = paced;
    if (paced)
        cfg.idleTimeoutMs = 1100.0; // as a real unit
    const emu::Ident ident = cfg.ident;
    Virtual v;

    Session s;
    s.setEcuTypeSetting(ecu == int(EcuM15) ? SettingM15 : SettingML41);
    QSignalSpy connected(&s, &Session::connected);
    QSignalSpy identDone(&s, &Session::identificationCompleted);
    QList<IdentUpdate> updates;
    connect(&s, &Session::identUpdated, this, [&](const IdentUpdate &u) { updates.append(u); });
    QVERIFY(s.connectTo(v.factory(cfg), true));
    QVERIFY(connected.wait(15000));
    QCOMPARE(connected.first().first().toInt(), ecu);
    QVERIFY(identDone.count() > 0 || identDone.wait(15000));
    QCOMPARE(identField(updates, IdentField::BoschN).remove(QLatin1Char(' ')), QString(ident.bosch).remove(QLatin1Char(' ')));

    // Engine speed, live: the emulated car idles well above zero.
    s.rebuildSelectedParams({0});
    QList<Sweep> sweeps;
    connect(&s, &Session::sweepCompleted, this, [&](const Sweep &w) { sweeps.append(w); });
    s.play();
    QTRY_VERIFY_WITH_TIMEOUT(sweeps.size() >= 5, 20000);
    const double rpm = sweeps.last().entries.value(0).value;
    QVERIFY2(rpm > 300 && rpm < 7000, qPrintable(QString::number(rpm)));
    s.stop();

    // The fault memory: the emulator's stored faults come up, an erase
    // empties it on the ECU's side.
    QSignalSpy read(&s, &Session::faultReadCompleted);
    s.startFaultReading();
    QVERIFY(read.wait(15000));
    QVERIFY(!s.faultRows().isEmpty());
    QSignalSpy erased(&s, &Session::eraseConfirmed);
    QVERIFY(s.eraseFaults());
    QVERIFY(erased.wait(15000));
    QVERIFY(v.emu->faults().empty());
    s.stopFaultReading();

    // An actuator left on when the session ends is switched off on the
    // wire before the line closes: the emulator saw it switched on, and
    // its last block from the tester after that is no actuator query.
    QVERIFY(s.actuatorOn(0));
    QTRY_VERIFY_WITH_TIMEOUT(!v.emu->actuators().empty(), 15000);
    QSignalSpy lost(&s, &Session::connectionLost);
    s.shutdown();
    QVERIFY(lost.count() > 0 || lost.wait(10000));
    QCOMPARE(s.state(), Session::State::Disconnected);
    // On the wire: after the last actuator query (title 04) the query after
    // it went out (07) and the ECU answered it before the line closed.
    const QList<int> t = v.wire();
    const int lastOn = t.lastIndexOf(0x04);
    QVERIFY(lastOn >= 0);
    const int off = t.indexOf(0x07, lastOn);
    QVERIFY2(off > lastOn, qPrintable(QString::number(t.size())));
    QVERIFY(t.indexOf(-0xFC, off) > off);
}

void TstInProcess::autoFindsTheType_data()
{
    QTest::addColumn<int>("ecu");
    QTest::newRow("ML4.1") << int(EcuML41);
    QTest::newRow("M1.5") << int(EcuM15);
}

void TstInProcess::autoFindsTheType()
{
    // On Auto the line is opened at both rates in turn; only the emulated
    // type's rate wakes it.
    QFETCH(int, ecu);
    Virtual v;
    Session s;
    s.setEcuTypeSetting(SettingAuto);
    QSignalSpy connected(&s, &Session::connected);
    QVERIFY(s.connectTo(v.factory(emu::defaultConfig(EcuType(ecu))), true));
    QVERIFY(connected.wait(30000));
    QCOMPARE(connected.first().first().toInt(), ecu);
    s.shutdown();
}

QTEST_GUILESS_MAIN(TstInProcess)
#include "tst_inprocess.moc"
