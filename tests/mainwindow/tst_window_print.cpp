// The strips of a running display against the virtual ECU: what Print
// takes after a guided check, and where the first click on a running plot
// puts the marker.
#include "WindowTestEnv.h"

#include "EmuConfig.h"
#include "GuidedChecks.h"
#include "PlotStrip.h"
#include "Report.h"
#include "TFormMain.h"
#include "VirtualEcuHandle.h"

#include <qcustomplot.h>

#include <QLineEdit>
#include <QTabWidget>
#include <QToolButton>
#include <QtTest>

#include <cmath>
#include <memory>

using namespace kalverin;

Q_DECLARE_METATYPE(kalverin::CheckKind)

namespace {

// Dark pixels well inside the chart area of a picture drawn from a strip:
// the curve (the frame lines lie on the area's edge, the grid is grey).
int curvePixels(const QImage &picture, const QRect &area)
{
    int n = 0;
    for (int y = area.top() + 3; y <= area.bottom() - 3; ++y)
        for (int x = area.left() + 3; x <= area.right() - 3; ++x)
            n += qGray(picture.pixel(x, y)) < 80;
    return n;
}

} // namespace

class TstWindowPrint : public QObject {
    Q_OBJECT

    WindowTestEnv env;

    std::unique_ptr<TFormMain> make(EmuHandle &handle, emu::EmuConfig cfg)
    {
        auto w = std::make_unique<TFormMain>();
        w->setEndpointChooser([&handle, cfg](int, bool *isVirtual, QString *) {
            *isVirtual = true;
            return handle.factory(cfg);
        });
        w->resize(900, 640);
        w->show();
        if (!QTest::qWaitForWindowExposed(w.get()))
            return nullptr;
        w->changeInterfaceLanguage(Lang::English);
        return w;
    }

    static QTabWidget *tabs(TFormMain &w) { return w.findChild<QTabWidget *>("PageControl1"); }

    // Lets the queued sweeps in and draws what is pending.
    static void settle(TFormMain &w)
    {
        QCoreApplication::processEvents();
        w.replotDirtyStrips();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
    }

private slots:
    void init() { env.clear(); }

    // After each kind of check, a print from the Parameters tab a moment
    // later takes the strips and values the window shows: the newest
    // samples in view with their curves, the boxes' texts.
    void printAfterCheckTakesWhatTheWindowShows_data()
    {
        QTest::addColumn<CheckKind>("kind");
        for (CheckKind k : allChecks())
            QTest::newRow(qPrintable(checkName(k))) << k;
    }

    void printAfterCheckTakesWhatTheWindowShows()
    {
        QFETCH(CheckKind, kind);
        // Engine speed and the injection pulse: the second is read by no
        // check, so every check shows other parameters on these strips.
        env.set("ES", 1);
        env.set("INJ", 1);
        EmuHandle h;
        auto w = make(h, emu::defaultConfig(EcuML41));
        QVERIFY(w);
        QVERIFY(connectAndIdentify(*w));
        tabs(*w)->setCurrentIndex(1);
        QTRY_VERIFY_WITH_TIMEOUT(w->sampleIndex() > 60, 30000);

        tabs(*w)->setCurrentIndex(3);
        CheckSettings quick;
        quick.windowS = 1;
        quick.waitS = 2;
        QVERIFY(w->session().startCheck(kind, quick));
        QTRY_COMPARE_WITH_TIMEOUT(w->session().checkResults().size(), 1, 30000);
        QCOMPARE(w->session().selectedParamCodes(), (QList<int>{0, 2}));

        // Back on the Parameters tab a few sweeps later.
        tabs(*w)->setCurrentIndex(1);
        const int after = w->sampleIndex();
        QTRY_VERIFY_WITH_TIMEOUT(w->sampleIndex() >= after + 2, 20000);
        settle(*w);

        const int n = w->selectedCount();
        QCOMPARE(n, 2);
        QStringList shownValues;
        QList<QImage> shownPictures;
        const int h1 = reportPictureHeight(n);
        for (int k = 0; k < n; ++k) {
            PlotStrip *s = w->plotStrip(k);
            QVERIFY(s->isVisible());
            // The window shows the newest sample, and its box that sample's value.
            QVERIFY(s->hasPoints());
            QVERIFY2(s->lastX() >= s->windowMin() && s->lastX() <= s->windowMax(),
                     qPrintable(QStringLiteral("strip %1: newest sample %2, window %3..%4")
                                    .arg(k).arg(s->lastX()).arg(s->windowMin()).arg(s->windowMax())));
            const int code = w->session().selectedParamCodes().at(k);
            QCOMPARE(s->valueBox()->text(), TFormMain::FormatParamsData(code, int(s->lastX()), s));
            shownValues << s->valueBox()->text();
            QImage picture(kReportPictureWidth, h1, QImage::Format_RGB32);
            picture.fill(Qt::white);
            QCPPainter painter(&picture);
            s->plot()->toPainter(&painter, kReportPictureWidth, h1);
            painter.end();
            shownPictures << picture;
        }

        const ReportPage page = collectReport(w->reportHost(), QDate(2026, 1, 2));
        QCOMPARE(page.regions.size(), n);
        for (int k = 0; k < n; ++k) {
            QCOMPARE(page.regions.at(k).value, shownValues.at(k));
            QVERIFY(!page.regions.at(k).value.isEmpty());
            QVERIFY2(page.regions.at(k).picture == shownPictures.at(k), qPrintable(QString::number(k)));
            const QRect area(1, 8, kReportPictureWidth - 1 - 56, h1 - 16);
            const int curve = curvePixels(page.regions.at(k).picture, area);
            QVERIFY2(curve > 10, qPrintable(QStringLiteral("strip %1: %2 curve pixels").arg(k).arg(curve)));
        }
        // The display runs again after the print.
        QVERIFY(w->isPlayDown());
    }

    // The first left click on a running plot: the marker on the sample
    // under the pointer, and every value box that sample's value, also
    // when a sweep under way at the click arrives after it.  Played again
    // and clicked again, the same.
    void firstClickOnRunningPlot_data()
    {
        QTest::addColumn<int>("ecu");
        QTest::newRow("ML4.1") << int(EcuML41);
        QTest::newRow("M1.5") << int(EcuM15);
    }

    void firstClickOnRunningPlot()
    {
        QFETCH(int, ecu);
        env.set("ES", 1);
        env.set("BAT", 1);
        env.set("CT", 1);
        EmuHandle h;
        auto w = make(h, emu::defaultConfig(EcuType(ecu)));
        QVERIFY(w);
        QVERIFY(connectAndIdentify(*w));
        tabs(*w)->setCurrentIndex(1);
        QVERIFY(w->isPlayDown());
        auto *btPlay = w->findChild<QToolButton *>("btPlay");
        const QList<int> codes = w->session().selectedParamCodes();
        QCOMPARE(codes.size(), 3);

        for (int round = 0; round < 3; ++round) {
            if (round > 0)
                QTest::mouseClick(btPlay, Qt::LeftButton);
            const int from = w->sampleIndex();
            QTRY_VERIFY_WITH_TIMEOUT(w->sampleIndex() >= from + 12, 30000);
            settle(*w);
            PlotStrip *clicked = w->plotStrip(round % 3);
            QCustomPlot *plot = clicked->plot();
            const QRect area = plot->axisRect()->rect();
            const QPoint at(area.left() + area.width() * (2 + round) / 10, area.center().y());
            const int expected = int(std::lround(clicked->pixelToSample(at.x())));
            QVERIFY(expected > 50);
            QTest::mousePress(plot, Qt::LeftButton, Qt::NoModifier, at);
            QTest::mouseRelease(plot, Qt::LeftButton, Qt::NoModifier, at);
            QVERIFY(w->isStopDown());
            // Whatever was under way at the click comes in now.
            const int stoppedAt = w->sampleIndex();
            QTest::qWait(1500);
            settle(*w);
            const QString where = QStringLiteral("round %1: clicked sample %2, %3 sweeps after the click")
                                      .arg(round).arg(expected).arg(w->sampleIndex() - stoppedAt);
            for (int k = 0; k < 3; ++k) {
                PlotStrip *s = w->plotStrip(k);
                QVERIFY2(s->markerVisible(), qPrintable(where));
                QVERIFY2(std::lround(s->markerX()) == expected, qPrintable(where));
                // Still under the pointer: the stopped display did not scroll.
                QVERIFY2(std::lround(s->pixelToSample(at.x())) == expected, qPrintable(where));
                const QString value = TFormMain::FormatParamsData(codes.at(k), expected, s);
                QVERIFY2(!value.isEmpty(), qPrintable(where));
                QVERIFY2(s->valueBox()->text() == value,
                         qPrintable(where + QStringLiteral(": strip %1 shows %2, the sample %3")
                                               .arg(k).arg(s->valueBox()->text(), value)));
            }
        }
    }
};

QTEST_MAIN(TstWindowPrint)
#include "tst_window_print.moc"
