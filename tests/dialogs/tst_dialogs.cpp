// The four tester dialogs against a stand-in window with real state (see
// TestHost.h): the parameter-set click rule and OK, the settings store and
// the language switch, the extra queries of the additional-parameters
// dialog, and the actuator dialog's list edits as the dialogue worker would
// send them.
#include "AdParams.h"
#include "Decoders.h"
#include "DevicesActivate.h"
#include "FileDialogs.h"
#include "ParSet.h"
#include "PortCatalogue.h"
#include "Report.h"
#include "SessionKeeper.h"
#include "Settings.h"
#include "TestHost.h"
#include "Translations.h"

#include <QApplication>
#include <QCheckBox>
#include <QFileDialog>
#include <QHeaderView>
#include <QScreen>
#include <QTreeView>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTimer>
#include <QtTest>

#include <functional>
#include <memory>

using namespace kalverin;

namespace {

using Codes = QList<int>;

// Runs act on the top-level widget with this object name once it shows (a
// modal dialog started with exec()).
void onDialog(const QString &name, std::function<void(QWidget *)> act)
{
    // exec() blocks the test until the dialog closes, so the dialog is found by polling from its
    // own event loop instead of after the call. The timer has no parent, and it must be set up
    // before the run call that opens the dialog. It polls every 10 ms and keeps polling until a
    // matching widget shows.
    auto *t = new QTimer;
    t->setInterval(10);
    // The lambda captures the timer, name and action by value, so it stays valid after onDialog
    // has returned and the caller has gone on into exec().
    QObject::connect(t, &QTimer::timeout, [t, name, act] {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            // Requiring visibility as well as the object name keeps a hidden but still alive
            // instance (such as a TfmAdParams that was only hidden) from firing the action early.
            if (w->objectName() == name && w->isVisible()) {
                // Stopping first keeps a second tick from running the action again while it is
                // still busy, for example while it sends clicks. deleteLater is used because this
                // code runs inside the timer's own timeout signal.
                t->stop();
                t->deleteLater();
                // The action runs inside the dialog's modal loop. If it never accepts, rejects or
                // closes the dialog, exec() never returns and the test hangs.
                act(w);
                return;
            }
        }
    });
    t->start();
}

// Finds a descendant control by object name and cast type. qFatal stops the whole run and prints
// the name, so a renamed or retyped control fails loudly instead of giving a null pointer.
template <class T>
T *child(QWidget *w, const QString &name)
{
    T *c = w->findChild<T *>(name);
    if (!c)
        qFatal("no control %s", qPrintable(name));
    return c;
}

// Check boxes and radio buttons take clicks only on their mark and text, so
// they are clicked near their left end.
void click(QWidget *w)
{
    // qobject_cast yields null for any other widget type, so only check boxes and radio buttons
    // get the left-end point. For example, a 17 px high box is clicked at (6, 8).
    const bool mark = qobject_cast<QCheckBox *>(w) || qobject_cast<QRadioButton *>(w);
    // Push buttons and any other widgets are clicked at their centre, with no keyboard modifiers.
    QTest::mouseClick(w, Qt::LeftButton, {}, mark ? QPoint(6, w->height() / 2) : w->rect().center());
}

// Returns box numbers from 1 to TfmParSet::kBoxes in ascending order. The data rows bear out that
// box n shows parameter code n-1: selected codes {0, 11, 12} on M1.5 give boxes {1, 12, 13}.
QList<int> checkedBoxes(const TfmParSet &d)
{
    QList<int> on;
    for (int n = 1; n <= TfmParSet::kBoxes; ++n)
        if (d.box(n)->isChecked())
            on << n;
    return on;
}

// Settings keys indexed by parameter code from 0 to 12. parSetOk expects index 0, 2 and 9 to hold
// 1 after OK, and parSetMl41DropsM15Parameters writes and reads the same keys by code.
const char *const kFlags[13] = {"ES", "IGN", "INJ", "AFS", "BAT", "AT", "CT", "CO", "O2", "TPS", "EngPwr", "TPSens", "ADS"};

} // namespace

// Each slot that has a _data twin is data-driven: QtTest runs it once per row added there, and
// QFETCH reads that row's columns.
class TestDialogs : public QObject {
    Q_OBJECT

private slots:
    // ---- parameter set
    void parSetRestore_data();
    void parSetRestore();
    void parSetClickRule_data();
    void parSetClickRule();
    void parSetOk_data();
    void parSetOk();
    void parSetMl41DropsM15Parameters_data();
    void parSetMl41DropsM15Parameters();
    void parSetCloseBoxKeepsSet();
    void parSetCaptions_data();
    void parSetCaptions();

    // ---- settings
    void settingsFirstOpening();
    void settingsStoredValues_data();
    void settingsStoredValues();
    void settingsLanguageSwitch_data();
    void settingsLanguageSwitch();
    void settingsCloseBox();
    void settingsOk();
    void settingsRecordings_data();
    void settingsRecordings();
    void settingsTypedDevicePath();
    void settingsFindsThePortByPath_data();
    void settingsFindsThePortByPath();
    void settingsVirtualPortByName_data();
    void settingsVirtualPortByName();
    void settingsLongPath();
    // ---- file dialogs
    void fileDialogSize_data();
    void fileDialogSize();
    void fileDialogShowsNameAndDate_data();
    void fileDialogShowsNameAndDate();
    void reportFileName_data();
    void reportFileName();

    // ---- additional parameters
    void adParamsShowAddsQueries_data();
    void adParamsShowAddsQueries();
    void adParamsCloseRules_data();
    void adParamsCloseRules();
    void adParamsGreyedRows_data();
    void adParamsGreyedRows();
    void adParamsTexts_data();
    void adParamsTexts();

    // ---- actuators
    void devicesActivation_data();
    void devicesActivation();
    void devicesOn_data();
    void devicesOn();
    void devicesOnTwice();
    void devicesLeaving_data();
    void devicesLeaving();

    // ---- all
    void helpKey_data();
    void helpKey();
    void languageChangeRereadsTexts_data();
    void languageChangeRereadsTexts();
};

// ======================================================== parameter set

void TestDialogs::parSetRestore_data()
{
    // Columns: the detected ECU, the selected parameter codes, the box numbers expected to be
    // checked, and whether boxes 12 and 13 (codes 11 and 12) are enabled.
    QTest::addColumn<int>("ecu");
    QTest::addColumn<Codes>("selected");
    QTest::addColumn<QList<int>>("checked");
    QTest::addColumn<bool>("m15BoxesEnabled");

    // Codes 11 and 12 would be boxes 12 and 13, which ML4.1 disables, so only box 1 (code 0) stays
    // checked.
    QTest::newRow("ML4.1 drops 11 and 12") << int(EcuML41) << Codes{0, 11, 12} << QList<int>{1} << false;
    QTest::newRow("M1.5 keeps 11 and 12") << int(EcuM15) << Codes{0, 11, 12} << QList<int>{1, 12, 13} << true;
    // With no ECU the boxes for codes 11 and 12 stay enabled, so code 11 shows as box 12.
    QTest::newRow("no ECU counts as not ML4.1") << int(EcuNone) << Codes{11} << QList<int>{12} << true;
    QTest::newRow("ML4.1 with only 11 and 12") << int(EcuML41) << Codes{11, 12} << QList<int>{} << false;
    // Seven codes, each shown one box higher: 0, 1, 3, 5, 7, 9 and 10 become boxes 1, 2, 4, 6, 8,
    // 10 and 11.
    QTest::newRow("seven of 0..10") << int(EcuML41) << Codes{0, 1, 3, 5, 7, 9, 10}
                                    << QList<int>{1, 2, 4, 6, 8, 10, 11} << false;
}

void TestDialogs::parSetRestore()
{
    QFETCH(int, ecu);
    QFETCH(Codes, selected);
    QFETCH(QList<int>, checked);
    QFETCH(bool, m15BoxesEnabled);

    // The host state is set before the dialog is built, because the assertions run straight after
    // construction, with no show or click.
    TestHost host;
    host.detected = ecu;
    host.select(selected);
    TfmParSet dlg(host);
    QCOMPARE(checkedBoxes(dlg), checked);
    QCOMPARE(child<QCheckBox>(&dlg, QStringLiteral("CheckBox12"))->isEnabled(), m15BoxesEnabled);
    QCOMPARE(child<QCheckBox>(&dlg, QStringLiteral("CheckBox13"))->isEnabled(), m15BoxesEnabled);
    // Opening alone changes nothing.
    QCOMPARE(host.selectedParamCodes(), selected);
    QVERIFY(host.log.isEmpty());
}

void TestDialogs::parSetClickRule_data()
{
    QTest::addColumn<int>("ecu");
    QTest::addColumn<Codes>("selected");
    QTest::addColumn<int>("clicked");
    QTest::addColumn<QList<int>>("after");

    // Seven boxes are checked (1 to 5, 10 and 11). Clicking box 6 makes eight, and the row expects
    // box 11, the highest, to be unchecked.
    QTest::newRow("eighth box takes box 11") << int(EcuML41) << Codes{0, 1, 2, 3, 4, 9, 10} << 6
                                             << QList<int>{1, 2, 3, 4, 5, 6, 10};
    // Here the boxes are 1 to 5, 9 and 10. After the click on 6 the highest checked box, 10, is
    // dropped.
    QTest::newRow("else box 10") << int(EcuML41) << Codes{0, 1, 2, 3, 4, 8, 9} << 6
                                 << QList<int>{1, 2, 3, 4, 5, 6, 9};
    // Boxes 1 to 7 are checked. Box 11 is the new one, so the highest other box, 7, goes and the
    // clicked box is kept.
    QTest::newRow("skips the clicked box") << int(EcuML41) << Codes{0, 1, 2, 3, 4, 5, 6} << 11
                                           << QList<int>{1, 2, 3, 4, 5, 6, 11};
    // On M1.5 the checked boxes are 1, 3, 4, 5, 6, 12 and 13. Clicking 2 drops 6, the highest
    // within 1 to 11, and leaves 12 and 13 alone.
    QTest::newRow("M1.5 takes the highest of 1..11") << int(EcuM15) << Codes{0, 2, 3, 4, 5, 11, 12} << 2
                                                     << QList<int>{1, 2, 3, 4, 5, 12, 13};
    // With boxes 1 to 5, 12 and 13 checked, clicking 11 drops 5 and not 12 or 13.
    QTest::newRow("M1.5 never takes 12 and 13") << int(EcuM15) << Codes{0, 1, 2, 3, 4, 11, 12} << 11
                                                << QList<int>{1, 2, 3, 4, 11, 12, 13};
    // Boxes 1 to 6 and 13 are checked. Clicking box 12 as the eighth drops 6, so both high boxes
    // remain.
    QTest::newRow("M1.5 box 12 as eighth") << int(EcuM15) << Codes{0, 1, 2, 3, 4, 5, 12} << 12
                                           << QList<int>{1, 2, 3, 4, 5, 12, 13};
    // Only six boxes are checked (1 to 6), so clicking 8 makes seven and nothing is taken away.
    QTest::newRow("seven is allowed") << int(EcuML41) << Codes{0, 1, 2, 3, 4, 5} << 8
                                      << QList<int>{1, 2, 3, 4, 5, 6, 8};
    // Clicking the only checked box leaves it checked, so the set never becomes empty.
    QTest::newRow("last box stays") << int(EcuML41) << Codes{2} << 3 << QList<int>{3};
    QTest::newRow("last box 12 stays") << int(EcuM15) << Codes{11} << 12 << QList<int>{12};
    // With two boxes checked (3 and 6), unchecking 3 is allowed and box 6 remains.
    QTest::newRow("unchecking one of two") << int(EcuML41) << Codes{2, 5} << 3 << QList<int>{6};
    // Box 13 is disabled on ML4.1, so clicking it changes nothing.
    QTest::newRow("ML4.1 box 13 is dead") << int(EcuML41) << Codes{0} << 13 << QList<int>{1};
}

void TestDialogs::parSetClickRule()
{
    QFETCH(int, ecu);
    QFETCH(Codes, selected);
    QFETCH(int, clicked);
    QFETCH(QList<int>, after);

    TestHost host;
    host.detected = ecu;
    host.select(selected);
    TfmParSet dlg(host);
    // The dialog is shown and exposed first, because a simulated mouse click needs a mapped widget
    // to reach the check box.
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    click(child<QCheckBox>(&dlg, QStringLiteral("CheckBox%1").arg(clicked)));
    QCOMPARE(checkedBoxes(dlg), after);
}

void TestDialogs::parSetOk_data()
{
    QTest::addColumn<bool>("playing");
    QTest::newRow("stopped") << false;
    QTest::newRow("playing") << true;
}

void TestDialogs::parSetOk()
{
    QFETCH(bool, playing);
    TestHost host;
    host.playing = playing;
    // Code 0 selected and a handed-over list of qAck and qMem003A give the OK path a host state to
    // start from.
    host.select({0});
    host.prime({&qAck, &qMem003A});

    // Three boxes: engine speed (kept), injection (3) and throttle switch (10).
    onDialog(QStringLiteral("fmParSet"), [](QWidget *w) {
        // Boxes 10 and 3 are codes 9 and 2. They are clicked in that order, but the rebuild below
        // lists the codes in ascending order. Button1 is the button that accepts.
        click(child<QCheckBox>(w, QStringLiteral("CheckBox10")));
        click(child<QCheckBox>(w, QStringLiteral("CheckBox3")));
        click(child<QPushButton>(w, QStringLiteral("Button1")));
    });
    // The onDialog action is set up before this call because runParSetDialog blocks until the
    // dialog is closed, and the call returns the exec() result.
    QCOMPARE(runParSetDialog(host, nullptr), int(QDialog::Accepted));

    // Rebuild, layout and sample reset come in that order. When the display is playing, stop comes
    // before them and play after them, so the rebuild happens with playing stopped.
    QStringList expected{QStringLiteral("rebuild:0,2,9"), QStringLiteral("layout"), QStringLiteral("sample:51")};
    if (playing) {
        expected.prepend(QStringLiteral("stop"));
        expected.append(QStringLiteral("play"));
    }
    QCOMPARE(host.log, expected);
    QCOMPARE(host.selectedParamCodes(), (Codes{0, 2, 9}));
    // The second entry is code 2. Its caption comes from paramTable in the host's language.
    QCOMPARE(host.selection.entries().at(1).Caption, QStringLiteral("INJP (ms)"));
    QCOMPARE(host.playing, playing);

    // All thirteen flags are written, false ones included.
    host.store->sync();
    // A separate QSettings on the same file reads what sync() wrote to disk, so the checks cover
    // the file and not just the store's memory.
    QSettings check(host.settingsFile, QSettings::IniFormat);
    for (int code = 0; code < 13; ++code) {
        const QVariant v = check.value(QLatin1String(kFlags[code]));
        QVERIFY2(v.isValid(), kFlags[code]);
        // For code 0, 2 and 9 the value is 1, and for the other ten it is 0. isValid above shows
        // that each key exists.
        QCOMPARE(v.toInt(), (code == 0 || code == 2 || code == 9) ? 1 : 0);
    }
}

void TestDialogs::parSetMl41DropsM15Parameters_data()
{
    // selected is what was chosen and saved on an M1.5; afterOk is what remains once the same set
    // is confirmed on an ML4.1.
    QTest::addColumn<Codes>("selected");
    QTest::addColumn<Codes>("afterOk");
    // Code 11 cannot be shown on ML4.1 (box 12 is disabled), so OK keeps only code 3.
    QTest::newRow("throttle position sensor") << Codes{3, 11} << Codes{3};
    QTest::newRow("only 11 and 12") << Codes{11, 12} << Codes{};
}

void TestDialogs::parSetMl41DropsM15Parameters()
{
    QFETCH(Codes, selected);
    QFETCH(Codes, afterOk);
    TestHost host;
    // The selection and flags are made while an M1.5 is detected. Detection then switches to ML4.1
    // before the dialog opens, as when a saved set meets the other ECU.
    host.detected = EcuM15;
    host.select(selected);
    // Saved on an M1.5.
    for (int code = 0; code < 13; ++code)
        host.store->setValue(QLatin1String(kFlags[code]), selected.contains(code) ? 1 : 0);

    host.detected = EcuML41;
    TfmParSet dlg(host);
    // Box 12 shows code 11, the code common to both rows, and it must be both unchecked and
    // greyed.
    QVERIFY(!dlg.box(12)->isChecked());
    QVERIFY(!dlg.box(12)->isEnabled());
    // A click reaches the button even though the dialog was never shown through exec(), and
    // result() then reports the accept.
    click(child<QPushButton>(&dlg, QStringLiteral("Button1")));
    QCOMPARE(dlg.result(), int(QDialog::Accepted));

    QCOMPARE(host.selectedParamCodes(), afterOk);
    // mid(1) skips the rebuild entry, whose codes differ by row. Nothing is playing, so no stop or
    // play surrounds the layout and sample entries.
    QCOMPARE(host.log.mid(1), (QStringList{QStringLiteral("layout"), QStringLiteral("sample:51")}));
    host.store->sync();
    QSettings check(host.settingsFile, QSettings::IniFormat);
    // TPSens and ADS are the keys for codes 11 and 12, and they are written as 0 even where the
    // M1.5 save had set them.
    QCOMPARE(check.value(QStringLiteral("TPSens")).toInt(), 0);
    QCOMPARE(check.value(QStringLiteral("ADS")).toInt(), 0);
    for (int code = 0; code < 13; ++code)
        QCOMPARE(check.value(QLatin1String(kFlags[code])).toInt(), afterOk.contains(code) ? 1 : 0);
}

void TestDialogs::parSetCloseBoxKeepsSet()
{
    TestHost host;
    host.playing = true;
    host.select({0, 1});
    host.store->setValue(QStringLiteral("ES"), 1);
    host.store->setValue(QStringLiteral("IGN"), 1);
    host.store->sync();
    // The key list is taken after sync, so the later comparison shows that closing writes no key
    // at all.
    const QStringList keysBefore = host.store->allKeys();

    onDialog(QStringLiteral("fmParSet"), [](QWidget *w) {
        click(child<QCheckBox>(w, QStringLiteral("CheckBox1")));
        click(child<QCheckBox>(w, QStringLiteral("CheckBox5")));
        // Closing with the close box rejects, so the two clicks before it must not reach the
        // selection or the store.
        w->close();
    });
    QCOMPARE(runParSetDialog(host, nullptr), int(QDialog::Rejected));

    QCOMPARE(host.selectedParamCodes(), (Codes{0, 1}));
    // While playing, the dialog run is wrapped in stop and play even though it was rejected. No
    // rebuild, layout or sample reset is logged.
    QCOMPARE(host.log, (QStringList{QStringLiteral("stop"), QStringLiteral("play")}));
    // 1000 is the host's starting value. Only resetSampleIndex sets it to 51.
    QCOMPARE(host.sampleIndex, 1000);
    host.store->sync();
    QSettings check(host.settingsFile, QSettings::IniFormat);
    QCOMPARE(check.allKeys(), keysBefore);
    // BAT (code 4) was clicked on, but it never reaches the file.
    QCOMPARE(check.value(QStringLiteral("BAT")).isValid(), false);
}

void TestDialogs::parSetCaptions_data()
{
    QTest::addColumn<QString>("lang");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("box6");
    QTest::addColumn<QString>("box11");
    QTest::newRow("RUS") << QStringLiteral("RUS") << QStringLiteral("Набор параметров")
                         << QStringLiteral("Температура вход.воздуха") << QStringLiteral("Нагрузка ДВС");
    QTest::newRow("ENG") << QStringLiteral("ENG") << QStringLiteral("Parameters Set")
                         << QStringLiteral("Air Temperature Sensor") << QStringLiteral("Engine Power");
    // A lowercase setting does not match "RUS", and this row expects the English texts for it.
    QTest::newRow("rus is English") << QStringLiteral("rus") << QStringLiteral("Parameters Set")
                                    << QStringLiteral("Air Temperature Sensor") << QStringLiteral("Engine Power");
}

void TestDialogs::parSetCaptions()
{
    QFETCH(QString, lang);
    QFETCH(QString, title);
    QFETCH(QString, box6);
    QFETCH(QString, box11);
    TestHost host;
    host.language = langFromSetting(lang);
    host.select({0});
    QString seenTitle, seenBox6, seenBox11Text, seenOk;
    QRect seenBox11;
    QSize seenSize;
    // The lambda captures by reference. It runs inside runParSetDialog, so the locals it fills are
    // still alive.
    onDialog(QStringLiteral("fmParSet"), [&](QWidget *w) {
        seenTitle = w->windowTitle();
        seenBox11 = child<QCheckBox>(w, QStringLiteral("CheckBox11"))->geometry();
        seenBox6 = child<QCheckBox>(w, QStringLiteral("CheckBox6"))->text();
        seenBox11Text = child<QCheckBox>(w, QStringLiteral("CheckBox11"))->text();
        seenOk = child<QPushButton>(w, QStringLiteral("Button1"))->text();
        seenSize = w->size();
        w->close();
    });
    // The result is ignored: close() inside the lambda rejects, and only the captured texts and
    // geometry are checked.
    runParSetDialog(host, nullptr);
    QCOMPARE(seenTitle, title);
    QCOMPARE(seenBox6, box6);
    QCOMPARE(seenBox11Text, box11);
    QCOMPARE(seenOk, QStringLiteral("Ok"));
    // The dialog is expected at this exact size in both languages.
    QCOMPARE(seenSize, QSize(392, 237));
    // Box 11 is drawn below boxes 12 and 13.
    QCOMPARE(seenBox11, QRect(200, 144, 169, 17));
}

// ============================================================= settings

void TestDialogs::settingsFirstOpening()
{
    TestHost host;
    // Fake ports make the item texts known: the three captions listed here, with no typed path.
    host.useFakePorts = true;
    host.fakePorts = QStringList{QStringLiteral("Virtual ECU ML4.1"), QStringLiteral("Virtual ECU M1.5"),
                                 QStringLiteral("/dev/ttyS0")};
    QVERIFY(host.store->allKeys().isEmpty());
    // Building the dialog is enough to write the defaults into an empty store: port 0, DetermType
    // 3 and AxisY true. No IFace key is written.
    TfmSettings dlg(host);
    host.store->sync();
    QSettings check(host.settingsFile, QSettings::IniFormat);
    QCOMPARE(check.value(QStringLiteral("COMPort")).toInt(), 0);
    QCOMPARE(check.value(QStringLiteral("DetermType")).toInt(), 3);
    QVERIFY(check.value(QStringLiteral("AxisY")).toBool());
    QVERIFY(!check.contains(QStringLiteral("IFace")));
    QVERIFY(child<QRadioButton>(&dlg, QStringLiteral("ComRadioGroup1_item0"))->isChecked());
    // Item 2 shows the third fake port, so the items follow the host's port list in order.
    QCOMPARE(child<QRadioButton>(&dlg, QStringLiteral("ComRadioGroup1_item2"))->text(), QStringLiteral("/dev/ttyS0"));
    // Item 2 of the ECU group goes with DetermType 3, which the settingsStoredValues rows also
    // pair with SettingAuto.
    QVERIFY(child<QRadioButton>(&dlg, QStringLiteral("RadioGroup2_item2"))->isChecked());
    QVERIFY(child<QCheckBox>(&dlg, QStringLiteral("CheckBox1"))->isChecked());
    QCOMPARE(host.setting, int(SettingAuto));
}

void TestDialogs::settingsStoredValues_data()
{
    QTest::addColumn<QVariant>("determ");
    QTest::addColumn<QVariant>("comPort");
    QTest::addColumn<QVariant>("axis");
    QTest::addColumn<int>("ecuItem");
    QTest::addColumn<int>("setting");
    QTest::addColumn<int>("portItem");
    QTest::addColumn<bool>("axisChecked");
    QTest::addColumn<int>("storedDeterm");
    // What start-up made of the store: 1..3 -> 0..2, another number ML4.1,
    // an unreadable value Auto.
    QTest::addColumn<int>("startSetting");

    // DetermType 1 selects ECU item 0 (ML4.1), COMPort 1 selects port item 1, and AxisY 0 unchecks
    // the axis box.
    QTest::newRow("ML4.1, second port, no labels") << QVariant(1) << QVariant(1) << QVariant(0)
                                                   << 0 << int(SettingML41) << 1 << false << 1 << int(SettingML41);
    QTest::newRow("M1.5") << QVariant(2) << QVariant(0) << QVariant(1) << 1 << int(SettingM15) << 0 << true << 2
                          << int(SettingAuto);
    QTest::newRow("Auto") << QVariant(3) << QVariant(2) << QVariant(1) << 2 << int(SettingAuto) << 2 << true << 3
                          << int(SettingAuto);
    // Numbers outside their range are garbage: the defaults are written,
    // as start-up does.
    QTest::newRow("type out of range") << QVariant(7) << QVariant(0) << QVariant(1) << 2 << int(SettingAuto) << 0
                                       << true << 3 << int(SettingAuto);
    QTest::newRow("port number out of range") << QVariant(3) << QVariant(2147483647) << QVariant(1) << 2
                                              << int(SettingAuto) << 0 << true << 3 << int(SettingAuto);
    QTest::newRow("negative port number") << QVariant(3) << QVariant(-1) << QVariant(1) << 2 << int(SettingAuto)
                                          << 0 << true << 3 << int(SettingAuto);
    QTest::newRow("unreadable values") << QVariant(QStringLiteral("x")) << QVariant(QStringLiteral("y"))
                                       << QVariant(QStringLiteral("maybe")) << 2 << int(SettingAuto) << 0 << true
                                       << 3 << int(SettingAuto);
    // Port number 9 is past the three fake ports, so no port item is selected (-1). OK then keeps
    // 9 in the store, as checked at the end of the test.
    QTest::newRow("port that is gone") << QVariant(3) << QVariant(9) << QVariant(1) << 2 << int(SettingAuto) << -1
                                       << true << 3 << int(SettingAuto);
}

void TestDialogs::settingsStoredValues()
{
    QFETCH(QVariant, determ);
    QFETCH(QVariant, comPort);
    QFETCH(QVariant, axis);
    QFETCH(int, ecuItem);
    QFETCH(int, setting);
    QFETCH(int, portItem);
    QFETCH(bool, axisChecked);
    QFETCH(int, storedDeterm);
    QFETCH(int, startSetting);

    TestHost host;
    host.useFakePorts = true;
    host.fakePorts = QStringList{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")};
    // host.setting is set to what start-up would have made of the same stored values, before the
    // dialog reads them.
    host.setting = startSetting;
    host.store->setValue(QStringLiteral("DetermType"), determ);
    host.store->setValue(QStringLiteral("COMPort"), comPort);
    host.store->setValue(QStringLiteral("AxisY"), axis);

    TfmSettings dlg(host);
    QCOMPARE(dlg.selectedPort(), portItem);
    QVERIFY(child<QRadioButton>(&dlg, QStringLiteral("RadioGroup2_item%1").arg(ecuItem))->isChecked());
    QCOMPARE(host.setting, setting);
    QCOMPARE(child<QCheckBox>(&dlg, QStringLiteral("CheckBox1"))->isChecked(), axisChecked);
    // The stored DetermType is read back at once. In the garbage rows this shows that the dialog
    // has already repaired it, before OK.
    QCOMPARE(host.store->value(QStringLiteral("DetermType")).toInt(), storedDeterm);

    // OK writes the selection; a port that is gone keeps its stored number.
    click(child<QPushButton>(&dlg, QStringLiteral("Button1")));
    // A selected port stores its position. When no port is selected (-1), the earlier number 9
    // must survive OK.
    QCOMPARE(host.store->value(QStringLiteral("COMPort")).toInt(), portItem >= 0 ? portItem : 9);
    // DetermType is the setting plus one, so the rows expect SettingML41, SettingM15 and
    // SettingAuto to be stored as 1, 2 and 3.
    QCOMPARE(host.store->value(QStringLiteral("DetermType")).toInt(), setting + 1);
}

void TestDialogs::settingsLanguageSwitch_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<int>("item");
    QTest::addColumn<QString>("to");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("newTitle");
    QTest::addColumn<QStringList>("groups");
    QTest::addColumn<QString>("axisCaption");

    // In the interface group item 1 is English and item 0 is Russian. Each row starts on the other
    // language.
    QTest::newRow("to English") << QStringLiteral("RUS") << 1 << QStringLiteral("ENG") << QStringLiteral("Настройки")
                                << QStringLiteral("Settings")
                                << QStringList{QStringLiteral(" COM-port "), QStringLiteral(" Interface "),
                                               QStringLiteral(" ECU type "), QStringLiteral(" Graphics "),
                                               QStringLiteral("Russian"), QStringLiteral("English")}
                                << QStringLiteral(" Show axis Y ");
    QTest::newRow("to Russian") << QStringLiteral("ENG") << 0 << QStringLiteral("RUS") << QStringLiteral("Settings")
                                << QStringLiteral("Настройки")
                                << QStringList{QStringLiteral(" COM-порт "), QStringLiteral(" Интерфейс "),
                                               QStringLiteral(" Тип ЭБУ "), QStringLiteral(" Графики "),
                                               QStringLiteral("Русский"), QStringLiteral("Английский")}
                                << QStringLiteral(" Отображение шкалы Y ");
}

void TestDialogs::settingsLanguageSwitch()
{
    QFETCH(QString, from);
    QFETCH(int, item);
    QFETCH(QString, to);
    QFETCH(QString, title);
    QFETCH(QString, newTitle);
    QFETCH(QStringList, groups);
    QFETCH(QString, axisCaption);

    TestHost host;
    host.language = langFromSetting(from);
    TfmSettings dlg(host);
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    QCOMPARE(dlg.windowTitle(), title);
    // The item for the starting language is checked, which is item 1 - item, the one not about to
    // be clicked.
    QVERIFY(child<QRadioButton>(&dlg, QStringLiteral("RadioGroup1_item%1").arg(1 - item))->isChecked());
    const int before = host.changeIFaceCount;

    // One click switches the language at once: the host is told once and logs "lang:" with the
    // setting name, without OK.
    click(child<QRadioButton>(&dlg, QStringLiteral("RadioGroup1_item%1").arg(item)));
    QCOMPARE(host.language, langFromSetting(to));
    QCOMPARE(host.changeIFaceCount, before + 1);
    QCOMPARE(host.log.last(), QStringLiteral("lang:") + to);
    // Group titles include their leading and trailing spaces, so the comparison is exact.
    const QStringList seen{child<QGroupBox>(&dlg, QStringLiteral("ComRadioGroup1"))->title(),
                           child<QGroupBox>(&dlg, QStringLiteral("RadioGroup1"))->title(),
                           child<QGroupBox>(&dlg, QStringLiteral("RadioGroup2"))->title(),
                           child<QGroupBox>(&dlg, QStringLiteral("GroupBox2"))->title(),
                           child<QRadioButton>(&dlg, QStringLiteral("RadioGroup1_item0"))->text(),
                           child<QRadioButton>(&dlg, QStringLiteral("RadioGroup1_item1"))->text()};
    QCOMPARE(seen, groups);
    QCOMPARE(child<QCheckBox>(&dlg, QStringLiteral("CheckBox1"))->text(), axisCaption);
    // The title follows at once, as everything else in the dialog.
    QCOMPARE(dlg.windowTitle(), newTitle);
    // The store is not touched before OK.
    QVERIFY(!host.store->contains(QStringLiteral("IFace")));
}

void TestDialogs::settingsCloseBox()
{
    TestHost host;
    host.useFakePorts = true;
    host.fakePorts = QStringList{QStringLiteral("A"), QStringLiteral("B")};
    host.store->setValue(QStringLiteral("COMPort"), 0);
    host.store->setValue(QStringLiteral("AxisY"), 1);
    host.store->setValue(QStringLiteral("DetermType"), 3);
    host.store->setValue(QStringLiteral("IFace"), QStringLiteral("RUS"));

    onDialog(QStringLiteral("fmSettings"), [](QWidget *w) {
        // The port, the axis, the language (English) and the ECU type (M1.5) are all changed
        // before the close box.
        click(child<QRadioButton>(w, QStringLiteral("ComRadioGroup1_item1")));
        click(child<QCheckBox>(w, QStringLiteral("CheckBox1")));
        click(child<QRadioButton>(w, QStringLiteral("RadioGroup1_item1")));
        click(child<QRadioButton>(w, QStringLiteral("RadioGroup2_item1")));
        w->close();
    });
    QCOMPARE(runSettingsDialog(host, nullptr), int(QDialog::Rejected));

    // Language and ECU type stay changed in memory (the window stores them
    // when it closes); port and axis are lost.
    QCOMPARE(host.language, Lang::English);
    // The ECU type was set through setEcuTypeSetting while the dialog was open, and the reject
    // does not undo it.
    QCOMPARE(host.setting, int(SettingM15));
    host.store->sync();
    QSettings check(host.settingsFile, QSettings::IniFormat);
    QCOMPARE(check.value(QStringLiteral("COMPort")).toInt(), 0);
    QCOMPARE(check.value(QStringLiteral("AxisY")).toInt(), 1);
    QCOMPARE(check.value(QStringLiteral("IFace")).toString(), QStringLiteral("RUS"));
    QCOMPARE(check.value(QStringLiteral("DetermType")).toInt(), 3);
    // No axis call is made, so showing the axis labels is applied only on OK.
    QVERIFY(host.axisCalls.isEmpty());
}

// The recordings folder shown, the switch and the limits read (garbage
// repaired to the defaults) and stored by OK.
void TestDialogs::settingsRecordings_data()
{
    QTest::addColumn<QVariant>("keep");
    QTest::addColumn<QVariant>("mb");
    QTest::addColumn<QVariant>("sessions");
    QTest::addColumn<bool>("keepShown");
    QTest::addColumn<int>("mbShown");
    QTest::addColumn<int>("sessionsShown");
    // With no keys stored the dialog shows keeping on, 500 MB and 1000 sessions.
    QTest::newRow("first start") << QVariant() << QVariant() << QVariant() << true << 500 << 1000;
    QTest::newRow("stored") << QVariant(0) << QVariant(20) << QVariant(7) << false << 20 << 7;
    // A non-number for the switch and the size, and a negative session count, all fall back to the
    // first-start values.
    QTest::newRow("garbage") << QVariant("maybe") << QVariant("lots") << QVariant(-3) << true << 500 << 1000;
}

void TestDialogs::settingsRecordings()
{
    QFETCH(QVariant, keep);
    QFETCH(QVariant, mb);
    QFETCH(QVariant, sessions);
    QFETCH(bool, keepShown);
    QFETCH(int, mbShown);
    QFETCH(int, sessionsShown);
    TestHost host;
    host.useFakePorts = true;
    host.fakePorts = QStringList{QStringLiteral("A")};
    host.language = Lang::English;
    // Only valid variants are written, so the first-start row really leaves the three keys absent.
    if (keep.isValid())
        host.store->setValue(QStringLiteral("KeepSessions"), keep);
    if (mb.isValid())
        host.store->setValue(QStringLiteral("KeepLimitMB"), mb);
    if (sessions.isValid())
        host.store->setValue(QStringLiteral("KeepLimitSessions"), sessions);
    TfmSettings dlg(host);
    // The folder is shown with the platform's native separators.
    QCOMPARE(child<QLabel>(&dlg, QStringLiteral("lRecFolder"))->text(), QDir::toNativeSeparators(keptSessionsFolder()));
    auto *cb = child<QCheckBox>(&dlg, QStringLiteral("cbKeepSessions"));
    auto *seMB = child<QSpinBox>(&dlg, QStringLiteral("seKeepMB"));
    auto *seN = child<QSpinBox>(&dlg, QStringLiteral("seKeepSessions"));
    QCOMPARE(cb->isChecked(), keepShown);
    QCOMPARE(seMB->value(), mbShown);
    QCOMPARE(seN->value(), sessionsShown);
    // The limit boxes are enabled only while keeping is on.
    QCOMPARE(seMB->isEnabled(), keepShown);
    QCOMPARE(child<QGroupBox>(&dlg, QStringLiteral("gbRecordings"))->title(), QStringLiteral(" Session recordings "));
    // The user switches keeping over and sets the limits.
    click(cb);
    // One click flips the switch, and the session limit box follows the new state.
    QCOMPARE(seN->isEnabled(), !keepShown);
    seMB->setValue(42);
    seN->setValue(9);
    click(child<QPushButton>(&dlg, QStringLiteral("Button1")));
    // The stored switch is the opposite of what was shown, since the test flipped it once: 0 when
    // it was shown on, 1 when it was off.
    QCOMPARE(host.store->value(QStringLiteral("KeepSessions")).toInt(), keepShown ? 0 : 1);
    QCOMPARE(host.store->value(QStringLiteral("KeepLimitMB")).toInt(), 42);
    QCOMPARE(host.store->value(QStringLiteral("KeepLimitSessions")).toInt(), 9);
}

void TestDialogs::settingsOk()
{
    TestHost host;
    host.useFakePorts = true;
    host.fakePorts = QStringList{QStringLiteral("COM1"), QStringLiteral("COM2")};
    onDialog(QStringLiteral("fmSettings"), [](QWidget *w) {
        // Port COM2, English, M1.5 and the axis box unchecked from its default of checked, then
        // OK.
        click(child<QRadioButton>(w, QStringLiteral("ComRadioGroup1_item1")));
        click(child<QRadioButton>(w, QStringLiteral("RadioGroup1_item1")));
        click(child<QRadioButton>(w, QStringLiteral("RadioGroup2_item1")));
        click(child<QCheckBox>(w, QStringLiteral("CheckBox1")));
        click(child<QPushButton>(w, QStringLiteral("Button1")));
    });
    QCOMPARE(runSettingsDialog(host, nullptr), int(QDialog::Accepted));

    // OK applies the axis setting to the host exactly once, with false.
    QCOMPARE(host.axisCalls, QList<bool>{false});
    QSettings check(host.settingsFile, QSettings::IniFormat);
    QCOMPARE(check.value(QStringLiteral("COMPort")).toInt(), 1);
    QCOMPARE(check.value(QStringLiteral("IFace")).toString(), QStringLiteral("ENG"));
    // ECU item 1 (M1.5) is stored as 2, following the setting-plus-one rule.
    QCOMPARE(check.value(QStringLiteral("DetermType")).toInt(), 2);
    QCOMPARE(check.value(QStringLiteral("AxisY")).toBool(), false);
    // The chosen port's path goes with its position.
    QCOMPARE(check.value(QStringLiteral("PortPath")).toString(), QStringLiteral("COM2"));
}

void TestDialogs::settingsTypedDevicePath()
{
    // The real port list: the virtual ECUs, what this machine has, and the
    // typed path last, at the position "COMPort" then holds.
    TestHost host;
    // The path is only a name inside the temporary folder. No device file is created for it.
    const QString path = host.dir.filePath(QStringLiteral("ttyFAKE0"));
    {
        // The dialog lives in an inner block, so it is destroyed before the store is read and
        // before the second dialog is built.
        TfmSettings dlg(host);
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        auto *edit = child<QLineEdit>(&dlg, QStringLiteral("edPortPath"));
        edit->setFocus();
        // Typing a path selects the last item, the typed-path row that comes after every listed
        // port.
        QTest::keyClicks(edit, path);
        QCOMPARE(dlg.selectedPort(), dlg.portCount() - 1);
        click(child<QPushButton>(&dlg, QStringLiteral("Button1")));
    }
    // The port list is rebuilt the way the window would build it from the stored path, so the
    // stored position can be checked against a real entry.
    const QList<PortEntry> ports = buildPortList(host.store->value(QStringLiteral("PortPath")).toString());
    const int stored = host.store->value(QStringLiteral("COMPort")).toInt();
    // Positions 0 and 1 belong to the two virtual ECUs, so a typed device must be stored at 2 or
    // later, and it is the last entry.
    QVERIFY(stored >= 2 && stored < ports.size());
    QCOMPARE(ports.at(stored).device, path);
    QCOMPARE(stored, int(ports.size()) - 1);

    // The next opening shows the path selected; clearing it falls back to
    // the first port.
    TfmSettings again(host);
    again.show();
    QVERIFY(QTest::qWaitForWindowExposed(&again));
    auto *edit = child<QLineEdit>(&again, QStringLiteral("edPortPath"));
    QCOMPARE(edit->text(), path);
    QCOMPARE(again.selectedPort(), stored);
    edit->setFocus();
    edit->selectAll();
    // Clearing the path falls back to item 0 and greys out the typed-path row at the old position.
    QTest::keyClick(edit, Qt::Key_Delete);
    QCOMPARE(again.selectedPort(), 0);
    QVERIFY(!child<QRadioButton>(&again, QStringLiteral("ComRadioGroup1_item%1").arg(stored))->isEnabled());
}

void TestDialogs::settingsFindsThePortByPath_data()
{
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<int>("chosen");
    QTest::addColumn<QStringList>("after");
    QTest::addColumn<int>("shown");       // position selected at the next opening, -1 none
    QTest::addColumn<QString>("typed");   // what the path box then shows
    // USB1 is chosen at position 1. Once USB0 appears before it, the next opening finds it by its
    // path at position 2, not by its old position.
    QTest::newRow("adapter plugged in before it") << QStringList{"/dev/ttyS0", "/dev/ttyUSB1"} << 1
                                                  << QStringList{"/dev/ttyS0", "/dev/ttyUSB0", "/dev/ttyUSB1"} << 2
                                                  << "";
    QTest::newRow("same list") << QStringList{"/dev/ttyS0", "/dev/ttyUSB1"} << 0
                               << QStringList{"/dev/ttyS0", "/dev/ttyUSB1"} << 0 << "";
    // Unplugged: the path is kept and shown as typed, not another device.
    QTest::newRow("adapter unplugged") << QStringList{"/dev/ttyS0", "/dev/ttyUSB1"} << 1
                                       << QStringList{"/dev/ttyS0"} << 1 << "/dev/ttyUSB1";
}

void TestDialogs::settingsFindsThePortByPath()
{
    QFETCH(QStringList, before);
    QFETCH(int, chosen);
    QFETCH(QStringList, after);
    QFETCH(int, shown);
    QFETCH(QString, typed);
    TestHost host;
    host.useFakePorts = true;
    host.fakePorts = before;
    {
        TfmSettings dlg(host);
        click(child<QRadioButton>(&dlg, QStringLiteral("ComRadioGroup1_item%1").arg(chosen)));
        click(child<QPushButton>(&dlg, QStringLiteral("Button1")));
    }
    // The position is written as before, the device's path beside it.
    QCOMPARE(host.store->value(QStringLiteral("COMPort")).toInt(), chosen);
    // PortPath stores the chosen device's caption from the host list, next to its position.
    QCOMPARE(host.store->value(QStringLiteral("PortPath")).toString(), before.at(chosen));
    host.fakePorts = after;
    TfmSettings again(host);
    QCOMPARE(again.selectedPort(), shown);
    QCOMPARE(child<QLineEdit>(&again, QStringLiteral("edPortPath"))->text(), typed);
    // OK without a change keeps the same device.
    click(child<QPushButton>(&again, QStringLiteral("Button1")));
    // OK with no change keeps the same device in all three rows, even when its position moved or
    // it is unplugged.
    QCOMPARE(host.store->value(QStringLiteral("PortPath")).toString(), before.at(chosen));
}

// A virtual ECU is stored by its name, the same in every language, and
// shown by its caption in the interface language; a caption stored before,
// in any language, still finds it.
void TestDialogs::settingsVirtualPortByName_data()
{
    QTest::addColumn<QString>("stored");   // "PortPath" in the settings file
    QTest::addColumn<int>("langNo");
    QTest::addColumn<int>("item");         // the list item it selects
    QTest::addColumn<QString>("name");     // stored by OK
    // The stored names, which do not depend on language, for virtual ECU 0 and virtual ECU 1.
    const QString ml41 = QStringLiteral("virtual:ml41"), m15 = QStringLiteral("virtual:m15");
    QTest::newRow("name, English") << ml41 << int(Lang::English) << 0 << ml41;
    QTest::newRow("name, Russian") << m15 << int(Lang::Russian) << 1 << m15;
    QTest::newRow("name, German") << ml41 << int(Lang::German) << 0 << ml41;
    QTest::newRow("English caption, shown in Russian")
        << QStringLiteral("Virtual ECU ML4.1") << int(Lang::Russian) << 0 << ml41;
    QTest::newRow("English caption, shown in German")
        << QStringLiteral("Virtual ECU M1.5") << int(Lang::German) << 1 << m15;
    // A caption saved while the interface was Russian must still resolve to the M1.5 name when the
    // interface is English.
    QTest::newRow("Russian caption, shown in English")
        << portcatalogue::virtualCaption(1, Lang::Russian) << int(Lang::English) << 1 << m15;
    QTest::newRow("German caption, shown in Russian")
        << portcatalogue::virtualCaption(0, Lang::German) << int(Lang::Russian) << 0 << ml41;
}

void TestDialogs::settingsVirtualPortByName()
{
    QFETCH(QString, stored);
    QFETCH(int, langNo);
    // The column holds an int, so the language is cast back here.
    const Lang lang = Lang(langNo);
    QFETCH(int, item);
    QFETCH(QString, name);
    // The captions differ between the languages, else the rows test nothing.
    QVERIFY(portcatalogue::virtualCaption(0, Lang::Russian) != portcatalogue::virtualCaption(0, Lang::English));
    QVERIFY(portcatalogue::virtualCaption(0, Lang::German) != portcatalogue::virtualCaption(0, Lang::English));
    TestHost host;
    host.language = lang;
    host.store->setValue(QStringLiteral("PortPath"), stored);
    host.store->sync();
    // What the window connects to from this file.
    const PortChoice choice = portcatalogue::resolveStored(0, stored, QStringLiteral("%1"));
    QVERIFY(choice.isVirtual);
    QCOMPARE(choice.name, name);
    {
        TfmSettings dlg(host);
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        QCOMPARE(dlg.selectedPort(), item);
        // The path box stays empty for a virtual ECU, which is picked from the list and not typed.
        QCOMPARE(child<QLineEdit>(&dlg, QStringLiteral("edPortPath"))->text(), QString());
        // The first two items are the virtual ECUs, with captions in the host's current language.
        for (int ecu = 0; ecu < 2; ++ecu)
            QCOMPARE(child<QRadioButton>(&dlg, QStringLiteral("ComRadioGroup1_item%1").arg(ecu))->text(),
                     portcatalogue::virtualCaption(ecu, lang));
        click(child<QPushButton>(&dlg, QStringLiteral("Button1")));
    }
    QSettings file(host.settingsFile, QSettings::IniFormat);
    // OK writes the name and not the caption, even when the row stored a caption.
    QCOMPARE(file.value(QStringLiteral("PortPath")).toString(), name);
    QCOMPARE(file.value(QStringLiteral("COMPort")).toInt(), item);

    // Chosen in one language, found in each of the others.
    for (const Lang other : {Lang::English, Lang::Russian, Lang::German}) {
        host.language = other;
        TfmSettings again(host);
        QCOMPARE(again.selectedPort(), item);
        QCOMPARE(child<QRadioButton>(&again, QStringLiteral("ComRadioGroup1_item%1").arg(item))->text(),
                 portcatalogue::virtualCaption(item, other));
    }
    // Switched while the dialog is open, the captions follow; the stored
    // name does not.
    host.language = Lang::English;
    TfmSettings dlg(host);
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    // Item 0 of the interface group is Russian. The click switches the host and re-captions the
    // port items at once.
    click(child<QRadioButton>(&dlg, QStringLiteral("RadioGroup1_item0")));
    QCOMPARE(host.language, Lang::Russian);
    QCOMPARE(child<QRadioButton>(&dlg, QStringLiteral("ComRadioGroup1_item%1").arg(item))->text(),
             portcatalogue::virtualCaption(item, Lang::Russian));
    click(child<QPushButton>(&dlg, QStringLiteral("Button1")));
    host.store->sync();
    // After the switch, OK still stores the name and not the Russian caption.
    QCOMPARE(QSettings(host.settingsFile, QSettings::IniFormat).value(QStringLiteral("PortPath")).toString(), name);
}

// A long device path: the typed row takes the dialog's width and shows the
// whole path, in the row (the dialog opens wide enough, within the screen)
// and in its tooltip; the dialog can be made larger, and the row grows.
void TestDialogs::settingsLongPath()
{
    TestHost host;
    host.language = Lang::German;
    const QString path =
        QStringLiteral("/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0");
    // The length check keeps the path long enough to test the row's width.
    QCOMPARE(path.size(), 62);
    host.store->setValue(QStringLiteral("PortPath"), path);
    TfmSettings dlg(host);
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    auto *edit = child<QLineEdit>(&dlg, QStringLiteral("edPortPath"));
    QCOMPARE(edit->text(), path);
    QVERIFY(edit->toolTip().contains(path));
    const QRect avail = dlg.screen()->availableGeometry();
    // The dialog must fit the available area of its screen, whatever the path.
    QVERIFY2(dlg.width() <= avail.width() && dlg.height() <= avail.height(),
             qPrintable(QStringLiteral("%1 x %2").arg(dlg.width()).arg(dlg.height())));
    const int need = edit->fontMetrics().horizontalAdvance(path);
    // The whole path is required to fit only where the screen is at least 800 px wide.
    if (avail.width() >= 800)
        QVERIFY2(edit->width() >= need,
                 qPrintable(QStringLiteral("path %1 px, row %2 px").arg(need).arg(edit->width())));
    // The row spans the dialog, less its frames and the radio mark.
    QVERIFY2(edit->width() >= dlg.width() * 2 / 3,
             qPrintable(QStringLiteral("row %1 px of %2").arg(edit->width()).arg(dlg.width())));
    // When the environment variable names a folder, a picture of the dialog is saved there.
    // Otherwise the test does nothing extra.
    if (const QString shots = qEnvironmentVariable("KALVERIN_SCREENSHOT_DIR"); !shots.isEmpty())
        dlg.grab().save(QDir(shots).filePath(QStringLiteral("dialog-settings-long-path.png")));
    // Resizable, and the row grows with it.
    QVERIFY(dlg.minimumSize() != dlg.maximumSize());
    const int before = edit->width();
    dlg.resize(dlg.width() + 150, dlg.height() + 60);
    // QTRY_COMPARE waits for the layout pass, and the row must take all 150 extra pixels.
    QTRY_COMPARE(edit->width(), before + 150);
    // A path typed later shows in the tooltip as well.
    edit->setText(QStringLiteral("/dev/ttyUSB7"));
    // The tooltip follows text set later, so it is updated on change and not only when the dialog
    // opens.
    QVERIFY(edit->toolTip().startsWith(QStringLiteral("/dev/ttyUSB7")));
}

// ================================================ file dialogs

void TestDialogs::fileDialogSize_data()
{
    QTest::addColumn<QSize>("screen");
    QTest::addColumn<QSize>("size");
    // Each row pairs an available screen size with the size the function must return. The last two
    // rows are limited to the screen itself.
    QTest::newRow("1024 x 768") << QSize(1024, 768) << QSize(900, 576);
    QTest::newRow("1360 x 768") << QSize(1360, 728) << QSize(1020, 560);
    QTest::newRow("1920 x 1080") << QSize(1920, 1040) << QSize(1440, 780);
    // Never more than the screen.
    QTest::newRow("800 x 600") << QSize(800, 600) << QSize(800, 560);
    QTest::newRow("640 x 480") << QSize(640, 480) << QSize(640, 480);
}

void TestDialogs::fileDialogSize()
{
    QFETCH(QSize, screen);
    QFETCH(QSize, size);
    // A pure function of the screen size, so no dialog is opened.
    QCOMPARE(kalverin::fileDialogSize(screen), size);
}

// Qt's own dialog opens at its size with the columns fitted: a recording's
// name and its date show whole, in every language's heading.
void TestDialogs::fileDialogShowsNameAndDate_data()
{
    QTest::addColumn<bool>("save");
    QTest::addColumn<QString>("locale");
    QTest::newRow("open, English") << false << QStringLiteral("en_GB");
    QTest::newRow("open, German") << false << QStringLiteral("de_DE");
    QTest::newRow("save, Russian") << true << QStringLiteral("ru_RU");
}

void TestDialogs::fileDialogShowsNameAndDate()
{
    QFETCH(bool, save);
    QFETCH(QString, locale);
    // The default locale is saved so that it can be restored after the dialog has run.
    const QLocale was;
    QLocale::setDefault(QLocale(locale));
    QTemporaryDir dir;
    const QString name = QStringLiteral("kalverin-20261215-010203-virtual-ml41.csv");
    {
        QFile f(dir.filePath(name));
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The file has content, so its size column shows a number as well as the name and date.
        f.write(QByteArray(14500, 'x'));
    }
    QSize seen;
    QStringList cut;
    bool found = false;
    onDialog(QStringLiteral("testFileDialog"), [&](QWidget *w) {
        seen = w->size();
        // The tree view is looked up inside the dialog by this object name. If it is missing,
        // found stays false and the test fails below.
        auto *view = w->findChild<QTreeView *>(QStringLiteral("treeView"));
        // The dialog's model fills the folder in the background, so the test waits up to five
        // seconds for the first row.
        if (view && QTest::qWaitFor([&] {
                return view->model()->rowCount(view->rootIndex()) > 0;
            }, 5000)) {
            // Pending events are handled before measuring, so the view has applied its column
            // sizes.
            QApplication::processEvents();
            const QModelIndex row = view->model()->index(0, 0, view->rootIndex());
            found = true;
            for (int c = 0; c < view->header()->count(); ++c) {
                if (view->header()->isSectionHidden(c))
                    continue;
                const QString text = row.siblingAtColumn(c).data().toString();
                const QString head = view->model()->headerData(c, Qt::Horizontal).toString();
                // Room for the text, its icon in the first column, and the
                // margins a view keeps (3 px each side).
                const int need = std::max(view->fontMetrics().horizontalAdvance(text) + (c == 0 ? 24 : 6),
                                          view->header()->fontMetrics().horizontalAdvance(head) + 6);
                // A column narrower than its text or heading is recorded with both widths. All
                // columns are reported together at the end, not only the first.
                if (view->header()->sectionSize(c) < need)
                    cut << QStringLiteral("%1 \"%2\" %3 < %4").arg(head, text).arg(view->header()->sectionSize(c)).arg(need);
            }
        }
        // Rejecting makes runFileDialog return an empty string, which is compared below.
        static_cast<QDialog *>(w)->reject();
    });
    FileDialogRequest request;
    request.title = QStringLiteral("test");
    // Saving starts on a file name in the folder, and opening starts on the folder itself.
    request.start = save ? dir.filePath(QStringLiteral("new.csv")) : dir.path();
    request.objectName = QStringLiteral("testFileDialog");
    request.save = save;
    request.qtOwn = true;
    QCOMPARE(runFileDialog(nullptr, request), QString());
    // The locale is restored before the checks, because a failing QCOMPARE returns at once and
    // would leave it set for later tests.
    QLocale::setDefault(was);
    const QSize avail = QGuiApplication::primaryScreen()->availableGeometry().size();
    // The dialog must open at the size fileDialogSize gives for the primary screen's available
    // area.
    QCOMPARE(seen, kalverin::fileDialogSize(avail));
    QVERIFY(found);
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QStringLiteral("; "))));
}

void TestDialogs::reportFileName_data()
{
    QTest::addColumn<int>("langNo");
    QTest::newRow("English") << int(Lang::English);
    QTest::newRow("Russian") << int(Lang::Russian);
    QTest::newRow("German") << int(Lang::German);
}

void TestDialogs::reportFileName()
{
    QFETCH(int, langNo);
    const Lang lang = Lang(langNo);
    const QString name = defaultReportFileName(lang);
    QVERIFY(name.endsWith(QLatin1String(".pdf")));
    // English keeps its name; the others are their language's word.
    if (lang == Lang::English)
        QCOMPARE(name, QStringLiteral("Report.pdf"));
    else
        QVERIFY2(name != QStringLiteral("Report.pdf") && name.size() > 4, qPrintable(name));
}

// ================================================ additional parameters

void TestDialogs::adParamsShowAddsQueries_data()
{
    QTest::addColumn<int>("ecu");
    QTest::addColumn<Codes>("before");
    QTest::addColumn<Codes>("shown");

    // Showing on a live ML4.1 adds 25, 26, 27, 28 and 19 after the queries already listed.
    QTest::newRow("ML4.1 live") << int(EcuML41) << Codes{qcode::Ack, qcode::Mem003A}
                                << Codes{qcode::Ack, qcode::Mem003A, 25, 26, 27, 28, 19};
    // When the prior list has qMem0020 in place of qMem003A, the row expects 19 right after the
    // acknowledge and then 25 to 28.
    QTest::newRow("ML4.1 with the throttle switch live") << int(EcuML41) << Codes{qcode::Ack, qcode::Mem0020}
                                                         << Codes{qcode::Ack, 19, 25, 26, 27, 28};
    QTest::newRow("M1.5 live") << int(EcuM15) << Codes{qcode::M15Frame1C} << Codes{23, 22, 24};
    // Here the prior list already has frame 12, and the row expects only 22 and 24 after showing.
    QTest::newRow("M1.5 frame already listed") << int(EcuM15) << Codes{qcode::M15Frame12} << Codes{22, 24};
    // With no ECU the list is left as it was, and the check below expects no hand-over.
    QTest::newRow("no ECU") << int(EcuNone) << Codes{qcode::Ack} << Codes{qcode::Ack};
}

void TestDialogs::adParamsShowAddsQueries()
{
    QFETCH(int, ecu);
    QFETCH(Codes, before);
    QFETCH(Codes, shown);

    // Maps a code back to its template. Only these five are used by the rows, and any other code
    // gives nullptr.
    auto templateOf = [](int code) -> const TQueryRec * {
        for (const TQueryRec *q : {&qAck, &qMem003A, &qMem0020, &qM15Frame12, &qM15Frame1C})
            if (q->code == code)
                return q;
        return nullptr;
    };
    TestHost host;
    host.detected = ecu;
    QList<const TQueryRec *> prime;
    for (int c : before)
        prime << templateOf(c);
    host.prime(prime);

    TfmAdParams dlg(host);
    // Two show and hide rounds on one instance: the second show must give the same list, with no
    // query added twice.
    for (int round = 0; round < 2; ++round) {
        const int handOvers = host.handOvers;
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        QCOMPARE(host.listCodes(), shown);
        // Each show hands the list over once, except with no ECU, where nothing is handed over.
        QCOMPARE(host.handOvers, handOvers + (ecu == EcuNone ? 0 : 1));
        // What the dialogue worker sends next is the list as shown.
        QCOMPARE(host.takeBatch(), shown);
        dlg.hide(); // hidden without closing: the next show must not double
    }
}

void TestDialogs::adParamsCloseRules_data()
{
    QTest::addColumn<int>("ecu");
    QTest::addColumn<Codes>("selected");
    QTest::addColumn<bool>("live");
    QTest::addColumn<bool>("escape");
    QTest::addColumn<Codes>("afterClose");

    QTest::newRow("ML4.1 throttle switch chosen, live") << int(EcuML41) << Codes{9} << true << false
                                                        << Codes{qcode::Ack, qcode::Mem0020};
    // When the display is stopped the starting list is empty. Closing then leaves only qMem0020,
    // without the acknowledge.
    QTest::newRow("ML4.1 throttle switch chosen, stopped") << int(EcuML41) << Codes{9} << false << false
                                                           << Codes{qcode::Mem0020};
    QTest::newRow("ML4.1 without the switch") << int(EcuML41) << Codes{0} << true << false
                                              << Codes{qcode::Ack, qcode::Mem003A};
    QTest::newRow("ML4.1 closed with Escape") << int(EcuML41) << Codes{0} << true << true
                                              << Codes{qcode::Ack, qcode::Mem003A};
    // Codes 2 and 12 belong to frame 1C in this test, so closing leaves that frame alone.
    QTest::newRow("M1.5 only 2 and 12") << int(EcuM15) << Codes{2, 12} << true << false << Codes{qcode::M15Frame1C};
    QTest::newRow("M1.5 with 11") << int(EcuM15) << Codes{11, 12} << true << false
                                  << Codes{qcode::M15Frame12, qcode::M15Frame1C};
    QTest::newRow("M1.5 with 0, stopped") << int(EcuM15) << Codes{0} << false << false << Codes{qcode::M15Frame12};
    // With no ECU, closing leaves the acknowledge that was primed.
    QTest::newRow("no ECU") << int(EcuNone) << Codes{0} << false << false << Codes{qcode::Ack};
}

void TestDialogs::adParamsCloseRules()
{
    QFETCH(int, ecu);
    QFETCH(Codes, selected);
    QFETCH(bool, live);
    QFETCH(bool, escape);
    QFETCH(Codes, afterClose);

    TestHost host;
    host.detected = ecu;
    host.select(selected);
    // The list the live display (or Stop) left.
    if (ecu == EcuML41) {
        QList<const TQueryRec *> q;
        // This rebuilds what a live ML4.1 display would have listed: the acknowledge, qMem003A for
        // code 0 and qMem0020 for code 9. When stopped, the list is empty.
        if (live) {
            q << &qAck;
            if (selected.contains(0))
                q << &qMem003A;
            if (selected.contains(9))
                q << &qMem0020;
        }
        host.prime(q);
    } else if (ecu == EcuM15) {
        QList<const TQueryRec *> q;
        if (live) {
            bool frame12 = false, frame1C = false;
            // Codes 2 and 12 are placed in frame 1C and every other code in frame 12. Each frame
            // is listed at most once.
            for (int c : selected)
                (c == 2 || c == 12 ? frame1C : frame12) = true;
            if (frame12)
                q << &qM15Frame12;
            if (frame1C)
                q << &qM15Frame1C;
        }
        host.prime(q);
    } else {
        host.prime({&qAck});
    }

    TfmAdParams dlg(host);
    // The spy counts showingChanged through the whole run: one true on show and one false on
    // close.
    QSignalSpy showing(&dlg, &TfmAdParams::showingChanged);
    onDialog(QStringLiteral("fmAdParams"), [escape](QWidget *w) {
        if (escape)
            QTest::keyClick(w, Qt::Key_Escape);
        else
            click(child<QPushButton>(w, QStringLiteral("Button1")));
    });
    // The run uses the instance built above, so the spy and the later checks see that same object.
    runAdParamsDialog(dlg);
    // Both OK and Escape only hide the dialog. The instance remains and isShowing turns false.
    QVERIFY(!dlg.isVisible());
    QCOMPARE(host.listCodes(), afterClose);
    // The worker's next batch is the list after closing.
    QCOMPARE(host.takeBatch(), afterClose);
    QCOMPARE(showing.count(), 2);
    QCOMPARE(showing.at(0).at(0).toBool(), true);
    QCOMPARE(showing.at(1).at(0).toBool(), false);
    QVERIFY(!dlg.isShowing());
}

void TestDialogs::adParamsGreyedRows_data()
{
    QTest::addColumn<Codes>("ecuSequence");
    QTest::addColumn<bool>("adsEnabled");
    QTest::addColumn<bool>("ignCodEnabled");
    // The rows expect the ADS row to be enabled only on ML4.1 and the ignition coding row only on
    // M1.5.
    QTest::newRow("ML4.1") << Codes{EcuML41} << true << false;
    QTest::newRow("M1.5") << Codes{EcuM15} << false << true;
    // A run with no ECU after an M1.5 run keeps the M1.5 greying.
    QTest::newRow("M1.5 then no ECU keeps M1.5 rows") << Codes{EcuM15, EcuNone} << false << true;
    QTest::newRow("ML4.1 then M1.5") << Codes{EcuML41, EcuM15} << false << true;
}

void TestDialogs::adParamsGreyedRows()
{
    QFETCH(Codes, ecuSequence);
    QFETCH(bool, adsEnabled);
    QFETCH(bool, ignCodEnabled);
    TestHost host;
    TfmAdParams dlg(host);
    // The same instance is run once per ECU in the sequence, with detection switched before each
    // run.
    for (int ecu : ecuSequence) {
        host.detected = ecu;
        onDialog(QStringLiteral("fmAdParams"),
                 [](QWidget *w) { click(child<QPushButton>(w, QStringLiteral("Button1"))); });
        runAdParamsDialog(dlg);
    }
    QCOMPARE(child<QLabel>(&dlg, QStringLiteral("Label4"))->isEnabled(), adsEnabled);
    QCOMPARE(child<QLineEdit>(&dlg, QStringLiteral("edAds"))->isEnabled(), adsEnabled);
    QCOMPARE(child<QLabel>(&dlg, QStringLiteral("Label10"))->isEnabled(), ignCodEnabled);
    QCOMPARE(child<QLineEdit>(&dlg, QStringLiteral("edIgnCod"))->isEnabled(), ignCodEnabled);
    // The other rows are never greyed.
    for (const char *name : {"edLZond", "edLZondReg", "edEngPwr", "edTrans", "edACDrive", "edACSwitch", "edFuelPump"})
        QVERIFY2(child<QLineEdit>(&dlg, QLatin1String(name))->isEnabled(), name);
}

void TestDialogs::adParamsTexts_data()
{
    QTest::addColumn<QString>("lang");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("label6");
    QTest::addColumn<QString>("label10");
    QTest::addColumn<QString>("present");
    QTest::addColumn<QString>("closed");
    QTest::newRow("RUS") << QStringLiteral("RUS") << QStringLiteral("Дополнительные параметры")
                         << QStringLiteral("Лямбда-зонд") << QStringLiteral("Кодировка зажигания")
                         << QStringLiteral("есть") << QStringLiteral("замкнуто");
    QTest::newRow("ENG") << QStringLiteral("ENG") << QStringLiteral("Additional params")
                         << QStringLiteral("Oxygen sensor") << QStringLiteral("RON coding")
                         << QStringLiteral("present") << QStringLiteral("Close");
}

void TestDialogs::adParamsTexts()
{
    QFETCH(QString, lang);
    QFETCH(QString, title);
    QFETCH(QString, label6);
    QFETCH(QString, label10);
    QFETCH(QString, present);
    QFETCH(QString, closed);

    TestHost host;
    host.language = langFromSetting(lang);
    host.detected = EcuM15;
    TfmAdParams dlg(host);
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    QCOMPARE(dlg.windowTitle(), title);
    QCOMPARE(child<QLabel>(&dlg, QStringLiteral("Label6"))->text(), label6);
    QCOMPARE(child<QLabel>(&dlg, QStringLiteral("Label10"))->text(), label10);
    // The coding field sits in the ninth row: 12 + 24 * 8 = 204 px from the top, 121 x 21 px in
    // size.
    QCOMPARE(child<QLineEdit>(&dlg, QStringLiteral("edIgnCod"))->geometry(), QRect(160, 12 + 24 * 8, 121, 21));

    // An M1.5 0xF4 block as the interpreter decodes it: oxygen sensor
    // present (B[11] bit 5), loop closed (bit 7), automatic (bit 2); A/C
    // compressor on (B[12] bit 3), coding 5.
    Block b{};
    b[0] = 0x1A;
    b[2] = 0xF4;
    b[11] = 0x20 | 0x80 | 0x04;
    b[12] = 0x08 | 0x05;
    QString lzond;
    // The texts come from the StateWords of the row's language, so the expected on, off and
    // automatic words are read from there.
    const StateWords &w = StateWords::forLang(langFromSetting(lang));
    // The texts are decoded from the block and applied to the dialog by name. lzond receives an
    // extra output of the decode.
    dlg.applySwitchTexts(switchTextsM15Frame12(b, w, lzond));
    QCOMPARE(child<QLineEdit>(&dlg, QStringLiteral("edLZond"))->text(), present);
    QCOMPARE(child<QLineEdit>(&dlg, QStringLiteral("edLZondReg"))->text(), closed);
    QCOMPARE(child<QLineEdit>(&dlg, QStringLiteral("edTrans"))->text(), w.autoTx);
    QCOMPARE(child<QLineEdit>(&dlg, QStringLiteral("edACDrive"))->text(), w.on);
    // No A/C switch bit is set in the block, so the field shows the off word.
    QCOMPARE(child<QLineEdit>(&dlg, QStringLiteral("edACSwitch"))->text(), w.off);
    QCOMPARE(child<QLineEdit>(&dlg, QStringLiteral("edIgnCod"))->text(), QStringLiteral("2.20 K"));

    // An ML4.1 tank vent answer (qMem01B0, bit 5 set: closed).
    Block v{};
    // Only the bytes listed are set, and the rest stay zero from the Block{} initialiser.
    v[0] = 0x04;
    v[2] = 0xFE;
    v[3] = 0x20;
    // The ML4.1 decode gives the closed word for the ADS field when bit 5 of v[3] is set.
    dlg.applySwitchTexts(switchTextsML41(qcode::Mem01B0, v, w, lzond));
    QCOMPARE(child<QLineEdit>(&dlg, QStringLiteral("edAds"))->text(), closed);

    // Unknown names change nothing; texts survive closing (the instance is
    // only hidden).
    dlg.setSwitchText(QStringLiteral("edNothing"), QStringLiteral("x"));
    // OK only hides the dialog. The texts applied above are still there afterwards, and the fields
    // stay read-only.
    click(child<QPushButton>(&dlg, QStringLiteral("Button1")));
    QVERIFY(!dlg.isVisible());
    QCOMPARE(child<QLineEdit>(&dlg, QStringLiteral("edLZond"))->text(), present);
    QVERIFY(child<QLineEdit>(&dlg, QStringLiteral("edLZond"))->isReadOnly());
}

// ============================================================ actuators

void TestDialogs::devicesActivation_data()
{
    QTest::addColumn<QString>("lang");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QStringList>("items");
    QTest::addColumn<QStringList>("buttons");
    QTest::addColumn<QString>("note");
    QTest::newRow("RUS") << QStringLiteral("RUS") << QStringLiteral("Исполнительные устройства")
                         << QStringList{QStringLiteral("Форсунка"), QStringLiteral("Адсорбер"), QStringLiteral("РХХ")}
                         << QStringList{QStringLiteral("Вкл."), QStringLiteral("Выкл."), QStringLiteral("Выход")}
                         << QStringLiteral("Включать только при заглушенном двигателе и включённом зажигании.");
    QTest::newRow("ENG") << QStringLiteral("ENG") << QStringLiteral("Executable devices")
                         << QStringList{QStringLiteral("Injector"), QStringLiteral("Adsorber"), QStringLiteral("IAC")}
                         << QStringList{QStringLiteral("On"), QStringLiteral("Off"), QStringLiteral("Exit")}
                         << QStringLiteral("Switch on only with the engine stopped and the ignition on.");
}

void TestDialogs::devicesActivation()
{
    QFETCH(QString, lang);
    QFETCH(QString, title);
    QFETCH(QStringList, items);
    QFETCH(QStringList, buttons);
    QFETCH(QString, note);

    // Opened first in the other language with item 2 chosen; the next
    // opening follows the new language and selects item 0 again.
    TestHost host;
    host.detected = EcuM15;
    // The dialog is opened first in the other language, so the second opening must re-read its
    // texts.
    host.language = lang == QLatin1String("RUS") ? Lang::English : Lang::Russian;
    TfmDevicesActivate dlg(host);
    onDialog(QStringLiteral("fmDevicesActivate"), [](QWidget *w) {
        // Item 2 is chosen and confirmed in the first run, and the second run must select item 0
        // again.
        click(child<QRadioButton>(w, QStringLiteral("RadioGroup1_item2")));
        click(child<QPushButton>(w, QStringLiteral("btOk")));
    });
    runDevicesDialog(dlg);

    host.language = langFromSetting(lang);
    QStringList seenItems, seenButtons;
    QString seenTitle, seenNote;
    // The start values cannot be real results, so a lambda that never ran shows up in the
    // comparisons.
    int seenSelected = -2, seenCount = -1;
    onDialog(QStringLiteral("fmDevicesActivate"), [&](QWidget *w) {
        for (int i = 0; i < 3; ++i)
            seenItems << child<QRadioButton>(w, QStringLiteral("RadioGroup1_item%1").arg(i))->text();
        for (const char *b : {"btOn", "btOff", "btOk"})
            seenButtons << child<QPushButton>(w, QLatin1String(b))->text();
        seenTitle = w->windowTitle();
        // The dialog itself says when switching on is meant to be done,
        // wholly inside it.
        auto *warning = child<QLabel>(w, QStringLiteral("lWarning"));
        // The note counts only if the label is visible and lies wholly within the dialog.
        // Otherwise an empty string is compared.
        seenNote = warning->isVisible() && w->rect().contains(warning->geometry()) ? warning->text() : QString();
        // The dialog's selected item and item count are read while it is open, inside the modal
        // loop.
        seenSelected = dlg.selectedItem();
        seenCount = dlg.itemCount();
        click(child<QPushButton>(w, QStringLiteral("btOk")));
    });
    runDevicesDialog(dlg);
    QCOMPARE(seenItems, items);
    QCOMPARE(seenButtons, buttons);
    QCOMPARE(seenTitle, title);
    QCOMPARE(seenNote, note);
    QCOMPARE(seenSelected, 0);
    // Three items on both ECU types: no item drives an unknown actuator.
    QCOMPARE(seenCount, 3);
}

void TestDialogs::devicesOn_data()
{
    QTest::addColumn<bool>("playing");
    QTest::addColumn<int>("ecu");
    QTest::addColumn<int>("item");
    QTest::addColumn<Codes>("list");

    // On ML4.1, items 0, 1 and 2 put codes 29, 30 and 31 before the acknowledge (0). On M1.5 the
    // rows use 32, 33 and 34.
    QTest::newRow("playing ML4.1 injector") << true << int(EcuML41) << 0 << Codes{29, 0};
    QTest::newRow("ML4.1 adsorber") << false << int(EcuML41) << 1 << Codes{30, 0};
    QTest::newRow("ML4.1 IAC") << false << int(EcuML41) << 2 << Codes{31, 0};
    QTest::newRow("playing M1.5 injector") << true << int(EcuM15) << 0 << Codes{32, 0};
    QTest::newRow("M1.5 adsorber") << false << int(EcuM15) << 1 << Codes{33, 0};
    QTest::newRow("M1.5 IAC") << false << int(EcuM15) << 2 << Codes{34, 0};
    // With no ECU, On leaves only the acknowledge in the list.
    QTest::newRow("no ECU") << false << int(EcuNone) << 1 << Codes{0};
}

void TestDialogs::devicesOn()
{
    QFETCH(bool, playing);
    QFETCH(int, ecu);
    QFETCH(int, item);
    QFETCH(Codes, list);

    TestHost host;
    host.detected = ecu;
    host.playing = playing;
    // Codes 0 and 2 are selected. When playing, the primed list stands for a running display.
    host.select({0, 2});
    if (playing)
        host.prime(ecu == EcuML41 ? QList<const TQueryRec *>{&qAck, &qMem003A, &qMem0062}
                                  : QList<const TQueryRec *>{&qM15Frame12, &qM15Frame1C});
    else
        host.prime({&qAck});
    // The log is cleared so that only the entries from the click on On are compared.
    host.log.clear();

    TfmDevicesActivate dlg(host);
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    click(child<QRadioButton>(&dlg, QStringLiteral("RadioGroup1_item%1").arg(item)));
    click(child<QPushButton>(&dlg, QStringLiteral("btOn")));

    // On stops a playing display and logs "stop" before the one hand-over of the actuator list.
    QCOMPARE(host.playing, false);
    const QStringList expectedLog = playing ? QStringList{QStringLiteral("stop"), QStringLiteral("handover")}
                                            : QStringList{QStringLiteral("handover")};
    QCOMPARE(host.log, expectedLog);
    QCOMPARE(host.listCodes(), list);
    // Sent: the actuator once, then only the acknowledge.
    QCOMPARE(host.takeBatches(3), (list + Codes{0, 0}));
}

void TestDialogs::devicesOnTwice()
{
    TestHost host;
    host.detected = EcuML41;
    host.prime({&qAck});
    TfmDevicesActivate dlg(host);
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));

    click(child<QPushButton>(&dlg, QStringLiteral("btOn")));
    // The default item is 0 (code 29), so the first On sends 29, 0 and then 0.
    QList<int> sent = host.takeBatches(2);
    click(child<QRadioButton>(&dlg, QStringLiteral("RadioGroup1_item2")));
    click(child<QPushButton>(&dlg, QStringLiteral("btOn")));
    // The second On replaces the first actuator query: the list holds only code 31 and the
    // acknowledge.
    QCOMPARE(host.listCodes(), (Codes{31, 0}));
    sent += host.takeBatches(2);
    QCOMPARE(sent, (Codes{29, 0, 0, 31, 0, 0}));
    // Each actuator code is sent exactly once over the four batches.
    QCOMPARE(sent.count(29), 1);
    QCOMPARE(sent.count(31), 1);
}

void TestDialogs::devicesLeaving_data()
{
    QTest::addColumn<bool>("onFirst");
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("closes");
    // Off leaves the dialog open, while Exit, Escape and the close request each close it.
    QTest::newRow("Off after On") << true << QStringLiteral("btOff") << false;
    QTest::newRow("Off without On") << false << QStringLiteral("btOff") << false;
    QTest::newRow("Exit after On") << true << QStringLiteral("btOk") << true;
    QTest::newRow("Exit without On") << false << QStringLiteral("btOk") << true;
    QTest::newRow("Escape after On") << true << QStringLiteral("escape") << true;
    QTest::newRow("close request after On") << true << QStringLiteral("close") << true;
}

void TestDialogs::devicesLeaving()
{
    QFETCH(bool, onFirst);
    QFETCH(QString, how);
    QFETCH(bool, closes);

    TestHost host;
    host.detected = EcuM15;
    host.prime({&qAck});
    TfmDevicesActivate dlg(host);
    QList<int> sent;
    Codes afterOn;
    bool visibleAfter = true;
    onDialog(QStringLiteral("fmDevicesActivate"), [&](QWidget *w) {
        if (onFirst) {
            click(child<QPushButton>(w, QStringLiteral("btOn")));
            afterOn = host.listCodes();
        }
        if (how == QLatin1String("escape"))
            QTest::keyClick(w, Qt::Key_Escape);
        else if (how == QLatin1String("close"))
            w->close();
        else
            click(child<QPushButton>(w, how));
        // Off keeps the dialog visible. Exit is then clicked, so the modal run ends in every row.
        visibleAfter = w->isVisible();
        if (visibleAfter)
            click(child<QPushButton>(w, QStringLiteral("btOk")));
    });
    runDevicesDialog(dlg);
    if (onFirst)
        QCOMPARE(afterOn, (Codes{32, 0}));
    QCOMPARE(!visibleAfter, closes);

    // No actuator query is left; one fault read goes out exactly once.
    const Codes left = host.listCodes();
    // These rows use M1.5 only, which puts code 32 in the list, but the loop checks that no code
    // from 29 to 35 is left after leaving.
    for (int code = 29; code <= 35; ++code)
        QVERIFY(!left.contains(code));
    QVERIFY(left.contains(qcode::FaultRead));
    sent = host.takeBatches(4);
    // Across four batches the fault read goes out once. The acknowledge comes first and 32 is
    // never sent again.
    QCOMPARE(sent.count(qcode::FaultRead), 1);
    QVERIFY(!sent.contains(32));
    QCOMPARE(sent.first(), 0);
    // The fault tab's template is still permanent.
    QCOMPARE(qFaultRead.repeat, -1);
}

// ================================================================= help

void TestDialogs::helpKey_data()
{
    QTest::addColumn<QString>("dialog");
    QTest::addColumn<int>("topic");
    // Each dialog reports its own help topic number to the host.
    QTest::newRow("parameter set") << QStringLiteral("parset") << 8;
    QTest::newRow("settings") << QStringLiteral("settings") << 4;
    QTest::newRow("additional parameters") << QStringLiteral("adparams") << 8;
    QTest::newRow("actuators") << QStringLiteral("devices") << 9;
}

void TestDialogs::helpKey()
{
    QFETCH(QString, dialog);
    QFETCH(int, topic);
    TestHost host;
    std::unique_ptr<QDialog> d;
    if (dialog == QLatin1String("parset"))
        d = std::make_unique<TfmParSet>(host);
    else if (dialog == QLatin1String("settings"))
        d = std::make_unique<TfmSettings>(host);
    else if (dialog == QLatin1String("adparams"))
        d = std::make_unique<TfmAdParams>(host);
    else
        d = std::make_unique<TfmDevicesActivate>(host);
    d->show();
    QVERIFY(QTest::qWaitForWindowExposed(d.get()));
    d->activateWindow();
    // The dialog is made the active window, with up to ten seconds allowed, so that the F1 key
    // press goes to it.
    QTRY_VERIFY_WITH_TIMEOUT(QApplication::activeWindow() == d.get(), 10000);
    // One F1 press must record exactly one topic, the one for that dialog.
    QTest::keyClick(d.get(), Qt::Key_F1);
    QCOMPARE(host.helpTopics, QList<int>{topic});
    d->hide();
}

// A dialog left open while the language changes re-reads its texts when
// the LanguageChange event reaches it: here the host's language changes
// behind the dialog's back and only the event tells it.
void TestDialogs::languageChangeRereadsTexts_data()
{
    QTest::addColumn<QString>("dialog");
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("context");
    QTest::addColumn<QString>("source");
    // An empty control means that the window title is checked instead of a child's text.
    QTest::newRow("settings group") << "settings" << "GroupBox2" << "TfmSettings" << " Graphics ";
    QTest::newRow("settings recordings") << "settings" << "cbKeepSessions" << "TfmSettings"
                                         << "Keep every session in this folder";
    QTest::newRow("parameter set") << "parset" << "CheckBox1" << "TfmParSet" << "Engine Speed";
    QTest::newRow("additional params") << "adparams" << "" << "TfmAdParams" << "Additional params";
    QTest::newRow("actuators button") << "devices" << "btOff" << "TfmDevicesActivate" << "Off";
    QTest::newRow("actuators title") << "devices" << "" << "TfmDevicesActivate" << "Executable devices";
}

void TestDialogs::languageChangeRereadsTexts()
{
    QFETCH(QString, dialog);
    QFETCH(QString, control);
    QFETCH(QString, context);
    QFETCH(QString, source);
    TestHost host;
    host.detected = EcuML41;
    host.language = Lang::Russian;
    std::unique_ptr<QDialog> dlg;
    if (dialog == QLatin1String("settings"))
        dlg = std::make_unique<TfmSettings>(host);
    else if (dialog == QLatin1String("parset"))
        dlg = std::make_unique<TfmParSet>(host);
    else if (dialog == QLatin1String("adparams"))
        dlg = std::make_unique<TfmAdParams>(host);
    else
        dlg = std::make_unique<TfmDevicesActivate>(host);
    dlg->show();
    QVERIFY(QTest::qWaitForWindowExposed(dlg.get()));
    // The lambda reads the shown text from a button's text, a group box's title or, with no
    // control named, the window title. Any other widget gives an empty string.
    const auto shown = [&] {
        if (control.isEmpty())
            return dlg->windowTitle();
        QWidget *w = dlg->findChild<QWidget *>(control);
        if (auto *b = qobject_cast<QAbstractButton *>(w))
            return b->text();
        if (auto *g = qobject_cast<QGroupBox *>(w))
            return g->title();
        return QString();
    };
    // The byte arrays are kept as locals, so the pointers passed to translate stay valid during
    // the calls.
    const QByteArray ctx = context.toUtf8(), src = source.toUtf8();
    const QString russian = TextsIn(Lang::Russian).translate(ctx.constData(), src.constData());
    const QString german = TextsIn(Lang::German).translate(ctx.constData(), src.constData());
    // The source, Russian and German texts must all differ, or the row could pass without any text
    // being re-read.
    QVERIFY(russian != source && german != source && german != russian);
    QCOMPARE(shown(), russian);
    host.language = Lang::German;
    // Changing the host's language alone leaves the shown text in Russian.
    QCOMPARE(shown(), russian);
    QEvent change(QEvent::LanguageChange);
    // Sending the LanguageChange event by hand makes the dialog re-read its texts from the host,
    // which is now German.
    QCoreApplication::sendEvent(dlg.get(), &change);
    QCOMPARE(shown(), german);
}

// QTEST_MAIN builds the application object that the widgets need. The moc include supplies the
// meta-object code for the Q_OBJECT class in this file.
QTEST_MAIN(TestDialogs)
#include "tst_dialogs.moc"
