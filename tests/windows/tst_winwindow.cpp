// The main window on Windows' own platform (run on a display under a
// window manager): it connects to the built-in virtual ML4.1, which
// reaches it through the in-process line, plots its values, and when the
// desktop session ends (the logoff's WM_QUERYENDSESSION) or the console it
// was started from sends Ctrl+Break or closes, with an actuator running,
// the actuator is switched off on the wire and the ECU answers the query
// after it.  A picture of the plotting window is left beside
// the build for the README, and the report of what it shows as a PDF.
#include "ConsoleEvents.h"
#include "PlotStrip.h"
#include "SignalClose.h"
#include "Report.h"

#include <qcustomplot.h>
#include "TFormMain.h"
#include "VirtualEcuHandle.h"
#include "VirtualEcuPort.h"

#include <QApplication>
#include <QDialog>
#include <QDate>
#include <QRegularExpression>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include <memory>
#include <mutex>
#include <thread>

#include <windows.h>

using namespace kalverin;

namespace {

struct Wire {
    std::mutex m;
    QList<int> titles; // negative: the ECU's blocks
    QList<int> copy()
    {
        std::lock_guard<std::mutex> l(m);
        return titles;
    }
};

PortEndpointFactory tracedVirtual(std::shared_ptr<Wire> wire, bool paced)
{
    emu::EmuConfig cfg = emu::defaultConfig(EcuML41);
    cfg.realtime = paced;
    return virtualEcuFactory(cfg, [wire](std::shared_ptr<emu::EcuEmulator> e) {
        e->setTraceSink([wire](bool fromEcu, const QByteArray &b, qint64) {
            if (b.size() < 3)
                return;
            std::lock_guard<std::mutex> l(wire->m);
            wire->titles.append(fromEcu ? -int(quint8(b[2])) : int(quint8(b[2])));
        });
    });
}

QTabWidget *tabs(TFormMain &w)
{
    return w.findChild<QTabWidget *>(QStringLiteral("PageControl1"));
}

} // namespace

class TstWinWindow : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QDir::setCurrent(QStringLiteral(KALVERIN_SOURCE_DIR "/data"));
        QSettings reg(QStringLiteral("HKEY_CURRENT_USER\\SOFTWARE\\Kalverin"), QSettings::NativeFormat);
        reg.setValue(QStringLiteral("IFace"), QStringLiteral("ENG"));
        reg.sync();
    }
    // A connection Qt could not make is a feature that silently does nothing.
    void init() { QTest::failOnWarning(QRegularExpression(QStringLiteral("QObject::connect"))); }

    void connectsAndPlots()
    {
        auto wire = std::make_shared<Wire>();
        TFormMain w;
        w.setEndpointChooser([wire](int, bool *isVirtual, QString *) {
            *isVirtual = true;
            return tracedVirtual(wire, true);
        });
        w.resize(1024, 740);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("windows"));
        QVERIFY(connectAndIdentify(w));
        QCOMPARE(w.detectedEcuType(), int(EcuML41));
        tabs(w)->setCurrentIndex(1);
        QVERIFY(w.isPlayDown());
        PlotStrip *s = w.plotStrip(0);
        // Some thirty sweeps at a car's pace: a curve one can see.
        QTRY_VERIFY_WITH_TIMEOUT(s->pointCount() >= 30, 60000);
        QVERIFY(!s->valueBox()->text().isEmpty());
        // A click on the running strip stops the display there (the
        // strip's mouse reaches the window through the plot's signals).
        QCustomPlot *plot = s->plot();
        const QRect area = plot->axisRect()->rect();
        const QPoint at(area.left() + area.width() / 2, area.center().y());
        QTest::mousePress(plot, Qt::LeftButton, Qt::NoModifier, at);
        QTest::mouseRelease(plot, Qt::LeftButton, Qt::NoModifier, at);
        QVERIFY(w.isStopDown());
        const QString shot = QCoreApplication::applicationDirPath() + QStringLiteral("/../kalverin-windows.png");
        QVERIFY(w.grab().save(shot));
        qInfo("picture of the plotting window: %s", qPrintable(QDir::toNativeSeparators(shot)));

        // The report of what the window shows, as a PDF, with the texts it
        // must hold beside it: the end-to-end check reads both back on the
        // build machine and compares them with the Linux build's page.
        const ReportPage page = collectReport(w.reportHost(), QDate(2026, 1, 2));
        QCOMPARE(page.regions.size(), w.selectedCount());
        const QString pdf = QCoreApplication::applicationDirPath() + QStringLiteral("/../kalverin-windows-report.pdf");
        QString error;
        QVERIFY2(saveReportPdf(page, pdf, &error), qPrintable(error));
        QFile texts(QCoreApplication::applicationDirPath() + QStringLiteral("/../kalverin-windows-report.txt"));
        QVERIFY(texts.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QStringList lines{page.dateText};
        for (const auto &r : page.regions)
            lines << r.name;
        texts.write(lines.join(QLatin1Char('\n')).toUtf8() + '\n');
        texts.close();
        w.close();
    }

    // Windows asks every window whether the session may end before a
    // logoff or shutdown, and may end the program without a close after
    // it: the actuator is off on the wire by then.
    void endOfSessionSwitchesTheActuatorOff_data()
    {
        QTest::addColumn<int>("way");
        QTest::newRow("logoff (WM_QUERYENDSESSION)") << int(Logoff);
        QTest::newRow("console closed") << int(ConsoleClosed);
        QTest::newRow("Ctrl+Break") << int(CtrlBreak);
    }

    void endOfSessionSwitchesTheActuatorOff()
    {
        QFETCH(int, way);
        auto wire = std::make_shared<Wire>();
        auto w = std::make_unique<TFormMain>();
        // As the program's main installs it.
        SignalClose onSignal([&w](int) { w->closeOnSignal(); });
        QVERIFY(onSignal.isActive());
        w->setEndpointChooser([wire](int, bool *isVirtual, QString *) {
            *isVirtual = true;
            return tracedVirtual(wire, false);
        });
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        QVERIFY(connectAndIdentify(*w));
        tabs(*w)->setCurrentIndex(1);
        bool driven = false;
        LRESULT answer = 0;
        bool taken = false;
        bool returned = false;
        QList<int> atReturn; // the wire when the handler gave the system back its thread
        QTimer::singleShot(0, [&] {
            QWidget *d = QApplication::activeModalWidget();
            if (!d || d->objectName() != QLatin1String("fmDevicesActivate"))
                return;
            QTest::mouseClick(d->findChild<QPushButton *>(QStringLiteral("btOn")), Qt::LeftButton);
            driven = QTest::qWaitFor([&] { return wire->copy().contains(0x04); }, 10000);
            if (driven && way == Logoff) {
                answer = SendMessageW(reinterpret_cast<HWND>(w->winId()), WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF);
            } else if (driven) {
                // The system calls the handler on a thread of its own.
                std::thread system([&] {
                    taken = ConsoleEvents::handle(way == ConsoleClosed ? CTRL_CLOSE_EVENT : CTRL_BREAK_EVENT);
                    atReturn = wire->copy();
                    returned = true;
                });
                QTest::qWaitFor([&] { return returned; }, 10000);
                system.join();
            }
            if (d->isVisible())
                static_cast<QDialog *>(d)->reject();
        });
        QTest::mouseClick(w->findChild<QPushButton *>(QStringLiteral("btDevices")), Qt::LeftButton);
        QVERIFY(driven);
        if (way == Logoff)
            QVERIFY(answer != 0); // the program lets the session end
        else
            QVERIFY(taken);
        QTRY_VERIFY_WITH_TIMEOUT(!w->session().connectionActive(), 20000);
        // After a close the system ends the process once the handler
        // returns: the off and the ECU's answer must be on the wire by then.
        const QList<int> titles = way == ConsoleClosed ? atReturn : wire->copy();
        const int lastOn = titles.lastIndexOf(0x04);
        QVERIFY(lastOn >= 0);
        const int off = titles.indexOf(title::FaultRead, lastOn);
        QVERIFY2(off > lastOn, qPrintable(QStringLiteral("%1 blocks after the last actuator block")
                                              .arg(titles.size() - lastOn - 1)));
        QVERIFY(titles.indexOf(-int(title::FaultAnswer), off) > off);
        if (way == Logoff) {
            // The logoff may still be cancelled: the window connects again.
            QVERIFY(connectAndIdentify(*w));
        } else {
            QVERIFY(!w->isVisible());
        }
    }

private:
    enum Way { Logoff, ConsoleClosed, CtrlBreak };
};

QTEST_MAIN(TstWinWindow)
#include "tst_winwindow.moc"
