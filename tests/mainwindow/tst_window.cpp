// The main window without a connection: start-up settings, language,
// strips and chart settings, sweeps, markers, transport, layout, fault view
// and help.
#include "WindowTestEnv.h"

#include "AdParams.h"
#include "HelpWindow.h"
#include "PlotStrip.h"
#include "QueryCatalogue.h"
#include "SessionProbe.h"
#include "TFormMain.h"
#include "TfmROMRead.h"
#include "UiTexts.h"
#include "FaultPage.h"
#include "VirtualEcuHandle.h"
#include "Translations.h"

#include <QMessageBox>
#include <QHelpEvent>
#include <QToolTip>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QPrintPreviewDialog>
#include <QApplication>

#include <qcustomplot.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QTextBrowser>
#include <QToolButton>
#include <QTreeWidget>
#include <QProcess>
#include <QTemporaryDir>
#include <csignal>
#include <QtTest>

#include <algorithm>
#include <cmath>
#include <memory>

using namespace kalverin;

namespace {

// Builds a sweep the window will accept. It is stamped with the window's current selection
// generation, and `sample` becomes the x key of every point. Each pair becomes one entry: the
// first number is the strip's place in the selection, not a parameter code (with selection {0, 6},
// index 1 feeds the CT strip). The second number is the value.
Sweep sweepOf(TFormMain &w, int sample, const QList<QPair<int, double>> &values)
{
    Sweep s;
    // The generation is read when the sweep is built. A sweep built before a later
    // `rebuildSelectedParams` therefore carries the older generation, which is how the stale-sweep
    // case below is made.
    s.generation = w.session().selectionGeneration();
    s.sampleIndex = sample;
    for (const auto &v : values) {
        SweepEntry e;
        e.index = v.first;
        e.value = v.second;
        // The text is the plain `QString::number` form, so 802.0 gives "802" and 12.3456 gives
        // "12.3456". The formatting checks below compare against the window's own read-out, not
        // this text.
        e.text = QString::number(v.second);
        s.entries.append(e);
    }
    return s;
}

// A strip with a sine curve and its marker, shown on its own.
void showSampleStrip(PlotStrip &s)
{
    // The strip is 600 by 90 and bound to a 0..6000 range. Forty sine points lie between 500 and
    // 5500, so all of them are inside the range. Seven edge and off-scale points follow, and the
    // marker is shown at x 20.
    s.resize(600, 90);
    s.bind(QStringLiteral("RPM"), QString(), 0, 6000);
    for (int k = 0; k < 40; ++k)
        s.appendPoint(k, 3000 + 2500 * std::sin(k / 5.0));
    // Off the scale above and below, and on its edges: drawn clamped, with
    // their signs.
    for (double v : {6480.0, 6480.0, 6000.0, 0.0, -300.0, -300.0, 3000.0})
        s.appendPoint(s.lastX() + 1, v);
    s.setMarkerVisible(true);
    s.setMarker(20);
    s.show();
}

// Pixels that differ between two images of one size.
int pixelsDiffering(const QImage &a, const QImage &b)
{
    // Only the size of `a` is walked, so callers compare the two sizes first. Whole `QRgb` values
    // are compared, alpha included, so a transparent pixel never matches an opaque one.
    int differ = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            differ += a.pixel(x, y) != b.pixel(x, y);
    return differ;
}

// Keeps the codes in list order, so comparing the result with a `QList` checks both which queries
// are queued and their order.
QList<int> codes(const std::vector<TQueryRec> &list)
{
    QList<int> c;
    for (const TQueryRec &q : list)
        c.append(q.code);
    return c;
}

} // namespace

class TstWindow : public QObject {
    Q_OBJECT

    WindowTestEnv env;

    // Returned as a `unique_ptr` so the window, with its dialogs and timers, is destroyed at the
    // end of each test function.
    std::unique_ptr<TFormMain> make() { return std::make_unique<TFormMain>(); }

private slots:
    // The value boxes follow the system's number locale; the rows are
    // written for the C locale, whatever this machine's is.
    void initTestCase() { QLocale::setDefault(QLocale::c()); }

    // QtTest calls `init` before every test function and before each data row. Clearing here keeps
    // settings written by one window from reaching the next.
    void init() { env.clear(); }

    // With nothing stored, building the window writes defaults: the RUS interface, ES on, the
    // other twelve flags off, DetermType 3 (Auto) and AxisY 1. Because ES is the only flag on, the
    // selection is just code 0, and the Y labels are shown. The tab text is Russian because RUS is
    // the default.
    void firstStartWritesDefaults()
    {
        auto w = make();
        QCOMPARE(env.stored("IFace"), QStringLiteral("RUS"));
        QCOMPARE(env.stored("ES"), QStringLiteral("1"));
        // These are the twelve flags other than ES. Every one must be stored as "0".
        for (const char *f : {"IGN", "INJ", "AFS", "BAT", "AT", "CT", "CO", "O2", "TPS", "EngPwr", "TPSens", "ADS"})
            QCOMPARE(env.stored(QString::fromLatin1(f)), QStringLiteral("0"));
        QCOMPARE(env.stored("DetermType"), QStringLiteral("3"));
        QCOMPARE(env.stored("AxisY"), QStringLiteral("1"));
        QCOMPARE(w->ecuTypeSetting(), int(SettingAuto));
        QCOMPARE(w->selectedParamCodes(), QList<int>{0});
        QVERIFY(w->plotStrip(0)->valueLabelsShown());
        auto *tabs = w->findChild<QTabWidget *>("PageControl1");
        QCOMPARE(tabs->tabText(0), QStringLiteral("ЭБУ"));
        QCOMPARE(w->windowTitle(), QStringLiteral("Kalverin"));
        QCOMPARE(w->minimumSize(), QSize(630, 470));
        QCOMPARE(w->findChild<QLabel *>("lTitle1")->text(), QStringLiteral("KALVERIN v 1.21"));
        // Every named control exists.
        for (const char *n : {"Panel1", "Shape1", "btConn", "btConfig", "btHelp", "btDB", "tsECU", "tsParams",
                              "tsErr", "lInfo", "GroupBox1", "edECU", "edEngine", "edACode", "edBoschN", "edGMN",
                              "edEPROM", "btSendEPROM", "btROMRead", "mPanel1", "mPanel2", "btRewind", "btStop",
                              "btPlay", "btFF", "btDevices", "btPrint", "btAdParams", "btSets", "lvErr",
                              "btSendMalfs", "btErrClear", "sPanel7", "sLabel7", "sEdit7", "sp_XYPlot7"})
            QVERIFY2(w->findChild<QObject *>(QString::fromLatin1(n)), n);
    }

    // Each flag's parameter code is its place in `all`: ES 0, IGN 1 and so on up to ADS 12. In
    // "nine flags", ES through O2 are on, but only codes 0..6 are selected, so the selection stops
    // at seven strips. In "all thirteen false", an empty choice falls back to code 0 and ES is
    // written back as 1.
    void flagsAtStart_data()
    {
        QTest::addColumn<QStringList>("trueFlags");
        QTest::addColumn<QStringList>("falseFlags");
        QTest::addColumn<QList<int>>("expected");
        QTest::addColumn<QString>("esAfter");
        const QStringList all = {"ES", "IGN", "INJ", "AFS", "BAT", "AT", "CT", "CO", "O2", "TPS", "EngPwr", "TPSens", "ADS"};
        QTest::newRow("all thirteen false") << QStringList{} << all << QList<int>{0} << "1";
        // EngPwr (10) and TPSens (11) alone give {10, 11}, and ES stays 0 because the selection is
        // not empty.
        QTest::newRow("load above position sensor") << QStringList{"EngPwr", "TPSens"} << QStringList{}
                                                    << QList<int>{10, 11} << "0";
        QTest::newRow("nine flags: seven strips") << QStringList{"ES", "IGN", "INJ", "AFS", "BAT", "AT", "CT", "CO", "O2"}
                                                  << QStringList{} << QList<int>{0, 1, 2, 3, 4, 5, 6} << "1";
        // CT alone gives {6}. The unreadable IGN value is added in the test body, because this
        // row's columns only hold true and false flags.
        QTest::newRow("unreadable flag counts as false") << QStringList{"CT"} << QStringList{} << QList<int>{6} << "0";
    }
    void flagsAtStart()
    {
        QFETCH(QStringList, trueFlags);
        QFETCH(QStringList, falseFlags);
        QFETCH(QList<int>, expected);
        QFETCH(QString, esAfter);
        for (const QString &f : trueFlags)
            env.set(f, 1);
        for (const QString &f : falseFlags)
            env.set(f, 0);
        // The row tag is matched by its prefix to add the text value that cannot be read as a
        // flag.
        if (QByteArray(QTest::currentDataTag()).startsWith("unreadable"))
            env.set("IGN", "yes please");
        auto w = make();
        QCOMPARE(w->selectedParamCodes(), expected);
        QCOMPARE(env.stored("ES"), esAfter);
        if (QByteArray(QTest::currentDataTag()).startsWith("unreadable"))
            QCOMPARE(env.stored("IGN"), QStringLiteral("0"));   // default written back
    }

    // Stored values 1, 2 and 3 choose ML4.1, M1.5 and Auto, and are kept on close. Any other
    // number, or text, gives Auto and is stored as "3".
    void determType_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<int>("setting");
        QTest::addColumn<QString>("afterClose");
        QTest::newRow("1 ML4.1") << QVariant(1) << int(SettingML41) << "1";
        QTest::newRow("2 M1.5") << QVariant(2) << int(SettingM15) << "2";
        QTest::newRow("3 Auto") << QVariant(3) << int(SettingAuto) << "3";
        // A number outside 1..3 is garbage, replaced by the default.
        QTest::newRow("7: default written, Auto") << QVariant(7) << int(SettingAuto) << "3";
        QTest::newRow("0: default written, Auto") << QVariant(0) << int(SettingAuto) << "3";
        QTest::newRow("INT_MAX: default written, Auto") << QVariant(2147483647) << int(SettingAuto) << "3";
        QTest::newRow("text: default written, Auto") << QVariant("three") << int(SettingAuto) << "3";
    }
    void determType()
    {
        QFETCH(QVariant, stored);
        QFETCH(int, setting);
        QFETCH(QString, afterClose);
        env.set("DetermType", stored);
        auto w = make();
        QCOMPARE(w->ecuTypeSetting(), setting);
        // Closing the window writes the settings back, so the value read after close is what the
        // program itself saved.
        w->close();
        QCOMPARE(env.stored("DetermType"), afterClose);
    }

    // Each row stores one bad or good value and checks what the window leaves in the store.
    // COMPort outside its range, negative or textual becomes "0", while 4 is kept. PortPath with a
    // control character or 5000 characters becomes empty. An IFace stored as a list or 300
    // characters long becomes RUS, while ENG is kept.
    void garbageSettingsRewritten_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QString>("after");
        QTest::newRow("COMPort INT_MAX") << "COMPort" << QVariant(2147483647) << "0";
        QTest::newRow("COMPort negative") << "COMPort" << QVariant(-3) << "0";
        QTest::newRow("COMPort text") << "COMPort" << QVariant("first") << "0";
        QTest::newRow("COMPort in range kept") << "COMPort" << QVariant(4) << "4";
        QTest::newRow("PortPath with a control character") << "PortPath" << QVariant("/dev/tty\x01S0") << "";
        QTest::newRow("PortPath of 5000 characters") << "PortPath" << QVariant(QString(5000, 'a')) << "";
        QTest::newRow("PortPath kept") << "PortPath" << QVariant("/dev/ttyUSB0") << "/dev/ttyUSB0";
        QTest::newRow("IFace list") << "IFace" << QVariant(QStringList{"RUS", "ENG"}) << "RUS";
        QTest::newRow("IFace overlong") << "IFace" << QVariant(QString(300, 'E')) << "RUS";
        QTest::newRow("IFace ENG kept") << "IFace" << QVariant("ENG") << "ENG";
        // AxisY takes only 0 or 1, so 7 becomes "1". A flag takes only 0 or 1, so IGN 2 becomes
        // "0".
        QTest::newRow("AxisY 7") << "AxisY" << QVariant(7) << "1";
        QTest::newRow("IGN 2") << "IGN" << QVariant(2) << "0";
        QTest::newRow("DetermType 2147483647") << "DetermType" << QVariant(2147483647) << "3";
    }
    void garbageSettingsRewritten()
    {
        QFETCH(QString, key);
        QFETCH(QVariant, stored);
        QFETCH(QString, after);
        env.set(key, stored);
        auto w = make();
        QCOMPARE(env.stored(key), after);
    }

    // The real program is run and sent each signal. It must end with a normal exit and code 0, and
    // must write its own settings on the way out. The nohup row first sends a SIGHUP that must be
    // ignored, then sends SIGTERM.
    void terminationSignalEndsTheProgramCleanly_data()
    {
        QTest::addColumn<int>("sig");
        // Started under nohup: the hang-up is ignored, the program runs on.
        QTest::addColumn<bool>("nohup");
        QTest::newRow("SIGTERM") << int(SIGTERM) << false;
        QTest::newRow("SIGINT") << int(SIGINT) << false;
        QTest::newRow("SIGHUP") << int(SIGHUP) << false;
        QTest::newRow("SIGQUIT") << int(SIGQUIT) << false;
        QTest::newRow("SIGHUP under nohup, then SIGTERM") << int(SIGTERM) << true;
    }
    void terminationSignalEndsTheProgramCleanly()
    {
        QFETCH(int, sig);
        QFETCH(bool, nohup);
        // A temporary home holds the program's settings, so the run neither reads nor changes the
        // user's own configuration.
        QTemporaryDir home;
        QVERIFY(home.isValid());
        QProcess p;
        QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
        // The offscreen platform lets the window start without a display.
        e.insert("QT_QPA_PLATFORM", "offscreen");
        e.insert("XDG_CONFIG_HOME", home.path());
        e.insert("HOME", home.path());
        p.setProcessEnvironment(e);
        // The program starts in the source's data folder, where the help pages and fault lists are
        // found.
        p.setWorkingDirectory(QStringLiteral(KALVERIN_SOURCE_DIR "/data"));
        // Standard input is the null device, so the program never waits on the test's terminal.
        p.setStandardInputFile(QProcess::nullDevice());
        // Whatever the shell that ran the tests ignored (a background job's
        // SIGINT and SIGQUIT, nohup's SIGHUP), the program starts with the
        // defaults, as from a terminal.
        p.setChildProcessModifier([nohup] {
            // These lines run in the child before the program starts. Each of the four signals is
            // reset to its default action, so whatever dispositions the test runner inherited are
            // not passed on.
            for (int s : {SIGTERM, SIGINT, SIGHUP, SIGQUIT})
                ::signal(s, SIG_DFL);
            // Ignoring SIGHUP here gives the program the same starting state as a launch under
            // nohup.
            if (nohup)
                ::signal(SIGHUP, SIG_IGN);
        });
        p.start(QStringLiteral(KALVERIN_BINARY_DIR "/bin/kalverin"), {});
        // Waits up to ten seconds for the program to start.
        QVERIFY(p.waitForStarted(10000));
        // The settings path is built from the temporary home, with a `Kalverin/Kalverin.conf` path
        // beneath it.
        const QString conf = home.path() + "/Kalverin/Kalverin.conf";
        // Start-up writes the defaults; the language is changed behind the
        // program's back, and the close must write its own back.
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(conf), 20000);
        // Gives the program half a second after the file appears before the test edits it.
        QTest::qWait(500);
        {
            QSettings s(conf, QSettings::IniFormat);
            // A value the program would never write. The later check on IFace shows that the close
            // wrote the program's own RUS over it.
            s.setValue("IFace", "XXX");
        }
        if (nohup) {
            ::kill(static_cast<pid_t>(p.processId()), SIGHUP);
            // The program must still be running 1.5 seconds after the ignored hang-up.
            QVERIFY(!p.waitForFinished(1500));
            QCOMPARE(p.state(), QProcess::Running);
        }
        ::kill(static_cast<pid_t>(p.processId()), sig);
        QVERIFY(p.waitForFinished(20000));
        // `QProcess` reports a process killed by a signal as `CrashExit`. A normal exit with code
        // 0 shows that the program caught the signal and quit through its own shutdown.
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        QCOMPARE(p.exitCode(), 0);
        QSettings s(conf, QSettings::IniFormat);
        QCOMPARE(s.value("IFace").toString(), QStringLiteral("RUS"));
        QCOMPARE(s.value("DetermType").toString(), QStringLiteral("3"));
    }

    // With nothing stored, or with text stored, the labels are shown and "1" is written. A stored
    // 0 hides them on all seven strips and is kept.
    void axisLabels_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<QString>("after");
        QTest::newRow("missing") << QVariant() << true << "1";
        QTest::newRow("0") << QVariant(0) << false << "0";
        QTest::newRow("1") << QVariant(1) << true << "1";
        QTest::newRow("wrong type") << QVariant("sometimes") << true << "1";
    }
    void axisLabels()
    {
        QFETCH(QVariant, stored);
        QFETCH(bool, shown);
        QFETCH(QString, after);
        // An invalid `QVariant` marks the "missing" row, so the key is left unset.
        if (stored.isValid())
            env.set("AxisY", stored);
        auto w = make();
        for (int i = 0; i < 7; ++i)
            QCOMPARE(w->plotStrip(i)->valueLabelsShown(), shown);
        QCOMPARE(env.stored("AxisY"), after);
    }

    // Only the exact string "RUS" selects Russian. Lower-case "rus", an empty value and ENG all
    // give English.
    void language_data()
    {
        QTest::addColumn<QString>("iface");
        QTest::addColumn<bool>("russian");
        QTest::newRow("RUS") << "RUS" << true;
        QTest::newRow("rus is English") << "rus" << false;
        QTest::newRow("empty is English") << "" << false;
        QTest::newRow("ENG") << "ENG" << false;
    }
    void language()
    {
        QFETCH(QString, iface);
        QFETCH(bool, russian);
        env.set("IFace", iface);
        auto w = make();
        auto *tabs = w->findChild<QTabWidget *>("PageControl1");
        QCOMPARE(tabs->tabText(1), russian ? QStringLiteral("Параметры") : QStringLiteral("Params"));
        QCOMPARE(tabs->tabText(2), russian ? QStringLiteral("Ошибки") : QStringLiteral("Errors"));
        QCOMPARE(w->findChild<QPushButton *>("btErrClear")->text(),
                 russian ? QStringLiteral("Стереть ошибки") : QStringLiteral("Errors Erase"));
        QCOMPARE(w->findChild<QPushButton *>("btAdParams")->text(),
                 russian ? QStringLiteral("Доп.параметры") : QStringLiteral("Add.Params"));
        QCOMPARE(w->findChild<QToolButton *>("btConn")->toolTip(),
                 russian ? QStringLiteral("Установить связь") : QStringLiteral("Connect"));
        QCOMPARE(w->findChild<QToolButton *>("btDB")->toolTip(),
                 russian ? QStringLiteral("База данных автосервиса") : QStringLiteral("Brevik Database"));
        // The two hint lines are joined by LF then CR.
        const QString hint = w->findChild<QPushButton *>("btDevices")->toolTip();
        QCOMPARE(hint, russian ? QStringLiteral("Включение/Выключение исполнительных устройств.\n\r"
                                                "Включение возможно только на заглушенном двигателе!")
                               : QStringLiteral("Executive units turn On/Off\n\rTurn on available only on not running engine!"));
        QCOMPARE(w->texts().textNoConnection, russian ? QStringLiteral("Нет связи с ЭБУ или неизвестный тип ЭБУ")
                                                      : QStringLiteral("No connection with ECU or unknown ECU"));
        QCOMPARE(w->texts().textShowAxisY, russian ? QStringLiteral(" Отображение шкалы Y ") : QStringLiteral(" Show axis Y "));
        QCOMPARE(w->plotStrip(0)->label()->toolTip(),
                 russian ? QStringLiteral("Обороты двигателя (об/мин)") : QStringLiteral("Engine Speed (rpm)"));
        // The language is stored back on close as it stands.
        w->close();
        // The stored value comes back unchanged on close, even "rus" and the empty string. These
        // are read as English but not rewritten.
        QCOMPARE(env.stored("IFace"), iface);
    }

    // Qt's own dialogs speak the interface language too (the file dialog,
    // message-box buttons, print preview), and follow a switch at run time.
    void standardDialogsInTheInterfaceLanguage()
    {
        // True if any character lies in the Unicode Cyrillic block, U+0400 to U+04FF.
        const auto cyrillic = [](const QString &t) {
            return std::any_of(t.begin(), t.end(), [](QChar c) { return c.unicode() >= 0x0400 && c.unicode() <= 0x04FF; });
        };
        env.set("IFace", "RUS");
        auto w = make();
        // An open dialog follows too, through the LanguageChange event.
        TfmAdParams *adParams = w->adParamsDialog();
        adParams->show();
        QStringList english;
        // ENG comes before DEU so that the English texts are recorded before German is compared
        // with them. The list ends on RUS to show that the switch back also reaches the open
        // dialog.
        for (const QString &iface : {QStringLiteral("RUS"), QStringLiteral("ENG"), QStringLiteral("DEU"),
                                     QStringLiteral("RUS")}) {
            const Lang lang = langFromSetting(iface);
            w->changeInterfaceLanguage(lang);
            const bool ru = iface == QLatin1String("RUS");
            const QString subtitle = w->findChild<QLabel *>("lTitle2")->text();
            // The subtitle must equal that language's translation of the source text, as `TextsIn`
            // gives it.
            QCOMPARE(subtitle, TextsIn(lang).translate("kalverin::TopBar", "diagnostic tester for Bosch Motronic ML4.1 / M1.5"));
            // `QTRY_COMPARE` is used because the open dialog is retranslated through an event,
            // which may be handled after `changeInterfaceLanguage` returns.
            QTRY_COMPARE(adParams->windowTitle(), TextsIn(lang).translate("TfmAdParams", "Additional params"));

            QFileDialog files(w.get());
            // Without this option the platform's own dialog could be used, and Qt's labels and
            // button box with these object names would not exist.
            files.setOption(QFileDialog::DontUseNativeDialog);
            files.setAcceptMode(QFileDialog::AcceptSave);
            QStringList texts;
            for (const char *name : {"lookInLabel", "fileNameLabel", "fileTypeLabel"})
                texts << files.findChild<QLabel *>(name)->text();
            const auto *box = files.findChild<QDialogButtonBox *>("buttonBox");
            texts << box->button(QDialogButtonBox::Cancel)->text();

            QMessageBox question(QMessageBox::Question, QStringLiteral("t"), QStringLiteral("q"),
                                 QMessageBox::Open | QMessageBox::Cancel, w.get());
            texts << question.button(QMessageBox::Open)->text() << question.button(QMessageBox::Cancel)->text();

            QPrintPreviewDialog preview(w.get());
            texts << preview.windowTitle();
            texts << subtitle << adParams->windowTitle();
            // The English texts are kept in the same order as German's, so the two lists can be
            // compared place by place.
            if (lang == Lang::English)
                english = texts;
            for (const QString &t : texts)
                QVERIFY2(cyrillic(t) == ru, qPrintable(iface + QStringLiteral(": ") + texts.join(QStringLiteral(" | "))));
            // German: none of them as in English.
            if (lang == Lang::German)
                for (int i = 0; i < texts.size(); ++i)
                    QVERIFY2(texts[i] != english.value(i), qPrintable(texts[i]));
        }
        adParams->close();
    }

    // The language is switched three times, reloading the fault descriptions each time. The list
    // must stay non-empty with no code twice. A parameter strip bound while the window was Russian
    // must show the English hint in its label and value box. A strip bound afterwards must also
    // take English.
    void languageSwitchRenamesBoundHints()
    {
        auto w = make();
        // The fault descriptions come from files in the working directory. An empty list here
        // means the data folder was not found, not that loading failed.
        const int before = w->session().faultDescriptions().list().size();
        QVERIFY2(before > 0, "ErrR.lst from the data folder");
        w->changeInterfaceLanguage(Lang::English);
        w->changeInterfaceLanguage(Lang::Russian);
        w->changeInterfaceLanguage(Lang::English);
        QVERIFY(w->session().faultDescriptions().list().size() > 0);
        // Loaded twice in a row: still exactly one copy of each code.
        const QList<TError> list = w->session().faultDescriptions().list();
        QSet<int> seen;
        for (const TError &e : list)
            seen.insert(e.Code);
        // A set of the codes as large as the list means no code appears twice.
        QCOMPARE(seen.size(), list.size());
        // Strip 1 was bound in Russian and follows the switch at once, its
        // value box too; a new binding takes the English one as well.
        QCOMPARE(w->plotStrip(0)->label()->toolTip(), QStringLiteral("Engine Speed (rpm)"));
        QCOMPARE(w->plotStrip(0)->valueBox()->toolTip(), QStringLiteral("Engine Speed (rpm)"));
        // Selection {0, 4} puts the battery parameter, code 4, into strip 1.
        w->rebuildSelectedParams({0, 4});
        QCOMPARE(w->plotStrip(1)->label()->toolTip(), QStringLiteral("Battery Voltage (V)"));
        QCOMPARE(w->plotStrip(1)->label()->text(), QStringLiteral("BATT (V)"));
    }

    // A tick label is padded with trailing spaces to six characters and shows at most two
    // decimals: 2.345678 gives "2.35  ". A longer number such as -1234567 is neither padded nor
    // cut.
    void tickLabels_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("label");
        QTest::newRow("5") << 5.0 << "5     ";
        QTest::newRow("-40") << -40.0 << "-40   ";
        QTest::newRow("0.5") << 0.5 << "0.5   ";
        QTest::newRow("6000") << 6000.0 << "6000  ";
        QTest::newRow("two decimals") << 2.345678 << "2.35  ";
        QTest::newRow("six characters stay") << 123456.0 << "123456";
        QTest::newRow("longer stays") << -1234567.0 << "-1234567";
    }
    void tickLabels()
    {
        QFETCH(double, value);
        QFETCH(QString, label);
        // Both values of the flag must give the same label.
        QCOMPARE(PlotStrip::tickLabel(value, false, QLocale::c()), label);
        QCOMPARE(PlotStrip::tickLabel(value, true, QLocale::c()), label);
    }

    // The value labels are made once per range; a strip given another
    // parameter's range or another locale must not keep the old ones.
    void valueLabelsFollowRangeAndLocale()
    {
        // The strip is built alone, without a main window, to test its axis labels directly.
        PlotStrip s(1);
        s.resize(600, 80);
        QCustomPlot *p = s.plot();
        // The C locale gives a point as the decimal separator.
        p->setLocale(QLocale::c());
        s.bind(QStringLiteral("RPM"), QString(), 0, 6000);
        p->replot();
        // There are three ticks, at the minimum, the middle and the maximum: 0, (0 + 6000) / 2 =
        // 3000 and 6000.
        QCOMPARE(p->yAxis2->tickVectorLabels(), (QVector<QString>{"0     ", "3000  ", "6000  "}));
        p->replot(); // the same range again: the same labels
        QCOMPARE(p->yAxis2->tickVectorLabels().at(1), QStringLiteral("3000  "));
        // The new range is 5..22, whose middle is (5 + 22) / 2 = 13.5. Labels made for 0..6000
        // must not survive the rebinding.
        s.bind(QStringLiteral("BATT"), QString(), 5, 22);
        p->replot();
        QCOMPARE(p->yAxis2->tickVectorLabels(), (QVector<QString>{"5     ", "13.5  ", "22    "}));
        QCOMPARE(p->yAxis2->tickVector(), (QVector<double>{5, 13.5, 22}));
        // The German locale writes the middle label as "13,5  ", which shows the labels are made
        // again when only the locale changes.
        p->setLocale(QLocale(QLocale::German, QLocale::Germany));
        p->replot();
        QCOMPARE(p->yAxis2->tickVectorLabels().at(1), QStringLiteral("13,5  "));
    }

    // A value beyond its strip's range is drawn at the range's edge with a
    // red off-scale sign, inside the frame; a value on or near an edge is
    // drawn inside the frame, without a sign; the series and the marker's
    // reading keep the exact value.
    void offScaleValuesStayVisible_data()
    {
        QTest::addColumn<double>("lo");
        QTest::addColumn<double>("hi");
        QTest::addColumn<double>("value");
        QTest::addColumn<bool>("top");
        QTest::addColumn<bool>("sign");
        QTest::newRow("ES 6480 on 0..6000") << 0.0 << 6000.0 << 6480.0 << true << true;
        QTest::newRow("far above") << 5.0 << 22.0 << 1e6 << true << true;
        QTest::newRow("CTS 197 of 200") << -40.0 << 200.0 << 197.0 << true << false;
        QTest::newRow("on the top edge") << 0.0 << 6000.0 << 6000.0 << true << false;
        QTest::newRow("on the bottom edge") << 0.0 << 6000.0 << 0.0 << false << false;
        QTest::newRow("below the range") << -40.0 << 200.0 << -60.0 << false << true;
    }

    void offScaleValuesStayVisible()
    {
        QFETCH(double, lo);
        QFETCH(double, hi);
        QFETCH(double, value);
        QFETCH(bool, top);
        QFETCH(bool, sign);
        PlotStrip s(1);
        s.resize(600, 90);
        s.bind(QStringLiteral("X"), QString(), lo, hi);
        // Samples 51..60 in a window of 10..60: the left fifth of the chart.
        for (int k = 51; k <= 60; ++k)
            s.appendPoint(k, value);
        s.setWindow(10, 60);
        QCustomPlot *p = s.plot();
        // The chart is rendered whole into an RGB32 image, so pixels can be read without alpha.
        const QImage img = p->toPixmap(p->width(), p->height()).toImage().convertToFormat(QImage::Format_RGB32);
        const QRect area = p->axisRect()->rect();
        // A dark pixel is one with grey below 80 that is not red, so the off-scale mark is never
        // counted as curve or frame.
        auto dark = [](QRgb c) { return qGray(c) < 80 && !(qRed(c) > 150 && qGreen(c) < 80); };
        auto red = [](QRgb c) { return qRed(c) > 150 && qGreen(c) < 80 && qBlue(c) < 80; };
        // Rows by the share of the chart's columns that are dark: the frame
        // lines run across it, the curve over a fifth of it.
        auto darkShare = [&](int y) {
            int n = 0;
            for (int x = area.left() + 2; x <= area.right() - 2; ++x)
                n += dark(img.pixel(x, y));
            return double(n) / (area.width() - 3);
        };
        // -1 means not found. Both searches must succeed before the gap is checked.
        int frame = -1, curve = -1;
        if (top) {
            // The frame is looked for within two rows of the axis rectangle's top edge, as the
            // first row dark across more than 90% of its width.
            for (int y = area.top() - 2; y <= area.top() + 1 && frame < 0; ++y)
                if (darkShare(y) > 0.9)
                    frame = y;
            // Moving from the frame toward the middle, the curve is the first row dark across more
            // than 10% of its width. The curve covers about a fifth of the width and the frame
            // nearly all of it.
            for (int y = frame + 1; y < area.center().y() && curve < 0; ++y)
                if (darkShare(y) > 0.1)
                    curve = y;
        } else {
            // This mirrors the top-edge search, starting below the bottom edge and moving upward.
            for (int y = area.bottom() + 2; y >= area.bottom() - 1 && frame < 0; --y)
                if (darkShare(y) > 0.9)
                    frame = y;
            for (int y = frame - 1; y > area.center().y() && curve < 0; --y)
                if (darkShare(y) > 0.1)
                    curve = y;
        }
        QVERIFY2(frame >= 0, "no frame line");
        QVERIFY2(curve >= 0, "no curve: the strip looks empty");
        // Inside the frame with a clear row between: not on the frame line.
        const int gap = std::abs(curve - frame);
        // A gap of 2 to 4 rows keeps the curve inside the frame, without merging into the frame
        // line.
        QVERIFY2(gap >= 2 && gap <= 4, qPrintable(QStringLiteral("curve %1 rows from the frame").arg(gap)));
        int redPixels = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                redPixels += red(img.pixel(x, y));
        // The whole plot area is searched for red pixels, which must be found exactly when the row
        // expects the sign.
        QCOMPARE(redPixels > 0, sign);
        // The stored point keeps the exact value, not the clamped drawing position. `valueAt(55)`
        // reads a sample in the middle of 51..60.
        QCOMPARE(s.pointY(0), value);
        QCOMPARE(s.valueAt(55), std::optional<double>(value));
    }

    // The chart is drawn straight onto the widget over a fill of its
    // margins only: on screen it must look exactly like the chart drawn
    // whole, before a replot, after one and after a resize.
    void chartPaintsEveryPixel()
    {
        PlotStrip s(1);
        showSampleStrip(s);
        QVERIFY(QTest::qWaitForWindowExposed(&s));
        QCustomPlot *p = s.plot();
        // Step 0 checks the first paint, step 1 a paint after a replot, and step 2 a paint after
        // resizing to 480 by 120.
        for (int step = 0; step < 3; ++step) {
            if (step == 1)
                p->replot();
            if (step == 2) {
                s.resize(480, 120);
                // Waits until the plot's viewport has taken the new size, so the comparison uses
                // the resized chart.
                QTRY_COMPARE(p->size().width() > 0 && p->viewport().size() == p->size(), true);
            }
            // The grab paints the widget alone: an area it leaves unpainted
            // stays transparent there, never the chart's white or grey.
            QImage onScreen(p->size(), QImage::Format_ARGB32_Premultiplied);
            onScreen.fill(Qt::transparent);
            // Only `DrawChildren` is passed, without `DrawWindowBackground`, so Qt fills nothing.
            // Any pixel the widget's own paint skips stays transparent.
            p->render(&onScreen, QPoint(), QRegion(), QWidget::DrawChildren);
            // `toPixmap` draws the complete chart. Converting to the same format makes a
            // pixel-by-pixel comparison meaningful.
            const QImage whole = p->toPixmap(p->width(), p->height()).toImage().convertToFormat(onScreen.format());
            QCOMPARE(onScreen.size(), whole.size());
            const int differ = pixelsDiffering(onScreen, whole);
            QVERIFY2(differ == 0, qPrintable(QStringLiteral("step %1: %2 pixels differ").arg(step).arg(differ)));
        }
    }

    // A strip paints again only what changed: the chart area for a new
    // point, a moved window or marker; the whole strip when its value
    // labels or anything changed from outside may differ.  Either way the
    // screen must then hold exactly the chart drawn whole.
    void stripPaintsWhatChanged_data()
    {
        // `change` names the step made in the body. `whole` says whether the recorded paint must
        // cover the full plot widget or only its axis rectangle.
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("whole");
        QTest::newRow("new point") << "point" << false;
        QTest::newRow("window moved") << "window" << false;
        QTest::newRow("marker moved") << "marker" << false;
        QTest::newRow("connection lost") << "loss" << false;
        QTest::newRow("series cleared") << "clear" << false;
        QTest::newRow("value range") << "range" << true;
        QTest::newRow("labels hidden") << "labels" << true;
        QTest::newRow("changed through plot()") << "outside" << true;
    }
    void stripPaintsWhatChanged()
    {
        QFETCH(QString, change);
        QFETCH(bool, whole);
        PlotStrip s(1);
        showSampleStrip(s);
        QVERIFY(QTest::qWaitForWindowExposed(&s));
        QCustomPlot *p = s.plot();
        // Pending replots and update requests are flushed first, so the strip starts clean and
        // only the change's paint is recorded.
        s.replotIfDirty();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
        QVERIFY(!s.isDirty());

        // Collects every paint region the plot receives. It returns false so that painting still
        // happens normally.
        struct PaintSpy : QObject {
            QRegion painted;
            bool eventFilter(QObject *, QEvent *e) override
            {
                if (e->type() == QEvent::Paint)
                    painted += static_cast<QPaintEvent *>(e)->region();
                return false;
            }
        } spy;
        // The filter is installed only after the clean state is reached, so earlier paints are not
        // counted.
        p->installEventFilter(&spy);
        if (change == "point") {
            s.appendPoint(40, 5900);
        } else if (change == "window") {
            s.moveWindow(3);
        } else if (change == "marker") {
            s.setMarker(31);
        } else if (change == "loss") {
            s.setLossMark(true, 39);
        } else if (change == "clear") {
            s.clearSeries();
        } else if (change == "range") {
            s.setValueRange(-40, 8000);
        } else if (change == "labels") {
            s.setValueLabelsShown(false);
        } else {
            // This change is made on the `QCustomPlot` directly, behind the strip's back.
            // `markDirty` is how the strip learns that the whole widget may differ.
            p->yAxis2->setTickLabelColor(Qt::red);
            s.markDirty();
        }
        // `replotIfDirty` must report that it had work to do after each kind of change.
        QVERIFY(s.replotIfDirty());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
        // The bounding rectangle of all painted regions must equal the full widget for the "whole"
        // rows, and the axis rectangle for the others.
        QCOMPARE(spy.painted.boundingRect(), whole ? p->rect() : p->axisRect()->rect());

        // What the screen holds of the chart, against the chart drawn whole.
        const QImage screen = s.screen()->grabWindow(s.winId()).toImage().convertToFormat(QImage::Format_RGB32);
        // The plot's rectangle is mapped into the strip's coordinates to cut the chart out of the
        // window grab.
        const QImage shown = screen.copy(QRect(p->mapTo(&s, QPoint(0, 0)), p->size()));
        const QImage drawn = p->toPixmap(p->width(), p->height()).toImage().convertToFormat(QImage::Format_RGB32);
        QCOMPARE(shown.size(), drawn.size());
        const int differ = pixelsDiffering(shown, drawn);
        QVERIFY2(differ == 0, qPrintable(QStringLiteral("%1 pixels differ").arg(differ)));
    }

    // ES, BAT and AT select codes 0, 4 and 5 into the first three strips. Each strip is checked
    // for its object name, three value ticks, padded labels, a reversed and unlabelled x axis, a
    // dotted grid, a red dotted marker hidden beneath the curve, no mouse interactions, an empty
    // 0..50 window and a 65 by 28 read-only value box.
    void chartSettings()
    {
        env.set("ES", 1);
        env.set("BAT", 1);
        env.set("AT", 1);
        auto w = make();
        w->resize(800, 600);
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        // The Params tab is shown so the strips have a real size when they replot.
        w->findChild<QTabWidget *>("PageControl1")->setCurrentIndex(1);
        for (int i = 0; i < 3; ++i) {
            PlotStrip *s = w->plotStrip(i);
            QCustomPlot *p = s->plot();
            QCOMPARE(p->objectName(), QStringLiteral("sp_XYPlot%1").arg(i + 1));
            p->replot();
            // Three value ticks: minimum, middle and maximum, padded labels.
            const QVector<double> ticks = p->yAxis2->tickVector();
            QCOMPARE(ticks.size(), 3);
            QCOMPARE(ticks[0], s->valueMin());
            // The middle tick is the midpoint of the range. For the battery's 5..22 it is 13.5.
            QCOMPARE(ticks[1], (s->valueMin() + s->valueMax()) / 2);
            QCOMPARE(ticks[2], s->valueMax());
            for (const QString &l : p->yAxis2->tickVectorLabels())
                QVERIFY2(l.size() >= 6, qPrintable(l));
            QVERIFY(p->xAxis->rangeReversed());
            QVERIFY(!p->xAxis->tickLabels());
            QVERIFY(!p->yAxis->tickLabels());
            QVERIFY(p->yAxis2->grid()->visible());
            QCOMPARE(p->yAxis2->grid()->pen().style(), Qt::DotLine);
            QCOMPARE(s->series()->valueAxis(), p->yAxis2);
            QCOMPARE(s->marker()->pen().color(), QColor(Qt::red));
            QCOMPARE(s->marker()->pen().style(), Qt::DotLine);
            // The marker's layer has the lower index, so the curve is drawn over the marker.
            QVERIFY(s->marker()->layer()->index() < s->series()->layer()->index());
            QVERIFY(!s->markerVisible());
            QCOMPARE(p->interactions(), QCP::Interactions());
            QCOMPARE(s->windowMin(), 0.0);
            QCOMPARE(s->windowMax(), 50.0);
            QCOMPARE(s->valueBox()->size(), QSize(65, 28));
            QVERIFY(s->valueBox()->isReadOnly());
        }
        QCOMPARE(w->plotStrip(0)->valueMax(), 6000.0);
        QCOMPARE(w->plotStrip(1)->valueMin(), 5.0);    // battery 5..22
        QCOMPARE(w->plotStrip(2)->valueMin(), -40.0);  // air temperature
        QCOMPARE(w->plotStrip(0)->plot()->yAxis2->tickVectorLabels().at(1), QStringLiteral("3000  "));
    }

    // A strip's height is the panel height divided by the number of selected strips. For example,
    // 301 / 3 gives 100 and 350 / 7 gives 50. With no selection, every strip is hidden.
    void stripLayout_data()
    {
        QTest::addColumn<QList<int>>("selection");
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("stripHeight");
        QTest::newRow("three in 301") << QList<int>{0, 1, 2} << 301 << 100;
        QTest::newRow("seven in 350") << QList<int>{0, 1, 2, 3, 4, 5, 6} << 350 << 50;
        QTest::newRow("none") << QList<int>{} << 300 << 0;
    }
    void stripLayout()
    {
        QFETCH(QList<int>, selection);
        QFETCH(int, height);
        QFETCH(int, stripHeight);
        auto w = make();
        w->rebuildSelectedParams(selection);
        auto *panel = w->findChild<QWidget *>("mPanel1");
        panel->resize(500, height);
        // The panel's resize handler is called directly, so the layout is applied to the new panel
        // size without showing the window.
        w->mPanel1Resize();
        for (int i = 0; i < 7; ++i) {
            PlotStrip *s = w->plotStrip(i);
            if (i < selection.size()) {
                QVERIFY(!s->isHidden());
                // Strip i starts at i times the strip height, so strip 2 of three starts at 200.
                QCOMPARE(s->geometry().top(), i * stripHeight);
                QCOMPARE(s->height(), stripHeight);
            } else {
                QVERIFY(s->isHidden());
            }
        }
    }

    // ES and CT select codes 0 and 6 into strips 0 and 1. Each sweep adds one point to each strip
    // and scrolls the 50-wide window to end at the newest sample. After samples 51..53, the window
    // is 3..53 and strip 1 holds 90, 89 and 88.
    void sweepsAppendAndScroll()
    {
        env.set("ES", 1);
        env.set("CT", 1);
        auto w = make();
        for (int k = 0; k < 3; ++k)
            w->applySweep(sweepOf(*w, 51 + k, {{0, 800.0 + k}, {1, 90.0 - k}}));
        for (int i = 0; i < 2; ++i) {
            PlotStrip *s = w->plotStrip(i);
            QCOMPARE(s->pointCount(), 3);
            QCOMPARE(s->series()->data()->at(0)->key, 51.0);
            QCOMPARE(s->series()->data()->at(2)->key, 53.0);
            QCOMPARE(s->windowMin(), 3.0);
            QCOMPARE(s->windowMax(), 53.0);
        }
        // The value box shows the newest value, 800 + 2.
        QCOMPARE(w->plotStrip(0)->valueBox()->text(), QStringLiteral("802"));
        QCOMPARE(w->plotStrip(1)->pointY(2), 88.0);
        // A value selected in its box (to be copied) stays selected while
        // the value stays the same, and the box shows a new value.
        QLineEdit *box = w->plotStrip(0)->valueBox();
        box->selectAll();
        // The same value arrives again, so the box text is not replaced and the user's selection
        // of it stays.
        w->applySweep(sweepOf(*w, 54, {{0, 802.0}}));
        QCOMPARE(box->selectedText(), QStringLiteral("802"));
        w->applySweep(sweepOf(*w, 55, {{0, 803.0}}));
        QCOMPARE(box->text(), QStringLiteral("803"));
        // Samples 51 to 55 have arrived, giving five points.
        QCOMPARE(w->plotStrip(0)->pointCount(), 5);
        // A sweep of an older selection is dropped.
        Sweep stale = sweepOf(*w, 54, {{0, 1.0}});
        w->rebuildSelectedParams({0, 6});
        w->applySweep(stale);
        // Rebuilding the selection cleared strip 0, and the stale sweep added nothing, so the
        // window is back at 0..50.
        QCOMPARE(w->plotStrip(0)->pointCount(), 0);
        QCOMPARE(w->plotStrip(0)->windowMax(), 50.0);
    }

    // The value boxes keep their look (bold lime on black) through every
    // change of state, and only the text turns grey after a loss.
    void valueBoxLook_data()
    {
        // `staleSteps` are passed in order to `markValuesStale`. Only the last step decides the
        // result: grey after a true, lime after a false or after no step at all.
        QTest::addColumn<QList<bool>>("staleSteps");
        QTest::addColumn<bool>("grey");
        QTest::newRow("new window") << QList<bool>{} << false;
        QTest::newRow("a connect begins") << QList<bool>{false} << false;
        QTest::newRow("connection lost") << QList<bool>{false, true} << true;
        QTest::newRow("lost, then connected again") << QList<bool>{false, true, false} << false;
    }

    void valueBoxLook()
    {
        QFETCH(QList<bool>, staleSteps);
        QFETCH(bool, grey);
        env.set("ES", 1);
        auto w = make();
        w->applySweep(sweepOf(*w, 51, {{0, 8888.0}}));
        for (bool stale : staleSteps)
            w->paramsPage()->markValuesStale(stale);
        QLineEdit *box = w->plotStrip(0)->valueBox();
        QCOMPARE(box->property("stale").toBool(), grey);
        QCOMPARE(box->text(), QStringLiteral("8888"));
        const QImage img = box->grab().toImage();
        // Expected colours are pure grey for stale values and pure lime (0, 255, 0) for live ones.
        const QRgb text = grey ? qRgb(128, 128, 128) : qRgb(0, 255, 0);
        int black = 0, textPixels = 0, other = 0;
        // Two pixels on each side are skipped so the box's frame is not counted.
        for (int y = 2; y < img.height() - 2; ++y)
            for (int x = 2; x < img.width() - 2; ++x) {
                // The alpha byte is masked off before the colours are compared.
                const QRgb p = img.pixel(x, y) & 0xffffff;
                if (p == (qRgb(0, 0, 0) & 0xffffff))
                    ++black;
                else if (p == (text & 0xffffff))
                    ++textPixels;
                else
                    ++other;
            }
        // Black ground, the digits in their colour (the rest is their
        // anti-aliased edges), and bold.
        QVERIFY2(black > img.width() * img.height() / 2, qPrintable(QString::number(black)));
        QVERIFY2(textPixels > 40, qPrintable(QString::number(textPixels)));
        QVERIFY(box->font().bold());
        QCOMPARE(box->font().pixelSize(), 16);
    }

    // A sweep at a car's pace is drawn at once, its strips in the same paint
    // as its value boxes; sweeps that come faster than the replot interval
    // wait for the timer.
    void sweepDrawnWithItsValues()
    {
        env.set("ES", 1);
        auto w = make();
        w->resize(800, 600);
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        w->findChild<QTabWidget *>("PageControl1")->setCurrentIndex(1);
        auto *timer = w->findChild<QTimer *>("replotTimer");
        QVERIFY(timer);
        PlotStrip *s = w->plotStrip(0);
        QVERIFY(s->isVisible());
        // The last drawing is longer ago than the interval.
        timer->setInterval(0);
        w->applySweep(sweepOf(*w, 51, {{0, 800.0}}));
        QVERIFY(!s->isDirty());
        QVERIFY(!timer->isActive());
        // The next sweep comes within the interval.
        timer->setInterval(60000);
        w->applySweep(sweepOf(*w, 52, {{0, 801.0}}));
        QVERIFY(s->isDirty());
        QVERIFY(timer->isActive());
        QCOMPARE(s->pointCount(), 2);
    }

    // Samples 51..70 hold 1000 + 10 × (x − 51). The marker reads the nearest sample, and halves go
    // to the even key, as with `std::nearbyint`: 60.5 reads 60 (1090) and 61.5 reads 62 (1110).
    // Positions before 51 or after 70 give an empty box.
    void markerReadsNearestSample_data()
    {
        QTest::addColumn<double>("x");
        QTest::addColumn<QString>("text");
        // Samples 51..70 hold 1000 + 10 * (x - 51).
        QTest::newRow("51 first sample") << 51.0 << "1000";
        QTest::newRow("60.5 reads 60") << 60.5 << "1090";
        QTest::newRow("61.5 reads 62") << 61.5 << "1110";
        QTest::newRow("60.4 reads 60") << 60.4 << "1090";
        QTest::newRow("50 is before the recording") << 50.0 << "";
        QTest::newRow("70 last sample") << 70.0 << "1190";
        QTest::newRow("71 beyond") << 71.0 << "";
    }
    void markerReadsNearestSample()
    {
        QFETCH(double, x);
        QFETCH(QString, text);
        auto w = make();
        for (int k = 0; k < 20; ++k)
            w->applySweep(sweepOf(*w, 51 + k, {{0, 1000.0 + 10 * k}}));
        // `DrawMarkers` places the marker on every strip first. `ShowMarkerData` then fills the
        // value boxes from it.
        w->DrawMarkers(x);
        w->ShowMarkerData();
        QCOMPARE(w->plotStrip(0)->valueBox()->text(), text);
        // All seven strips show the marker, hidden ones included.
        for (int i = 0; i < 7; ++i)
            QVERIFY(w->plotStrip(i)->markerVisible());
    }

    // Code 9 reads as a word: 1 is MAX, 0.5 is MID and 0 is IDLE. Codes 2 and 3 use two decimals,
    // code 4 one decimal, so 13.46 gives "13.5". Code 10 gives 12.349 as "12.3". Codes 0, 5 and 12
    // keep every digit of the value, so 39.0625 stays "39.0625".
    void formatAtMarker_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("throttle 1 is MAX") << 9 << 1.0 << "MAX";
        QTest::newRow("throttle 0.5 is MID") << 9 << 0.5 << "MID";
        QTest::newRow("throttle 0 is IDLE") << 9 << 0.0 << "IDLE";
        QTest::newRow("injection fixed 2") << 2 << 12.3456 << "12.35";
        QTest::newRow("air flow fixed 2, 4 digits") << 3 << 1.0 << "1.00";
        QTest::newRow("battery fixed 1") << 4 << 13.46 << "13.5";
        QTest::newRow("load 4 digits then 1 decimal") << 10 << 12.349 << "12.3";
        QTest::newRow("speed general") << 0 << 2400.0 << "2400";
        QTest::newRow("temperature general") << 5 << -12.0 << "-12";
        QTest::newRow("vent valve general") << 12 << 39.0625 << "39.0625";
    }
    void formatAtMarker()
    {
        QFETCH(int, code);
        QFETCH(double, value);
        QFETCH(QString, text);
        auto w = make();
        w->rebuildSelectedParams({code});
        w->applySweep(sweepOf(*w, 51, {{0, value}}));
        // The static formatter, reading sample 51 of strip 0, must give the same text that the
        // value box shows once the marker is at 51.
        QCOMPARE(TFormMain::FormatParamsData(code, 51, w->plotStrip(0)), text);
        w->DrawMarkers(51);
        w->ShowMarkerData();
        QCOMPARE(w->plotStrip(0)->valueBox()->text(), text);
    }

    // Samples 51..110 hold 100 × k. With play pressed, a left press on the chart must switch to
    // stop, place the marker under the mouse and cut the query list down to Ack alone. Dragging
    // moves the marker and its read-out. A right press hides every marker, and pressing play again
    // hides them too.
    void mouseMarkersAndStop()
    {
        auto w = make();
        w->resize(800, 600);
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        w->findChild<QTabWidget *>("PageControl1")->setCurrentIndex(1);
        for (int k = 0; k < 60; ++k)
            w->applySweep(sweepOf(*w, 51 + k, {{0, 100.0 * k}}));
        w->pressPlay();
        PlotStrip *s = w->plotStrip(0);
        QCustomPlot *p = s->plot();
        p->replot();
        // The pixel column for x 80 is found on the chart after a replot, so the axis has its real
        // size.
        const int px = int(p->xAxis->coordToPixel(80));
        const int py = p->axisRect()->center().y();
        QTest::mousePress(p, Qt::LeftButton, {}, QPoint(px, py));
        QVERIFY(w->findChild<QToolButton *>("btStop")->isChecked());
        QVERIFY(!w->findChild<QToolButton *>("btPlay")->isChecked());
        QVERIFY(s->markerVisible());
        QVERIFY(qAbs(s->markerX() - 80) < 1.0);
        QCOMPARE(codes(w->queryListCopy()), QList<int>{qcode::Ack});
        const QString atPress = s->valueBox()->text();
        QVERIFY(!atPress.isEmpty());
        // Dragging moves the marker and the read-out.
        const int px2 = int(p->xAxis->coordToPixel(90));
        QTest::mouseMove(p, QPoint(px2, py));
        QTest::mouseRelease(p, Qt::LeftButton, {}, QPoint(px2, py));
        QVERIFY(qAbs(s->markerX() - 90) < 1.0);
        // The read-out is the nearest sample's value: at a marker near 90, the key 90 gives 100 ×
        // (90 − 51) = 3900.
        QCOMPARE(s->valueBox()->text(), QString::number(100.0 * (std::nearbyint(s->markerX()) - 51)));
        // Right button hides every marker.
        QTest::mousePress(p, Qt::RightButton, {}, QPoint(px, py));
        for (int i = 0; i < 7; ++i)
            QVERIFY(!w->plotStrip(i)->markerVisible());
        QTest::mouseRelease(p, Qt::RightButton, {}, QPoint(px, py));
        // Play hides the markers.
        w->DrawMarkers(70);
        w->pressPlay();
        QVERIFY(!s->markerVisible());
    }

    // Thirty samples 51..80 leave the window ending at 80. Rewind starts Timer1, leaves only Ack
    // in the query list and, once the timer stops by itself, leaves the window at 0..50. Fast
    // forward releases rewind and scrolls back to the newest sample, 80.
    void rewindAndFastForward()
    {
        auto w = make();
        for (int k = 0; k < 30; ++k)
            w->applySweep(sweepOf(*w, 51 + k, {{0, double(k)}}));
        PlotStrip *s = w->plotStrip(0);
        QCOMPARE(s->windowMax(), 80.0);
        auto *rew = w->findChild<QToolButton *>("btRewind");
        auto *ff = w->findChild<QToolButton *>("btFF");
        auto *timer = w->findChild<QTimer *>("Timer1");
        QTest::mouseClick(rew, Qt::LeftButton);
        QVERIFY(rew->isChecked());
        QVERIFY(timer->isActive());
        QCOMPARE(codes(w->queryListCopy()), QList<int>{qcode::Ack});
        // The scrolling is done by the timer in steps, so the test waits until Timer1 stops before
        // reading the window.
        QTRY_VERIFY_WITH_TIMEOUT(!timer->isActive(), 30000);
        QCOMPARE(s->windowMin(), 0.0);
        QCOMPARE(s->windowMax(), 50.0);
        QTest::mouseClick(ff, Qt::LeftButton);
        QVERIFY(ff->isChecked());
        QVERIFY(!rew->isChecked());
        QTRY_VERIFY_WITH_TIMEOUT(!timer->isActive(), 30000);
        QCOMPARE(s->windowMax(), 80.0);   // the newest sample
        // Pressing the down button again releases it.
        QTest::mouseClick(ff, Qt::LeftButton);
        QVERIFY(!ff->isChecked());
    }

    // With no samples, fast forward must stop its timer without moving the empty strip from 0..50.
    void fastForwardWithEmptyStripStops()
    {
        auto w = make();
        auto *ff = w->findChild<QToolButton *>("btFF");
        QTest::mouseClick(ff, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!w->findChild<QTimer *>("Timer1")->isActive(), 10000);
        QCOMPARE(w->plotStrip(0)->windowMax(), 50.0);
    }

    // ES, O2, TPSens and ADS select codes 0, 8, 11 and 12. Pressing play while the type is ML4.1
    // drops 11 and 12, stores their flags as 0 and hides their strips. The query list then has Ack
    // followed by one query for each remaining code.
    void playRebuildOnML41()
    {
        env.set("ES", 1);
        env.set("TPSens", 1);
        env.set("ADS", 1);
        env.set("O2", 1);
        auto w = make();
        QCOMPARE(w->selectedParamCodes(), (QList<int>{0, 8, 11, 12}));
        w->resize(800, 600);
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        w->findChild<QTabWidget *>("PageControl1")->setCurrentIndex(1);
        QVERIFY(w->plotStrip(3)->isVisible());
        // ML4.1 is the detected type before any connection attempt, so play applies ML4.1's rules.
        QCOMPARE(w->detectedEcuType(), int(EcuML41));   // before any attempt
        w->pressPlay();
        QCOMPARE(w->selectedParamCodes(), (QList<int>{0, 8}));
        QCOMPARE(env.stored("TPSens"), QStringLiteral("0"));
        QCOMPARE(env.stored("ADS"), QStringLiteral("0"));
        // The strips of the dropped parameters do not stay on screen.
        QVERIFY(!w->plotStrip(2)->isVisible());
        QVERIFY(!w->plotStrip(3)->isVisible());
        QCOMPARE(codes(w->queryListCopy()), (QList<int>{qcode::Ack, qcode::Mem003A, qcode::Channel5}));
    }

    // On ML4.1 the list is Ack followed by one query per selected code, in ascending code order.
    // On M1.5 there is no Ack, only the frames the selection needs: {0, 2} needs frames 12 and 1C,
    // {2, 12} only 1C, and {11} only 12.
    void playQueries_data()
    {
        QTest::addColumn<int>("ecu");
        QTest::addColumn<QList<int>>("selection");
        QTest::addColumn<QList<int>>("queries");
        QTest::newRow("ML4.1 ascending codes") << int(EcuML41) << QList<int>{0, 1, 2, 9, 10}
                                               << QList<int>{qcode::Ack, qcode::Mem003A, qcode::Channel7,
                                                             qcode::Mem0062, qcode::Mem0020, qcode::Mem0042};
        QTest::newRow("ML4.1 channels") << int(EcuML41) << QList<int>{3, 4, 5, 6, 7}
                                        << QList<int>{qcode::Ack, qcode::Channel0, qcode::Channel1, qcode::Channel2,
                                                      qcode::Channel3, qcode::Channel4};
        QTest::newRow("M1.5 both frames") << int(EcuM15) << QList<int>{0, 2} << QList<int>{qcode::M15Frame12, qcode::M15Frame1C};
        QTest::newRow("M1.5 frame 1C only") << int(EcuM15) << QList<int>{2, 12} << QList<int>{qcode::M15Frame1C};
        QTest::newRow("M1.5 frame 12 only") << int(EcuM15) << QList<int>{11} << QList<int>{qcode::M15Frame12};
    }
    void playQueries()
    {
        QFETCH(int, ecu);
        QFETCH(QList<int>, selection);
        QFETCH(QList<int>, queries);
        auto w = make();
        // The probe sets the detected type directly, so each row's ECU rules apply without a
        // connection.
        SessionProbe(w->session()).flags().DetectedEcuType = static_cast<std::uint8_t>(ecu);
        w->rebuildSelectedParams(selection);
        w->pressPlay();
        QCOMPARE(codes(w->queryListCopy()), queries);
        QVERIFY(w->isPlayDown());
        // Stop replaces whatever play queued with Ack alone and switches the buttons.
        w->pressStop();
        QCOMPARE(codes(w->queryListCopy()), QList<int>{qcode::Ack});
        QVERIFY(w->isStopDown() && !w->isPlayDown());
    }

    // With the English interface, three rows are shown. The picture's tooltip follows each row's
    // third value (0, 2 and −1), and the five state texts differ from one another. Timer2 does not
    // run until it is started by hand. On each tick rows 0 and 2 hide and show their picture
    // together, while row 1 keeps its own.
    void faultViewRowsAndBlinking()
    {
        env.set("IFace", "ENG");
        auto w = make();
        auto *lv = w->findChild<QTreeWidget *>("lvErr");
        // Headed columns, the count column named.
        QVERIFY(!lv->isHeaderHidden());
        QCOMPARE(lv->columnCount(), 3);
        QCOMPARE(lv->headerItem()->text(0), QStringLiteral("Code"));
        QCOMPARE(lv->headerItem()->text(2), QStringLiteral("Count"));
        QCOMPARE(lv->font().pixelSize(), 12);
        QVERIFY(lv->font().bold());
        // The code column is 80 pixels wide.
        QCOMPARE(lv->columnWidth(0), 80);
        QList<FaultRow> rows;
        rows.append({12, "12", 0, 0, true, "Desc twelve", "3"});
        rows.append({21, "21", 2, 2, false, "Desc twenty-one", "7"});
        rows.append({33, "33", -1, 0, true, "No description", "1"});
        w->setFaultRows(rows);
        QCOMPARE(lv->topLevelItemCount(), 3);
        QCOMPARE(lv->topLevelItem(0)->text(1), QStringLiteral("Desc twelve"));
        QCOMPARE(lv->topLevelItem(1)->text(2), QStringLiteral("7"));
        // The copied list puts each code before its description and joins the rows with LF then
        // CR.
        QCOMPARE(w->faultListText(), QStringLiteral("12 Desc twelve\n\r21 Desc twenty-one\n\r33 No description"));
        // Each picture's tip says its state, not the fault's text.
        QCOMPARE(lv->topLevelItem(0)->toolTip(0), FaultPage::stateText(0, Lang::English));
        QCOMPARE(lv->topLevelItem(1)->toolTip(0), FaultPage::stateText(2, Lang::English));
        QCOMPARE(lv->topLevelItem(2)->toolTip(0), FaultPage::stateText(-1, Lang::English));
        QCOMPARE(QSet<QString>({FaultPage::stateText(0, Lang::English), FaultPage::stateText(1, Lang::English),
                                FaultPage::stateText(2, Lang::English), FaultPage::stateText(4, Lang::English),
                                FaultPage::stateText(-1, Lang::English)})
                     .size(),
                 5);
        // Hovering the picture shows that state.
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        w->findChild<QTabWidget *>("PageControl1")->setCurrentIndex(2);
        const QRect row1 = lv->visualItemRect(lv->topLevelItem(1));
        // Eight pixels into row 1 lands on the picture in column 0.
        const QPoint onPicture(row1.left() + 8, row1.center().y());
        // A tooltip help event is sent to the viewport, as a hover would be. `QToolTip::text()`
        // then shows what appeared.
        QHelpEvent hover(QEvent::ToolTip, onPicture, lv->viewport()->mapToGlobal(onPicture));
        QApplication::sendEvent(lv->viewport(), &hover);
        QTRY_COMPARE(QToolTip::text(), FaultPage::stateText(2, Lang::English));
        QToolTip::hideText();
        // Timer2 blinks rows of image number 0 and 1 in the phase of the
        // first; row 2 stays steady.
        auto pic = [lv](int r) { return lv->topLevelItem(r)->icon(0).pixmap(16, 16).toImage(); };
        // Row 2's first picture is taken as the hidden look, and rows 0 and 1 must look different
        // from it.
        const QImage shown0 = pic(0), steady = pic(1), hidden2 = pic(2);
        QVERIFY(shown0 != hidden2);
        QVERIFY(steady != hidden2);
        auto *timer = w->findChild<QTimer *>("Timer2");
        QCOMPARE(timer->interval(), 500);
        QVERIFY(!timer->isActive());   // only the Errors tab while connected starts it
        // Started by hand, because without a connection the window never starts it.
        timer->start();
        // First tick: the first blinking row is shown, so all blinking rows hide.
        QTRY_COMPARE_WITH_TIMEOUT(pic(0), hidden2, 5000);
        QCOMPARE(pic(2), hidden2);
        QCOMPARE(pic(1), steady);
        // Next tick: all blinking rows show their own picture (0 for both).
        QTRY_COMPARE_WITH_TIMEOUT(pic(0), shown0, 5000);
        QCOMPARE(pic(2), shown0);
        QCOMPARE(pic(1), steady);
        timer->stop();
    }

    // `prepare` turns the given number into the default name "1_267_357_001.bin", and Save starts
    // disabled. With a file already present, answering No leaves it untouched and writes no
    // description beside it. Answering Yes writes a 32768-byte image plus old.txt, and the status
    // names both files.
    void eepromSaveAsksBeforeOverwriting()
    {
        auto w = make();
        TfmROMRead *d = w->romDialog();
        d->prepare(QStringLiteral("1_267_357_001"));
        auto *edFName = d->findChild<QLineEdit *>("edFName");
        QCOMPARE(edFName->text(), QStringLiteral("1_267_357_001.bin"));
        QVERIFY(!d->findChild<QPushButton *>("btSave")->isEnabled());
        QTemporaryDir out;
        const QString name = out.filePath("old.bin");
        {
            QFile f(name);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("previous contents");
        }
        edFName->setText(name);
        // The question box is modal and blocks inside `btSaveClick`. This single-shot is queued
        // first so it runs inside the box's own event loop, finds the box by object name and
        // clicks the chosen button.
        auto answer = [](QMessageBox::StandardButton b) {
            QTimer::singleShot(0, [b] {
                auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
                if (box && box->objectName() == QLatin1String("overwriteQuestion")) {
                    // The interface defaults to Russian here, so the question's text is Russian.
                    QVERIFY(box->text().contains(QStringLiteral("существует. Перезаписать?")));
                    box->button(b)->click();
                }
            });
        };
        answer(QMessageBox::No);
        // Called directly, so the save runs even though the button itself is disabled.
        d->btSaveClick();
        QFile f(name);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("previous contents"));
        f.close();
        // No description is written when the image save is refused.
        QVERIFY(!QFile::exists(out.filePath("old.txt")));
        answer(QMessageBox::Yes);
        d->btSaveClick();
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.size(), 32768);
        QVERIFY(QFile::exists(out.filePath("old.txt")));
        QCOMPARE(d->statusText(), QStringLiteral("EPROM сохранена в файл ") + name
                                      + QStringLiteral(", описание ЭБУ в файл ") + out.filePath("old.txt"));
    }

    // The description file is as much the user's as the image: an existing
    // one is asked about, and a folder in its place stops the save before
    // the image is written.
    void eepromSaveChecksTheDescriptionToo()
    {
        auto w = make();
        TfmROMRead *d = w->romDialog();
        d->prepare(QStringLiteral("1_267_357_001"));
        auto *edFName = d->findChild<QLineEdit *>("edFName");
        QTemporaryDir out;
        {
            QFile f(out.filePath("desc.txt"));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("a description kept by the workshop");
        }
        QString asked;
        QTimer::singleShot(0, [&asked] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (box && box->objectName() == QLatin1String("overwriteQuestion")) {
                asked = box->text();
                box->button(QMessageBox::No)->click();
            }
        });
        edFName->setText(out.filePath("desc.bin"));
        d->btSaveClick();
        QVERIFY2(asked.contains(out.filePath("desc.txt")), qPrintable(asked));
        QVERIFY(!QFile::exists(out.filePath("desc.bin")));
        QCOMPARE(QFileInfo(out.filePath("desc.txt")).size(), qint64(34));

        // The folder takes the description's name, so writing the description cannot succeed.
        QVERIFY(QDir(out.path()).mkdir(QStringLiteral("dd.txt")));
        edFName->setText(out.filePath("dd.bin"));
        d->btSaveClick();
        QVERIFY(!QFile::exists(out.filePath("dd.bin")));
        QVERIFY2(d->statusText().contains(out.filePath("dd.txt")), qPrintable(d->statusText()));
    }

    // Each button must open a modal dialog with the given object name, and with the given title
    // where one is listed. The dialog must close on Escape. For btSets, play must be down again
    // once the dialog has closed.
    void dialogButtonsOpenTheirDialogs_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<QString>("title");
        QTest::newRow("settings") << "btConfig" << "fmSettings" << "";
        QTest::newRow("parameter set") << "btSets" << "fmParSet" << "Набор параметров";
        QTest::newRow("additional parameters") << "btAdParams" << "fmAdParams" << "";
        QTest::newRow("actuators") << "btDevices" << "fmDevicesActivate" << "";
    }
    void dialogButtonsOpenTheirDialogs()
    {
        QFETCH(QString, button);
        QFETCH(QString, dialog);
        QFETCH(QString, title);
        auto w = make();
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        // Play is pressed first so the btSets row can check that playback resumes after its
        // dialog.
        w->pressPlay();
        QString seen, seenTitle;
        // Runs inside the dialog's modal loop. It records the dialog's name and title, sends
        // Escape, and calls `reject` if the dialog is still the active modal widget.
        QTimer::singleShot(0, [&] {
            QWidget *m = QApplication::activeModalWidget();
            if (!m)
                return;
            seen = m->objectName();
            seenTitle = m->windowTitle();
            // Closed as with Escape: every one of these dialogs must end.
            QTest::keyClick(m, Qt::Key_Escape);
            if (QApplication::activeModalWidget() == m)
                QMetaObject::invokeMethod(m, "reject");
        });
        auto *b = w->findChild<QAbstractButton *>(button);
        QVERIFY(b);
        QTest::mouseClick(b, Qt::LeftButton);
        // `seen` stays empty if no modal dialog opened, so the comparison fails on that too.
        QCOMPARE(seen, dialog);
        if (!title.isEmpty())
            QCOMPARE(seenTitle, title);
        QVERIFY(!QApplication::activeModalWidget());
        if (button == QLatin1String("btSets"))
            QVERIFY(w->isPlayDown());   // playing again after the dialog
    }

    // Three languages times four tabs give twelve rows. Each row expects help/<folder>/<page>, for
    // example "help/en/topic7.html" for ENG on tab 0.
    void helpPages_data()
    {
        QTest::addColumn<QString>("iface");
        QTest::addColumn<int>("tab");
        QTest::addColumn<QString>("file");
        // Each tab has a page of its own, in each language.
        const char *pages[] = {"topic7.html", "topic8.html", "topic10.html", "topic13.html"};
        for (const auto &[iface, folder] : {std::pair{"ENG", "en"}, std::pair{"RUS", "ru"}, std::pair{"DEU", "de"}})
            for (int tab = 0; tab < 4; ++tab)
                QTest::newRow(qPrintable(QStringLiteral("%1 tab %2").arg(QLatin1String(iface)).arg(tab)))
                    << iface << tab << QStringLiteral("help/%1/%2").arg(QLatin1String(folder), QLatin1String(pages[tab]));
    }
    void helpPages()
    {
        QFETCH(QString, iface);
        QFETCH(int, tab);
        QFETCH(QString, file);
        env.set("IFace", iface);
        auto w = make();
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        w->findChild<QTabWidget *>("PageControl1")->setCurrentIndex(tab);
        QCOMPARE(w->findChild<QTabWidget *>("PageControl1")->currentIndex(), tab);
        // F1 opens the help page for the tab currently shown.
        QTest::keyClick(w.get(), Qt::Key_F1);
        QVERIFY(w->helpWindow());
        QVERIFY2(w->helpWindow()->currentFile().endsWith(file), qPrintable(w->helpWindow()->currentFile()));
        QVERIFY(!w->helpWindow()->browser()->toPlainText().trimmed().isEmpty());
        // The contents button opens the index of the language.
        QTest::mouseClick(w->findChild<QToolButton *>("btHelp"), Qt::LeftButton);
        // The folder is the second part of the path, for example "en", so the contents page must
        // be that language's index.html.
        QVERIFY(w->helpWindow()->currentFile().endsWith(
            QStringLiteral("help/%1/index.html").arg(file.section(QLatin1Char('/'), 1, 1))));
        // The contents reach the tab's page.
        QFile index(w->helpWindow()->currentFile());
        QVERIFY(index.open(QIODevice::ReadOnly));
        // The third part of the path, for example "topic7.html", must appear as a link target in
        // the index.
        QVERIFY(index.readAll().contains(("href=\"" + file.section(QLatin1Char('/'), 2)).toUtf8()));
    }

    // Until the first connection of a run the empty ECU tab says in one line,
    // in the interface language, what to press and where the port is chosen;
    // the first connection takes it away for the rest of the run.
    void firstStartHint_data()
    {
        QTest::addColumn<QString>("iface");
        QTest::addColumn<int>("lang");
        QTest::newRow("English") << "ENG" << int(Lang::English);
        QTest::newRow("Russian") << "RUS" << int(Lang::Russian);
        QTest::newRow("German") << "DEU" << int(Lang::German);
    }
    void firstStartHint()
    {
        QFETCH(QString, iface);
        QFETCH(int, lang);
        env.set("IFace", iface);
        auto w = make();
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        auto *hint = w->findChild<QLabel *>("lFirstStart");
        QVERIFY(hint);
        QVERIFY(hint->isVisible());
        const QString expected = UiTexts::forLanguage(static_cast<Lang>(lang)).firstStartHint;
        QCOMPARE(hint->text(), expected);
        QVERIFY(!expected.isEmpty());
        QVERIFY(!expected.contains(QLatin1Char('\n')));
        if (static_cast<Lang>(lang) != Lang::English)
            QVERIFY(expected != UiTexts::forLanguage(Lang::English).firstStartHint);
        QVERIFY(connectAndIdentify(*w));
        QVERIFY(!hint->isVisible());
        QTest::mouseClick(w->findChild<QToolButton *>("btConn"), Qt::LeftButton);
        // The btConn click ends the connection. The test waits up to twenty seconds for
        // `isConnected` to turn false.
        QVERIFY(QTest::qWaitFor([&] { return !w->isConnected(); }, 20000));
        QVERIFY(!hint->isVisible());
    }
};

// Creates the application and runs the private slots in the order they are declared, with `init`
// before each one.
QTEST_MAIN(TstWindow)
#include "tst_window.moc"
