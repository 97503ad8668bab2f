// Pictures of the tabs while connected to the virtual ECU, in each
// language, at 1024 x 768 (the smallest screen a workshop laptop has).  Written to $KALVERIN_SCREENSHOT_DIR when it is set, else to a
// temporary folder; the test checks that each picture shows a filled window.
#include "WindowTestEnv.h"

#include "PlotStrip.h"
#include "TFormMain.h"
#include "VirtualEcuHandle.h"

#include <QImage>
#include <QLabel>
#include <QTabWidget>
#include <QTreeWidget>
#include <QtTest>

#include <memory>

using namespace kalverin;

class TstScreenshots : public QObject {
    Q_OBJECT

    WindowTestEnv env;

    static int distinctColours(const QImage &img)
    {
        QSet<QRgb> c;
        for (int y = 0; y < img.height(); y += 4)
            for (int x = 0; x < img.width(); x += 4)
                c.insert(img.pixel(x, y));
        return c.size();
    }

private slots:
    void tabs_data()
    {
        QTest::addColumn<QString>("iface");
        QTest::addColumn<QString>("suffix");
        QTest::newRow("English") << "ENG" << "en";
        QTest::newRow("Russian") << "RUS" << "ru";
        QTest::newRow("German") << "DEU" << "de";
    }
    void tabs()
    {
        QFETCH(QString, iface);
        QFETCH(QString, suffix);
        env.clear();
        env.set("IFace", iface);
        for (const char *f : {"ES", "IGN", "CT", "O2"})
            env.set(QString::fromLatin1(f), 1);
        QTemporaryDir fallback;
        QString outDir = qEnvironmentVariable("KALVERIN_SCREENSHOT_DIR");
        if (outDir.isEmpty())
            outDir = fallback.path();
        QDir().mkpath(outDir);

        TFormMain w;
        w.resize(1024, 768);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        w.resize(1024, 768);
        // The ECU tab is shot once its boxes are filled.
        QVERIFY(connectAndIdentify(w, 60000));
        auto *lInfo = w.findChild<QLabel *>("lInfo");
        auto *tabs = w.findChild<QTabWidget *>("PageControl1");

        const auto shoot = [&](const QString &name) {
            w.replotDirtyStrips();
            QCoreApplication::processEvents();
            const QImage img = w.grab().toImage();
            const QString file = QDir(outDir).filePath(QStringLiteral("kalverin-%1-%2.png").arg(name, suffix));
            QVERIFY(img.save(file));
            QVERIFY(QFileInfo(file).size() > 1000);
            QCOMPARE(img.size(), w.size() * w.devicePixelRatio());
            QVERIFY(distinctColours(img) > 8);
        };
        shoot("ecu");
        tabs->setCurrentIndex(1);
        QTRY_VERIFY2_WITH_TIMEOUT(w.plotStrip(0)->pointCount() >= 25,
                                  qPrintable(QStringLiteral("%1 points, connected %2, status '%3'")
                                                 .arg(w.plotStrip(0)->pointCount())
                                                 .arg(w.isConnected())
                                                 .arg(lInfo->text())),
                                  60000);
        shoot("params");
        tabs->setCurrentIndex(2);
        QTRY_VERIFY_WITH_TIMEOUT(w.findChild<QTreeWidget *>("lvErr")->topLevelItemCount() > 0, 20000);
        shoot("errors");
        tabs->setCurrentIndex(3);
        shoot("checks");
        w.close();
    }
};

QTEST_MAIN(TstScreenshots)
#include "tst_screenshots.moc"
