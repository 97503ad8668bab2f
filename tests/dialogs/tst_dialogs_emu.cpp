// The actuator and additional-parameters dialogs against the virtual ECU:
// the real connection (QSerialPort on the emulator's pseudo-terminal), the
// real interpreter worker, and the stand-in window of TestHost.h, wired the
// way the window wires them.  What counts is what the emulator receives and
// what the dialog finally shows.
#include "AdParams.h"
#include "AnswerInterpret.h"
#include "Connection.h"
#include "Decoders.h"
#include "DevicesActivate.h"
#include "EngineModel.h"
#include "TestHost.h"
#include "VirtualEcuPort.h"

#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

#include <atomic>
#include <mutex>

using namespace kalverin;
using namespace kalverin::emu;

namespace {

void click(QWidget *w)
{
    const bool mark = qobject_cast<QRadioButton *>(w) != nullptr;
    QTest::mouseClick(w, Qt::LeftButton, {}, mark ? QPoint(6, w->height() / 2) : w->rect().center());
}

template <class T>
T *child(QWidget *w, const QString &name)
{
    T *c = w->findChild<T *>(name);
    if (!c)
        qFatal("no control %s", qPrintable(name));
    return c;
}

constexpr int kLongWait = 30000;

// The window's side of a connection: the stand-in window, the link, the
// interpreter, and counters of what the emulator received.
struct Rig {
    TestHost host;
    TAnswerContainer answers;
    SharedFlags flags;
    Theater theater;
    Connection conn{host.container, answers, flags, theater};
    IdentLists identLists;
    FaultDescriptions faultDescriptions;
    EpromDownload eprom;
    InterpretControl control;
    InterpretEvents events;
    Interpreter interpreter{Interpreter::Parts{flags, host.selection, identLists, faultDescriptions, eprom,
                                               control, events}};
    std::unique_ptr<TAnswerInterpret> worker;

    std::mutex emuMutex;
    std::shared_ptr<EcuEmulator> emu;
    std::atomic<int> testerBlocks{0};
    std::atomic<int> faultReads{0};
    int connectedType = -1;

    Rig()
    {
        host.language = Lang::English;
        control.setLanguage(Lang::English);
        worker = std::make_unique<TAnswerInterpret>(answers, interpreter, events, &theater);
        QObject::connect(&conn, &Connection::connected, &conn, [this](int t) {
            connectedType = t;
            host.detected = t;
        });
    }
    ~Rig()
    {
        conn.disconnectFromEcu();
        conn.waitForEnd();
        worker->stopAndJoin();
    }

    std::shared_ptr<EcuEmulator> emulator()
    {
        std::lock_guard lock(emuMutex);
        return emu;
    }

    // The connect procedure's list, then the connection of the given type.
    bool connectTo(EcuType ecu)
    {
        host.prime({&qAck});
        auto factory = virtualEcuFactory(defaultConfig(ecu), [this](std::shared_ptr<EcuEmulator> e) {
            e->setTraceSink([this](bool fromEcu, const QByteArray &block, qint64) {
                if (fromEcu || block.size() < 3)
                    return;
                testerBlocks.fetch_add(1);
                if (std::uint8_t(block.at(2)) == title::FaultRead)
                    faultReads.fetch_add(1);
            });
            std::lock_guard lock(emuMutex);
            emu = std::move(e);
        });
        if (!conn.connectTo(factory, ecu == EcuM15 ? SettingM15 : SettingML41))
            return false;
        QElapsedTimer t;
        t.start();
        while (connectedType < 0 && t.elapsed() < kLongWait)
            QTest::qWait(10);
        // The identification has been answered once a few blocks went out.
        while (testerBlocks.load() < 4 && t.elapsed() < kLongWait)
            QTest::qWait(10);
        return connectedType == ecu && testerBlocks.load() >= 4;
    }

    // Lets at least n more tester blocks go by.
    bool letBlocksPass(int n)
    {
        const int target = testerBlocks.load() + n;
        QElapsedTimer t;
        t.start();
        while (testerBlocks.load() < target && t.elapsed() < kLongWait)
            QTest::qWait(5);
        return testerBlocks.load() >= target;
    }

    QList<int> actuatorNumbers()
    {
        QList<int> n;
        if (auto e = emulator())
            for (const ActuatorEvent &a : e->actuators())
                n << a.number;
        return n;
    }
};

} // namespace

class TestDialogsEmu : public QObject {
    Q_OBJECT
private slots:
    void actuators_data();
    void actuators();
    void additionalParameters_data();
    void additionalParameters();
};

void TestDialogsEmu::actuators_data()
{
    QTest::addColumn<int>("ecu");
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("second");
    // Actuator numbers the ECU receives: injector, then idle air control.
    QTest::newRow("ML4.1") << int(EcuML41) << 0x0E << 0x21;
    QTest::newRow("M1.5") << int(EcuM15) << 0x10 << 0x04;
}

void TestDialogsEmu::actuators()
{
    QFETCH(int, ecu);
    QFETCH(int, first);
    QFETCH(int, second);

    Rig rig;
    QVERIFY(rig.connectTo(EcuType(ecu)));
    // The live display runs.
    rig.host.playing = true;
    rig.host.select({0});
    if (ecu == EcuML41)
        rig.host.prime({&qAck, &qMem003A});
    else
        rig.host.prime({&qM15Frame12});
    QVERIFY(rig.letBlocksPass(5));

    TfmDevicesActivate dlg(rig.host);
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));

    click(child<QPushButton>(&dlg, QStringLiteral("btOn")));
    QVERIFY(!rig.host.playing);
    QCOMPARE(rig.host.log.first(), QStringLiteral("stop"));
    QTRY_COMPARE_WITH_TIMEOUT(rig.actuatorNumbers().size(), 1, kLongWait);
    QVERIFY(rig.letBlocksPass(10));
    QCOMPARE(rig.actuatorNumbers(), QList<int>{first});

    click(child<QRadioButton>(&dlg, QStringLiteral("RadioGroup1_item2")));
    click(child<QPushButton>(&dlg, QStringLiteral("btOn")));
    QTRY_COMPARE_WITH_TIMEOUT(rig.actuatorNumbers().size(), 2, kLongWait);
    QVERIFY(rig.letBlocksPass(10));
    QCOMPARE(rig.actuatorNumbers(), (QList<int>{first, second}));

    // Exit: off, and exactly one fault read reaches the ECU.
    QCOMPARE(rig.faultReads.load(), 0);
    click(child<QPushButton>(&dlg, QStringLiteral("btOk")));
    QVERIFY(!dlg.isVisible());
    QTRY_COMPARE_WITH_TIMEOUT(rig.faultReads.load(), 1, kLongWait);
    QVERIFY(rig.letBlocksPass(10));
    QCOMPARE(rig.faultReads.load(), 1);
    QCOMPARE(rig.actuatorNumbers().size(), 2);
    // The live display stays stopped.
    QVERIFY(!rig.host.playing);
}

void TestDialogsEmu::additionalParameters_data()
{
    QTest::addColumn<int>("ecu");
    QTest::newRow("ML4.1") << int(EcuML41);
    QTest::newRow("M1.5") << int(EcuM15);
}

void TestDialogsEmu::additionalParameters()
{
    QFETCH(int, ecu);
    Rig rig;
    QVERIFY(rig.connectTo(EcuType(ecu)));

    TfmAdParams dlg(rig.host);
    // The window's wiring of the dialog and the interpreter.
    QObject::connect(&rig.events, &InterpretEvents::switchTextsChanged, &dlg, &TfmAdParams::applySwitchTexts);
    QObject::connect(&dlg, &TfmAdParams::showingChanged, &dlg, [&rig](bool on) { rig.control.setAdParamsShowing(on); });

    // The steady switch states of the emulated engine.
    const EngineState s = EngineModel(1).at(0.0);
    const StateWords &w = StateWords::forLang(Lang::English);

    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    auto text = [&dlg](const char *name) { return child<QLineEdit>(&dlg, QLatin1String(name))->text(); };
    QTRY_COMPARE_WITH_TIMEOUT(text("edTrans"), s.automatic ? w.autoTx : w.manual, kLongWait);
    QTRY_COMPARE_WITH_TIMEOUT(text("edLZond"), s.o2Present ? w.present : w.absent, kLongWait);
    QTRY_COMPARE_WITH_TIMEOUT(text("edACDrive"), s.acDrive ? w.on : w.off, kLongWait);
    QTRY_COMPARE_WITH_TIMEOUT(text("edACSwitch"), s.acSwitch ? w.on : w.off, kLongWait);
    QTRY_COMPARE_WITH_TIMEOUT(text("edFuelPump"), s.fuelPump ? w.on : w.off, kLongWait);
    if (ecu == EcuM15) {
        QTRY_COMPARE_WITH_TIMEOUT(text("edIgnCod"), ignCodingText(s.ignitionCoding), kLongWait);
        QVERIFY(!child<QLineEdit>(&dlg, QStringLiteral("edAds"))->isEnabled());
        QVERIFY(text("edAds").isEmpty());
    } else {
        QTRY_COMPARE_WITH_TIMEOUT(text("edEngPwr"), s.torqueControl ? w.on : w.off, kLongWait);
        QTRY_VERIFY_WITH_TIMEOUT(!text("edAds").isEmpty(), kLongWait);
        QVERIFY(!child<QLineEdit>(&dlg, QStringLiteral("edIgnCod"))->isEnabled());
        QVERIFY(text("edIgnCod").isEmpty());
    }

    click(child<QPushButton>(&dlg, QStringLiteral("Button1")));
    QVERIFY(!dlg.isVisible());
    QVERIFY(!rig.control.adParamsShowing());
    // Nothing was chosen, so the dialog's queries all leave the list.
    const QList<int> left = rig.host.listCodes();
    for (int code : {19, 22, 24, 25, 26, 27, 28})
        QVERIFY2(!left.contains(code), qPrintable(QString::number(code)));
}

QTEST_MAIN(TestDialogsEmu)
#include "tst_dialogs_emu.moc"
