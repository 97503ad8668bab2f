// A whole path through the emulator: the real link on the virtual ECU's
// pseudo-terminal feeds the interpreter worker; identification, live
// values, fault rows and a full EPROM download and save come out.
#include <AnswerInterpret.h>
#include <Connection.h>
#include <VirtualEcuPort.h>

#include <QtTest>

using namespace kalverin;
using namespace kalverin::emu;

namespace {

struct Tester : QObject {
    TQueryContainer queries;
    TAnswerContainer answers;
    SharedFlags flags;
    Theater theater;
    QueryList list{queries};
    Connection conn{queries, answers, flags, theater};

    ParamSelection selection;
    IdentLists identLists;
    FaultDescriptions faultDesc;
    EpromDownload eprom;
    InterpretControl control;
    InterpretEvents events;
    Interpreter interp{Interpreter::Parts{flags, selection, identLists, faultDesc, eprom, control, events},
                       QLocale::c()};
    TAnswerInterpret worker{answers, interp, events, &theater};

    // What the window would show.
    QMap<IdentField, QString> identFields;
    QList<Sweep> sweeps;
    QList<QList<FaultRow>> faultSets;
    int progress = 0;
    int completions = 0;
    int connectedType = -1;
    bool lost = false;

    Tester()
    {
        connect(&conn, &Connection::connected, this, [this](int t) {
            connectedType = t;
            control.requestConnectionReset();
            selection.resetSampleIndex();
        });
        connect(&conn, &Connection::connectionLost, this, [this] { lost = true; });
        connect(&events, &InterpretEvents::identUpdated, this, [this](const IdentUpdate &u) {
            for (const auto &[f, t] : u.fields)
                identFields[f] = t;
        });
        connect(&events, &InterpretEvents::sweepCompleted, this, [this](const Sweep &s) {
            if (s.generation == selection.generation())
                sweeps.append(s);
        });
        connect(&events, &InterpretEvents::faultRowsReplaced, this,
                [this](const QList<FaultRow> &r) { faultSets.append(r); });
        connect(&events, &InterpretEvents::epromProgress, this, [this](int n) { progress = n; });
        connect(&events, &InterpretEvents::epromCompleted, this, [this] { ++completions; });
    }
    ~Tester() override
    {
        conn.disconnectFromEcu();
        conn.waitForEnd();
    }

    bool start(EmuConfig cfg, EcuTypeSetting setting)
    {
        list.QListClear();
        list.QListAdd(qAck);
        list.handOver();
        return conn.connectTo(virtualEcuFactory(std::move(cfg)), setting);
    }

    IdentTexts identTexts() const
    {
        return {identFields.value(IdentField::Ecu), identFields.value(IdentField::Engine),
                identFields.value(IdentField::ACode), identFields.value(IdentField::BoschN),
                identFields.value(IdentField::GMN), identFields.value(IdentField::Eprom)};
    }
};

QByteArray randomImage(quint32 seed)
{
    QByteArray img(kEpromImageSize, '\0');
    quint32 x = seed;
    for (char &c : img) {
        x = x * 1664525u + 1013904223u;
        c = static_cast<char>(x >> 24);
    }
    return img;
}

constexpr int kLong = 120000;

} // namespace

class TestEndToEnd : public QObject {
    Q_OBJECT
private slots:
    void session_data();
    void session();
};

void TestEndToEnd::session_data()
{
    QTest::addColumn<int>("ecu");
    QTest::addColumn<bool>("split");
    QTest::newRow("ML4.1, faults in two blocks") << int(EcuML41) << true;
    QTest::newRow("M1.5, faults in one block") << int(EcuM15) << false;
}

void TestEndToEnd::session()
{
    QFETCH(int, ecu);
    QFETCH(bool, split);
    const auto type = static_cast<EcuType>(ecu);

    EmuConfig cfg = defaultConfig(type);
    cfg.ident = Ident{"0261200520", "1267357123", "AB", "90001234"};
    cfg.faults = {{12, 0xE0, 3}, {44, 0x40, 1}};
    cfg.splitFaults = split;
    cfg.eprom = randomImage(static_cast<quint32>(ecu + 7));

    Tester t;
    t.identLists.set({}, {{"AB", "Listed ECU", "Listed engine"}});
    t.flags.TabChangeAllowed = false;
    QVERIFY(t.start(cfg, type == EcuM15 ? SettingM15 : SettingML41));
    QTRY_COMPARE_WITH_TIMEOUT(t.connectedType, ecu, kLong);

    // Identification.
    QTRY_VERIFY_WITH_TIMEOUT(t.flags.TabChangeAllowed.load(), kLong);
    QTRY_COMPARE_WITH_TIMEOUT(t.identFields.value(IdentField::Engine), QStringLiteral("Listed engine"), kLong);
    QCOMPARE(t.identFields.value(IdentField::BoschN), QStringLiteral("0 261 200 520"));
    QCOMPARE(t.identFields.value(IdentField::Eprom), QStringLiteral("1 267 357 123"));
    QCOMPARE(t.identFields.value(IdentField::ACode), QStringLiteral("AB"));
    QCOMPARE(t.identFields.value(IdentField::GMN), QStringLiteral("90 001 234"));
    QCOMPARE(t.identFields.value(IdentField::Ecu), QStringLiteral("Listed ECU"));
    QCOMPARE(t.interp.epromFileBase(), QStringLiteral("1_267_357_123"));

    // Live values of engine speed and battery voltage.
    t.selection.replace({paramTable(Lang::English)[0], paramTable(Lang::English)[4]});
    t.list.QListClear();
    if (type == EcuML41) {
        t.list.QListAdd(qAck);
        t.list.handOver();
        t.list.QListAdd(qMem003A);
        t.list.QListAdd(qChannel1);
    } else {
        t.list.QListAdd(qM15Frame12);
    }
    t.selection.resetValueIndex();
    t.list.handOver();
    QTRY_VERIFY_WITH_TIMEOUT(t.sweeps.size() >= 3, kLong);
    for (int i = 0; i < t.sweeps.size(); ++i) {
        const Sweep &s = t.sweeps[i];
        QCOMPARE(s.entries.size(), 2);
        QCOMPARE(s.sampleIndex, kFirstSampleIndex + i);
        QVERIFY2(s.entries[0].value >= 0 && s.entries[0].value <= 10200, qPrintable(s.entries[0].text));
        QVERIFY2(s.entries[1].value >= 5 && s.entries[1].value <= 22, qPrintable(s.entries[1].text));
    }

    // Fault memory.
    t.list.QListClear();
    t.list.QListAdd(qAck);
    t.list.QListAdd(qFaultRead);
    t.list.handOver();
    QTRY_VERIFY_WITH_TIMEOUT(!t.faultSets.isEmpty(), kLong);
    const auto rows = t.faultSets.first();
    QCOMPARE(rows.size(), 2);
    QCOMPARE(rows[0].caption, QStringLiteral("12"));
    QCOMPARE(rows[0].counter, QStringLiteral("3"));
    QVERIFY(rows[0].blinks);
    QCOMPARE(rows[1].caption, QStringLiteral("44"));
    QCOMPARE(rows[1].picture, 4);
    // The same set again and again: the view is built once.
    QTest::qWait(300);
    QCOMPARE(t.faultSets.size(), 1);

    // EPROM download, then save.
    t.flags.ClearPending = false;
    t.list.QListClear();
    for (const TQueryRec &q : epromReadPlan(type))
        t.list.QListAdd(q);
    t.list.QListAdd(qAck);
    t.eprom.start();
    t.list.handOver();
    QTRY_COMPARE_WITH_TIMEOUT(t.completions, 1, 500000);
    QCOMPARE(t.progress, epromCompletionCount(type));
    QCOMPARE(t.eprom.image(), cfg.eprom);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString name = dir.filePath(defaultEpromFileName(t.interp.epromFileBase()));
    const auto r = saveEprom(name, t.eprom.image(), t.identTexts(), Lang::English, false);
    QCOMPARE(int(r.step), int(SaveStep::Saved));
    QFile f(name);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), cfg.eprom);
    QFile info(dir.filePath("1_267_357_123.txt"));
    QVERIFY(info.open(QIODevice::ReadOnly));
    QVERIFY(info.readAll().startsWith("ECU: \t\tListed ECU\r\nEngine: \t\tListed engine\r\n"));

    t.conn.disconnectFromEcu();
    QTRY_VERIFY_WITH_TIMEOUT(t.lost, kLong);
}

QTEST_GUILESS_MAIN(TestEndToEnd)
#include "tst_e2e.moc"
