// The parameter-set and settings dialogs and the plot report, driven from
// the real main window (offscreen, settings in a temporary folder, virtual
// ECU where a connection is needed).
#include "IntegHelpers.h"

#include "ParSet.h"
#include "PlotStrip.h"
#include "Report.h"
#include "Settings.h"

#include <qcustomplot.h>

#include <QCheckBox>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTemporaryDir>

#include <optional>

using namespace kalverin;
using namespace integ;

namespace {

// Clicks the boxes of an open parameter-set dialog until exactly `codes`
// are checked (boxes of other ECU types left alone when greyed).
void chooseParameters(TfmParSet *d, const QList<int> &codes)
{
    // Parameter codes count from 0 while the dialog's boxes count from 1, so code 0 is box 1 and
    // code 6 is box 7.
    auto boxOf = [d](int code) { return d->box(code + 1); };
    // The first wanted box is checked before any box is cleared, so at least one box stays checked
    // while the unwanted ones are clicked off.
    if (!boxOf(codes.first())->isChecked())
        boxOf(codes.first())->click();
    // Only enabled boxes are cleared; a greyed box that is checked stays checked, and the later
    // comparisons with checkedCodes rely on such boxes not being among the checked ones.
    for (int code = 0; code < TfmParSet::kBoxes; ++code)
        if (!codes.contains(code) && boxOf(code)->isEnabled() && boxOf(code)->isChecked())
            boxOf(code)->click();
    // Remaining wanted boxes are clicked only if still unchecked, since a click on a checked box
    // would toggle it off again.
    for (int code : codes)
        if (!boxOf(code)->isChecked())
            boxOf(code)->click();
}

// Output of a poppler tool, empty when it fails.
std::optional<QByteArray> runTool(const QString &tool, const QStringList &args)
{
    // A tool that is not installed never starts, so waitForFinished returns false and the result
    // is nullopt, just like a timeout after 120 s, a crash or a non-zero exit code; callers wrap
    // the call in QVERIFY to test that an output came back.
    QProcess p;
    p.start(tool, args);
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return std::nullopt;
    return p.readAllStandardOutput();
}

// Number of distinct colours inside a rectangle of an image.
int colourCount(const QImage &img, const QRect &r)
{
    // Every second pixel in each direction is sampled, about a quarter of the rectangle, which is
    // enough to tell a blank area from a drawn chart.
    QSet<QRgb> seen;
    // The rectangle is clipped to the image first, so a rectangle partly outside counts only its
    // inside pixels and one wholly outside gives 0.
    const QRect c = r.intersected(img.rect());
    for (int y = c.top(); y <= c.bottom(); y += 2)
        for (int x = c.left(); x <= c.right(); x += 2)
            seen.insert(img.pixel(x, y));
    return int(seen.size());
}

// Passes everything on to the window's report adapter and notes the state
// of the transport buttons while the pictures and texts are taken.
class WatchingHost final : public ReportHost {
public:
    // inner_ is the window's own report adapter; every override hands the call on to it unchanged,
    // and only strip() also records something.
    explicit WatchingHost(TFormMain &w) : w_(w), inner_(w.reportHost()) {}
    bool isPlayDown() const override { return inner_.isPlayDown(); }
    bool isStopDown() const override { return inner_.isStopDown(); }
    void setPlayDown() override { inner_.setPlayDown(); }
    void setStopDown() override { inner_.setStopDown(); }
    void playAction() override { inner_.playAction(); }
    void stopAction() override { inner_.stopAction(); }
    int selectedCount() const override { return inner_.selectedCount(); }
    // strip() is const in ReportHost, hence the mutable fields below; it is called once per region
    // while the report is collected.
    ReportStrip strip(int k) const override
    {
        // OR-ed in, so a single strip taken while play was down leaves the flag set for the whole
        // report.
        playDuringTaking |= w_.isPlayDown();
        const PlotStrip *s = w_.plotStrip(k);
        // One count per call, so the list's length tells how many strips the report took.
        pointsWhileTaking.append(s->pointCount());
        return inner_.strip(k);
    }
    EcuType detectedEcuType() const override { return inner_.detectedEcuType(); }
    Lang interfaceLanguage() const override { return inner_.interfaceLanguage(); }

    mutable bool playDuringTaking = false;
    mutable QList<int> pointsWhileTaking;

private:
    TFormMain &w_;
    ReportHost &inner_;
};

} // namespace

class TstIntegration : public QObject {
    Q_OBJECT

    WindowTestEnv env;

    // Tab 1 is the parameter tab ("Params" in English), where the plot strips are.
    static QTabWidget *tabs(TFormMain &w) { return child<QTabWidget>(&w, "PageControl1"); }

    // Makes the plot area `h` pixels high.  At the window's minimum size
    // the area is taller than that with this platform's fonts, so the area
    // is capped and the window made tall enough to reach the cap.
    static bool setPlotAreaHeight(TFormMain &w, int h)
    {
        QWidget *area = child<QWidget>(&w, "mPanel1");
        // With the maximum capped at h, the area cannot grow past h; if it is still shorter, the
        // window grows by the shortfall, e.g. an area of 300 px and h = 345 makes the window 45 px
        // taller.
        area->setMaximumHeight(h);
        if (area->height() < h)
            w.resize(w.width(), w.height() + h - area->height());
        (void)QTest::qWaitFor([&] { return area->height() == h; }, 5000);
        if (area->height() != h)
            qWarning() << "plot area" << area->size() << "window" << w.size();
        return area->height() == h;
    }

    // Opens the parameter set through btSets and runs `act` on it.
    static bool runParSet(TFormMain &w, const std::function<void(TfmParSet *)> &act)
    {
        // The driver is set up before the click because mouseClick does not return until the
        // dialog's exec() ends; the driver's timer fires inside that nested loop. A dialog of
        // another class would reach act as null.
        ModalDriver drive(QStringLiteral("fmParSet"), [&](QDialog *d) { act(qobject_cast<TfmParSet *>(d)); });
        QTest::mouseClick(child<QPushButton>(&w, "btSets"), Qt::LeftButton);
        // Success needs all three: the dialog came up, it was closed by act rather than by the
        // driver's forced reject, and no modal dialog is left open.
        return drive.seen() && !drive.timedOut() && !QApplication::activeModalWidget();
    }

    static bool runSettings(TFormMain &w, const std::function<void(QDialog *)> &act)
    {
        // Same pattern as runParSet, but the settings dialog is opened by the btConfig tool
        // button.
        ModalDriver drive(QStringLiteral("fmSettings"), act);
        QTest::mouseClick(child<QToolButton>(&w, "btConfig"), Qt::LeftButton);
        return drive.seen() && !drive.timedOut() && !QApplication::activeModalWidget();
    }

private slots:
    // Stored settings from the previous test are wiped before each one, so every window starts
    // from the defaults.
    void init() { env.clear(); }

    // ---- parameter set -------------------------------------------------------

    void parSetOkLaysOutStripsOverPlotArea_data()
    {
        QTest::addColumn<QList<int>>("codes");
        QTest::addColumn<int>("height");
        QTest::addColumn<QList<int>>("tops");
        QTest::addColumn<int>("strip");
        // Three strips share 345 px evenly: 345 / 3 = 115, tops at 0, 115 and 230.
        QTest::newRow("three on 345") << QList<int>{0, 1, 2} << 345 << QList<int>{0, 115, 230} << 115;
        QTest::newRow("three, not first codes") << QList<int>{3, 6, 10} << 345 << QList<int>{0, 115, 230} << 115;
        // Two strips get 345 / 2 = 172 px each with tops 0 and 172, using 344 px and leaving one
        // pixel unused at the bottom.
        QTest::newRow("two on 345 (odd pixel left)") << QList<int>{4, 8} << 345 << QList<int>{0, 172} << 172;
    }
    void parSetOkLaysOutStripsOverPlotArea()
    {
        QFETCH(QList<int>, codes);
        QFETCH(int, height);
        QFETCH(QList<int>, tops);
        QFETCH(int, strip);
        auto w = makeWindow(nullptr);
        QVERIFY(w);
        tabs(*w)->setCurrentIndex(1);
        QCOMPARE(tabs(*w)->currentIndex(), 1);
        QVERIFY(setPlotAreaHeight(*w, height));
        // First all seven strips, so the later OK has strips to hide.
        QVERIFY(runParSet(*w, [](TfmParSet *d) {
            chooseParameters(d, {0, 1, 2, 3, 4, 5, 6});
            child<QPushButton>(d, "Button1")->click();
        }));
        // All seven strips are shown after the first OK, so the second OK must really hide the
        // surplus ones.
        for (int i = 0; i < 7; ++i)
            QVERIFY(w->plotStrip(i)->isVisible());
        QVERIFY(runParSet(*w, [&](TfmParSet *d) {
            chooseParameters(d, codes);
            // The dialog reports its codes in the order checked here, which matches the ascending
            // lists in the data rows.
            QCOMPARE(d->checkedCodes(), codes);
            child<QPushButton>(d, "Button1")->click();
        }));
        QCOMPARE(w->selectedParamCodes(), codes);
        const int n = int(codes.size());
        const int width = child<QWidget>(w.get(), "mPanel1")->width();
        for (int i = 0; i < 7; ++i) {
            PlotStrip *s = w->plotStrip(i);
            // Strips are filled in the order of the chosen codes: strip i shows codes[i], whose
            // hint is its label's tooltip, and strips from n up stay hidden.
            if (i < n) {
                QVERIFY(s->isVisible());
                QCOMPARE(s->geometry(), QRect(0, tops[i], width, strip));
                QCOMPARE(s->label()->toolTip(), w->paramHint(codes[i]));
            } else {
                QVERIFY2(s->isHidden(), qPrintable(QString::number(i + 1)));
            }
        }
    }

    void parSetCloseBoxKeepsPreviousSet()
    {
        auto w = makeWindow(nullptr);
        QVERIFY(w);
        tabs(*w)->setCurrentIndex(1);
        QVERIFY(setPlotAreaHeight(*w, 345));
        QVERIFY(runParSet(*w, [](TfmParSet *d) {
            chooseParameters(d, {0, 1, 2});
            child<QPushButton>(d, "Button1")->click();
        }));
        QCOMPARE(w->selectedParamCodes(), (QList<int>{0, 1, 2}));
        // The stored file is read byte for byte so the close box can be shown to write nothing at
        // all.
        QFile conf(env.confFile());
        QVERIFY(conf.open(QIODevice::ReadOnly));
        const QByteArray storedBefore = conf.readAll();
        conf.close();
        QList<QRect> before;
        for (int i = 0; i < 7; ++i)
            before.append(w->plotStrip(i)->isVisible() ? w->plotStrip(i)->geometry() : QRect());

        bool changedInDialog = false;
        QVERIFY(runParSet(*w, [&](TfmParSet *d) {
            chooseParameters(d, {5, 7, 8, 9});
            // Proves the dialog really held a different set before the close box, so an unchanged
            // result below is down to closing without OK.
            changedInDialog = d->checkedCodes() == QList<int>{5, 7, 8, 9};
            d->close(); // the close box
        }));
        QVERIFY(changedInDialog);
        QCOMPARE(w->selectedParamCodes(), (QList<int>{0, 1, 2}));
        for (int i = 0; i < 7; ++i)
            QCOMPARE(w->plotStrip(i)->isVisible() ? w->plotStrip(i)->geometry() : QRect(), before[i]);
        QVERIFY(conf.open(QIODevice::ReadOnly));
        QCOMPARE(conf.readAll(), storedBefore);
        // A fresh opening shows the kept set again.
        QList<int> reopened;
        QVERIFY(runParSet(*w, [&](TfmParSet *d) {
            reopened = d->checkedCodes();
            d->close();
        }));
        QCOMPARE(reopened, (QList<int>{0, 1, 2}));
    }

    // ---- settings ------------------------------------------------------------

    void settingsEnglishAtOnceAndAxisOff()
    {
        auto w = makeWindow(nullptr);
        QVERIFY(w);
        auto *btConn = child<QToolButton>(w.get(), "btConn");
        // The window starts in Russian, the default language of a fresh settings folder.
        QCOMPARE(btConn->toolTip(), QStringLiteral("Установить связь"));
        QCOMPARE(tabs(*w)->tabText(1), QStringLiteral("Параметры"));
        for (int i = 0; i < 7; ++i)
            QVERIFY(w->plotStrip(i)->valueLabelsShown());

        QString titleBefore, titleAfter, groupBefore, groupAfter, hintSeen, tabSeen;
        QVERIFY(runSettings(*w, [&](QDialog *d) {
            titleBefore = d->windowTitle();
            groupBefore = child<QGroupBox>(d, "ComRadioGroup1")->title();
            // item1 of RadioGroup1 selects English; the texts read right after the click show the
            // main window and the dialog relabelled before OK.
            child<QRadioButton>(d, "RadioGroup1_item1")->click();
            // The main window follows while the dialog is still open.
            hintSeen = btConn->toolTip();
            tabSeen = tabs(*w)->tabText(1);
            titleAfter = d->windowTitle();
            groupAfter = child<QGroupBox>(d, "ComRadioGroup1")->title();
            auto *axis = child<QCheckBox>(d, "CheckBox1");
            // Value labels are on by default, as checked on every strip above.
            QVERIFY(axis->isChecked());
            axis->click();
            child<QPushButton>(d, "Button1")->click();
        }));
        QCOMPARE(hintSeen, QStringLiteral("Connect"));
        QCOMPARE(tabSeen, QStringLiteral("Params"));
        QCOMPARE(tabs(*w)->tabText(0), QStringLiteral("ECU"));
        QCOMPARE(tabs(*w)->tabText(2), QStringLiteral("Errors"));
        QCOMPARE(titleBefore, QStringLiteral("Настройки"));
        // The title follows at once too.
        QCOMPARE(titleAfter, QStringLiteral("Settings"));
        QCOMPARE(groupBefore, QStringLiteral(" COM-порт "));
        QCOMPARE(groupAfter, QStringLiteral(" COM-port "));
        QCOMPARE(w->interfaceLanguage(), Lang::English);
        for (int i = 0; i < 7; ++i)
            QVERIFY2(!w->plotStrip(i)->valueLabelsShown(), qPrintable(QString::number(i + 1)));
        // AxisY is read through QSettings as a boolean, so whatever text the window stores for it
        // must convert to false.
        QCOMPARE(QSettings(env.confFile(), QSettings::IniFormat).value("AxisY").toBool(), false);
        QCOMPARE(env.stored("IFace"), QStringLiteral("ENG"));

        // The next opening carries the title of the new language.
        QString nextTitle;
        bool axisShownUnchecked = false;
        QVERIFY(runSettings(*w, [&](QDialog *d) {
            nextTitle = d->windowTitle();
            axisShownUnchecked = !child<QCheckBox>(d, "CheckBox1")->isChecked();
            d->close();
        }));
        QCOMPARE(nextTitle, QStringLiteral("Settings"));
        QVERIFY(axisShownUnchecked);
    }

    void settingsCloseBoxKeepsLanguageOnly()
    {
        auto w = makeWindow(nullptr);
        QVERIFY(w);
        // The first opening stores the defaults.
        QVERIFY(runSettings(*w, [](QDialog *d) { d->close(); }));
        // Closing the first opening with the close box still writes the default port and ECU type.
        QCOMPARE(env.stored("COMPort"), QStringLiteral("0"));
        QCOMPARE(env.stored("DetermType"), QStringLiteral("3"));
        QCOMPARE(QSettings(env.confFile(), QSettings::IniFormat).value("AxisY").toBool(), true);
        const bool portPathBefore = env.has("PortPath");
        QVERIFY(runSettings(*w, [&](QDialog *d) {
            // The comments on the right name what each control sets, as the assertions below
            // check.
            child<QRadioButton>(d, "RadioGroup1_item1")->click();       // English
            child<QRadioButton>(d, "RadioGroup2_item1")->click();       // M1.5
            child<QCheckBox>(d, "CheckBox1")->click();                  // axis off
            QTest::keyClicks(child<QLineEdit>(d, "edPortPath"), QStringLiteral("/dev/ttyKalverinNone"));
            d->close();
        }));
        // Language and ECU type act at once; port and axis are lost.
        QCOMPARE(w->interfaceLanguage(), Lang::English);
        QCOMPARE(child<QToolButton>(w.get(), "btConn")->toolTip(), QStringLiteral("Connect"));
        // The ECU type takes effect in the window at once (item1 gives setting 1), though it is
        // stored later, and then as "2".
        QCOMPARE(w->ecuTypeSetting(), 1);
        for (int i = 0; i < 7; ++i)
            QVERIFY(w->plotStrip(i)->valueLabelsShown());
        QCOMPARE(env.stored("COMPort"), QStringLiteral("0"));
        QCOMPARE(env.has("PortPath"), portPathBefore);
        QVERIFY(env.stored("PortPath").isEmpty());
        // AxisY may be stored in either of two spellings, so both "0" and "false" are ruled out.
        QVERIFY(env.stored("AxisY") != QStringLiteral("0") && env.stored("AxisY") != QStringLiteral("false"));
        // Starts as a non-empty marker so that a dialog that never came up cannot pass the isEmpty
        // check below.
        QString typedSeen = QStringLiteral("unset");
        QVERIFY(runSettings(*w, [&](QDialog *d) {
            typedSeen = child<QLineEdit>(d, "edPortPath")->text();
            d->close();
        }));
        QVERIFY(typedSeen.isEmpty());
        // The language is live but not yet stored; only closing the window writes IFace and
        // DetermType.
        QVERIFY(env.stored("IFace") != QStringLiteral("ENG"));
        // Language and ECU type are written when the program closes.
        w->close();
        QCOMPARE(env.stored("IFace"), QStringLiteral("ENG"));
        QCOMPARE(env.stored("DetermType"), QStringLiteral("2"));
    }

    void settingsTypedPathOpenedByNextConnect()
    {
        emu::EmuConfig cfg = emu::defaultConfig(EcuML41);
        // The virtual port offers a device path that the window opens like a real serial port; an
        // empty path means it could not be created, and errorString says why.
        VirtualEcuPort ecu(cfg);
        const QString path = ecu.devicePath();
        QVERIFY2(!path.isEmpty(), qPrintable(ecu.errorString()));
        // No endpoint chooser: the window opens whatever the settings name.
        auto w = makeWindow(nullptr);
        QVERIFY(w);
        int positions = -1, chosen = -1;
        QVERIFY(runSettings(*w, [&](QDialog *d) {
            auto *s = qobject_cast<TfmSettings *>(d);
            QTest::keyClicks(child<QLineEdit>(d, "edPortPath"), path);
            positions = s->portCount();
            chosen = s->selectedPort();
            child<QPushButton>(d, "Button1")->click();
        }));
        // Typing a path moves the port choice to the last position, the one that stands for a
        // typed path.
        QCOMPARE(chosen, positions - 1);
        QCOMPARE(env.stored("PortPath"), path);
        QCOMPARE(env.stored("COMPort"), QString::number(chosen));
        // Kept for the next opening.
        QString shown;
        QVERIFY(runSettings(*w, [&](QDialog *d) {
            shown = child<QLineEdit>(d, "edPortPath")->text();
            d->close();
        }));
        QCOMPARE(shown, path);
        QVERIFY(connectAndIdentify(*w));
        // With no endpoint chooser the connection goes through the typed device path, so the
        // window does not count it as virtual.
        QVERIFY(!w->isVirtualConnection());
        // The identification fields may be shown with spaces, which are stripped before comparing
        // with the emulator's identity.
        QCOMPARE(child<QLineEdit>(w.get(), "edBoschN")->text().remove(' '), cfg.ident.bosch);
        QCOMPARE(child<QLineEdit>(w.get(), "edEPROM")->text().remove(' '), cfg.ident.eprom);
        QCOMPARE(child<QLineEdit>(w.get(), "edACode")->text(), cfg.ident.alpha);
        w->close();
    }

    // ---- report --------------------------------------------------------------

    void printWhileLiveFreezesThenPlaysAgain()
    {
        EmuHandle h;
        auto w = makeWindow(&h);
        QVERIFY(w);
        QVERIFY(connectAndIdentify(*w));
        tabs(*w)->setCurrentIndex(1);
        QVERIFY(w->isPlayDown());
        const int n = w->selectedCount();
        QVERIFY(n > 0);
        // A few samples must be on the chart before the report, or the pictures would have nothing
        // to show.
        QTRY_VERIFY_WITH_TIMEOUT(w->plotStrip(0)->pointCount() >= 4, 30000);

        WatchingHost host(*w);
        const ReportPage page = collectReport(host, QDate(2026, 3, 14));
        // The report pauses the display while it takes the strips: play must never be seen down
        // during any strip call.
        QVERIFY(!host.playDuringTaking);
        QCOMPARE(int(host.pointsWhileTaking.size()), n);
        // Play was down before the report, so it is down again afterwards, with stop released.
        QVERIFY(w->isPlayDown());
        QVERIFY(!w->isStopDown());
        QCOMPARE(int(page.regions.size()), n);
        for (const auto &r : page.regions) {
            QCOMPARE(r.picture.size(), QSize(kReportPictureWidth, reportPictureHeight(n)));
            // More than two colours rules out a picture that is only background and one line
            // colour, such as an empty frame.
            QVERIFY(colourCount(r.picture, r.picture.rect()) > 2);
            QVERIFY(!r.name.isEmpty());
        }
        // The display runs on after the pictures.
        const int after = w->plotStrip(0)->pointCount();
        // Two or more new points show that sampling resumed after the report, not just one pending
        // sample arriving.
        QTRY_VERIFY_WITH_TIMEOUT(w->plotStrip(0)->pointCount() > after + 1, 30000);

        QTemporaryDir out;
        const QString pdf = out.filePath("report.pdf");
        QString error;
        QVERIFY2(saveReportPdf(page, pdf, &error), qPrintable(error));
        const int dpi = 40;
        // pdftoppm with -singlefile writes the first page as page.png next to the PDF, here at 40
        // dpi.
        QVERIFY(runTool("pdftoppm", {"-r", QString::number(dpi), "-png", "-singlefile", pdf, out.filePath("page")}));
        const QImage rendered(out.filePath("page.png"));
        QVERIFY(!rendered.isNull());
        QVERIFY(rendered.width() > rendered.height()); // landscape
        // Millimetres to pixels at the render resolution: 254 mm at 40 dpi is 254 / 25.4 * 40 =
        // 400 px.
        auto toPx = [dpi](double mm) { return int(mm / 25.4 * dpi); };
        for (int k = 0; k < n; ++k) {
            const QRectF mm = reportPictureRectMm(n, k);
            // The rectangle is shrunk by one pixel on every side so that rounding at the edges
            // cannot pull in pixels from outside the picture.
            const QRect px(toPx(mm.left()) + 1, toPx(mm.top()) + 1, toPx(mm.width()) - 2, toPx(mm.height()) - 2);
            QVERIFY2(colourCount(rendered, px) > 2, qPrintable(QStringLiteral("region %1").arg(k)));
        }
        // A failed pdftotext run gives empty text, which fails the checks below.
        const QString text = QString::fromUtf8(runTool("pdftotext", {"-enc", "UTF-8", pdf, "-"}).value_or(QByteArray()));
        QVERIFY(text.contains(QStringLiteral("KALVERIN")));
        QVERIFY2(text.contains(reportDateText(QDate(2026, 3, 14), page.language)), qPrintable(text));
        QVERIFY(!page.refreshLine.isEmpty());
        // Both sides are simplified because the extracted text may break and space lines
        // differently from the source string.
        QVERIFY2(text.simplified().contains(page.refreshLine.simplified()), qPrintable(text));
        for (const auto &r : page.regions)
            QVERIFY2(text.contains(r.name.section(' ', 0, 0)), qPrintable(r.name));
        w->close();
    }

    void printWhileStoppedShowsMarkerValues()
    {
        EmuHandle h;
        auto w = makeWindow(&h);
        QVERIFY(w);
        QVERIFY(connectAndIdentify(*w));
        tabs(*w)->setCurrentIndex(1);
        QVERIFY(w->isPlayDown());
        QTRY_VERIFY_WITH_TIMEOUT(w->plotStrip(0)->pointCount() >= 8, 40000);
        // With stop down the chart no longer moves, so a click can place the marker at a known
        // sample.
        w->pressStop();
        QVERIFY(w->isStopDown());
        QTest::qWait(300);
        const int n = w->selectedCount();

        // Left click on the first chart at sample 53 places the marker.
        PlotStrip *first = w->plotStrip(0);
        // Replotting first makes coordToPixel use the axis range and layout as drawn now.
        first->plot()->replot();
        const double px = first->plot()->xAxis->coordToPixel(53.0);
        const int y = first->plot()->height() / 2;
        QTest::mouseClick(first->plot(), Qt::LeftButton, {}, QPoint(int(px), y));
        QVERIFY(first->markerVisible());
        // The marker may land a fraction off the click, so it is rounded and allowed one sample
        // either way of 53.
        const int x = int(std::nearbyint(first->markerX()));
        QVERIFY2(qAbs(x - 53) <= 1, qPrintable(QString::number(first->markerX())));

        const QList<int> codes = w->selectedParamCodes();
        QStringList markerValues;
        for (int i = 0; i < n; ++i) {
            PlotStrip *s = w->plotStrip(i);
            // The value box of each strip must show exactly what FormatParamsData gives for that
            // strip's code at the marker's sample.
            const QString expected = TFormMain::FormatParamsData(codes[i], x, s);
            QVERIFY(!expected.isEmpty());
            QCOMPARE(s->valueBox()->text(), expected);
            markerValues.append(expected);
        }
        // Here the window's own adapter is used; since stop was down, the marker values, not live
        // ones, go into the regions.
        const ReportPage page = collectReport(w->reportHost(), QDate(2026, 3, 14));
        // Stop was down, so the display plays again once the page is taken.
        QVERIFY(w->isPlayDown());
        QCOMPARE(int(page.regions.size()), n);
        for (int i = 0; i < n; ++i)
            QCOMPARE(page.regions[i].value, markerValues[i]);

        QTemporaryDir out;
        const QString pdf = out.filePath("marker.pdf");
        QVERIFY(saveReportPdf(page, pdf));
        const QString text = QString::fromUtf8(runTool("pdftotext", {"-enc", "UTF-8", pdf, "-"}).value_or(QByteArray()));
        QVERIFY(!text.isEmpty());
        for (const QString &v : markerValues)
            QVERIFY2(text.contains(v), qPrintable(v));
        w->close();
    }
};

// QTEST_MAIN builds a full application object, which the main window and its dialogs need.
QTEST_MAIN(TstIntegration)
#include "tst_integration.moc"
