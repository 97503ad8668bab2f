// Recordings in the window: a live session against the virtual ECU saved
// as CSV and opened again for review, a file of the command-line tester
// opened, bad files, and the question before an unsaved recording goes.
#include "WindowTestEnv.h"

#include "Decoders.h"
#include "EcuEmulator.h"
#include "EmuConfig.h"
#include "PlotStrip.h"
#include "RecordingCsv.h"
#include "RecordingReview.h"
#include "ParamSelection.h"
#include "Report.h"
#include "TFormMain.h"
#include "VirtualEcuHandle.h"
#include "VirtualEcuPort.h"

#include <qcustomplot.h>

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

#include <algorithm>
#include <cmath>

#include <memory>

using namespace kalverin;

namespace {

QLocale valueLocale()
{
    QLocale l;
    l.setNumberOptions(QLocale::OmitGroupSeparator);
    return l;
}

// Clicks the given button of the next message box with that object name
// as soon as it shows (also when it runs its own modal loop).
void answerBox(const QString &name, QMessageBox::StandardButton button, QString *seenText = nullptr)
{
    auto *poll = new QTimer;
    poll->setInterval(20);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, name, button, seenText] {
        for (QWidget *tl : QApplication::topLevelWidgets()) {
            auto *box = qobject_cast<QMessageBox *>(tl);
            if (!box || box->objectName() != name || !box->isVisible())
                continue;
            if (seenText)
                *seenText = box->text();
            if (QAbstractButton *b = box->button(button))
                b->click();
            poll->deleteLater();
            return;
        }
    });
    poll->start();
}

QMessageBox *visibleBox(const QString &name)
{
    for (QWidget *tl : QApplication::topLevelWidgets())
        if (auto *box = qobject_cast<QMessageBox *>(tl); box && box->objectName() == name && box->isVisible())
            return box;
    return nullptr;
}

void closeBoxes()
{
    for (QWidget *tl : QApplication::topLevelWidgets())
        if (auto *box = qobject_cast<QMessageBox *>(tl); box && box->isVisible())
            box->done(0);
}

// What the markers show along a strip, point by point.
QStringList markerTexts(TFormMain &w, int strip)
{
    QStringList t;
    PlotStrip *s = w.plotStrip(strip);
    const int code = w.selectedParamCodes().at(strip);
    for (int k = 0; k < s->pointCount(); ++k)
        t << TFormMain::FormatParamsData(code, 51 + k, s);
    return t;
}

} // namespace

class TstWindowRec : public QObject {
    Q_OBJECT

    WindowTestEnv env;
    QTemporaryDir files;

    std::unique_ptr<TFormMain> make(bool withEmulator = true)
    {
        auto w = std::make_unique<TFormMain>();
        if (withEmulator) {
            w->setEndpointChooser([](int, bool *isVirtual, QString *) {
                *isVirtual = true;
                return virtualEcuFactory(emu::defaultConfig(EcuML41), nullptr);
            });
        }
        w->resize(800, 600);
        w->show();
        if (!QTest::qWaitForWindowExposed(w.get()))
            return nullptr;
        return w;
    }

    static QTabWidget *tabs(TFormMain &w) { return w.findChild<QTabWidget *>("PageControl1"); }

    // Connects, plays on the parameters tab until `rows` sweeps are
    // recorded, then disconnects.
    static bool recordLive(TFormMain &w, int rows)
    {
        if (!connectAndIdentify(w))
            return false;
        tabs(w)->setCurrentIndex(1);
        if (!QTest::qWaitFor([&] { return w.recordingReview()->recording().rowCount() >= rows; }, 30000))
            return false;
        QTest::mouseClick(w.findChild<QToolButton *>("btConn"), Qt::LeftButton);
        return QTest::qWaitFor([&] { return !w.isConnected() && w.findChild<QToolButton *>("btConn")->isEnabled(); },
                               10000);
    }

    QString writeFile(const QString &name, const QByteArray &bytes)
    {
        const QString path = files.filePath(name);
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return {};
        f.write(bytes);
        return path;
    }

private slots:
    void init()
    {
        env.clear();
        // Three strips, so that the file has several columns.
        env.set("ES", true);
        env.set("INJ", true);
        env.set("CT", true);
    }
    void cleanup() { closeBoxes(); }

    void saveThenOpenEqualsTheLiveRecording()
    {
        auto w = make();
        QVERIFY(w);
        RecordingReview *rev = w->recordingReview();
        auto *btSave = w->findChild<QPushButton *>("btSaveRec");
        auto *btOpen = w->findChild<QPushButton *>("btOpenRec");
        QVERIFY(btSave && btOpen);
        QVERIFY(!btSave->isEnabled()); // nothing recorded yet
        QVERIFY(recordLive(*w, 12));
        const QList<int> codes = w->selectedParamCodes();
        QCOMPARE(codes.size(), 3);
        const Recording live = rev->recording();
        QCOMPARE(live.columns(), codes);
        QVERIFY(rev->unsavedLive());
        // One row per sweep the strips took, in the strips' texts; the last
        // row is what the value boxes showed.
        QList<QStringList> markersBefore;
        for (int c = 0; c < codes.size(); ++c) {
            QCOMPARE(qsizetype(w->plotStrip(c)->pointCount()), live.rowCount());
            markersBefore << markerTexts(*w, c);
        }
        // Offered after the connection ended.
        QVERIFY(btSave->isEnabled());

        const QString path = files.filePath("drive.csv");
        rev->setFileChooser([path](bool save, const QString &) { return save ? path : path; });
        QTest::mouseClick(btSave, Qt::LeftButton);
        QVERIFY2(rev->lastError().isEmpty(), qPrintable(rev->lastError()));
        QVERIFY(!rev->unsavedLive());
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        QCOMPARE(bytes, recordingCsvBytes(live));
        // Where the data came from, then the header as before.
        QVERIFY(bytes.startsWith("# source: virtual\n# port: "));
        QVERIFY(bytes.contains("\n# ecu_type: ML4.1\n# baud: 8861\n"));
        QVERIFY(bytes.contains("\n# program: Kalverin "));
        QVERIFY(bytes.contains("\ntime_s," + live.caption(0).toUtf8() + ','));
        // Times from the first sweep, never going back.
        QCOMPARE(live.timeMs(0), 0);
        for (qsizetype r = 1; r < live.rowCount(); ++r)
            QVERIFY(live.timeMs(r) >= live.timeMs(r - 1));

        // The user had other parameters before; the file brings its own.
        QTest::mouseClick(btOpen, Qt::LeftButton);
        QVERIFY(rev->reviewing());
        QCOMPARE(rev->recording(), live);
        QCOMPARE(w->selectedParamCodes(), codes);
        for (int c = 0; c < codes.size(); ++c) {
            QCOMPARE(markerTexts(*w, c), markersBefore.at(c));
            QCOMPARE(w->plotStrip(c)->valueBox()->text(),
                     live.displayText(live.rowCount() - 1, c, valueLocale()));
            QVERIFY(!w->plotStrip(c)->lossMarkVisible());
        }
        auto *label = w->findChild<QLabel *>("lRecording");
        QVERIFY(label->isVisible());
        QVERIFY(label->text().contains("drive.csv"));
        QVERIFY(label->text().contains(QStringLiteral("не в реальном времени")));
        QVERIFY(!w->findChild<QLabel *>("lLinkLost")->isVisible());
        QCOMPARE(tabs(*w)->currentWidget()->objectName(), QStringLiteral("tsParams"));
        QVERIFY(w->isStopDown());

        // Scrolling as after Stop: rewind runs back to the start.
        QTest::mouseClick(w->findChild<QToolButton *>("btRewind"), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!w->findChild<QTimer *>("Timer1")->isActive(), 20000);
        QCOMPARE(w->plotStrip(0)->windowMin(), 0.0);
        // A marker shows the file's value at its sample.
        w->DrawMarkers(53);
        w->ShowMarkerData();
        QCOMPARE(w->plotStrip(1)->valueBox()->text(), markersBefore.at(1).at(2));

        // Print names the file and starts no live display.
        w->setStopDown();
        const ReportPage page = collectReport(w->reportHost(), QDate(2026, 1, 2));
        QVERIFY2(page.recordingLine.contains("drive.csv"), qPrintable(page.recordingLine));
        QCOMPARE(page.regions.size(), codes.size());
        QVERIFY(!w->isPlayDown());
        QVERIFY(w->isStopDown());
        // The printed page carries the file's name.
        const QString pdf = files.filePath("page.pdf");
        QVERIFY(saveReportPdf(page, pdf));
        QProcess text;
        text.start("pdftotext", {"-enc", "UTF-8", pdf, "-"});
        QVERIFY(text.waitForFinished(30000));
        QString pageText = QString::fromUtf8(text.readAllStandardOutput());
        QVERIFY2(pageText.contains("drive.csv"), "file name not on the page");
        // The file came from the virtual ECU: reopened, it still says so, on
        // the top bar and on the page, and names the ECU it came from.
        QVERIFY(w->findChild<QLabel *>("lVirtual")->isVisible());
        QVERIFY(!page.emulatedMark.isEmpty());
        QVERIFY(pageText.contains(QStringLiteral("ВИРТУАЛЬНЫЙ ЭБУ")));
        const QString bosch = emu::defaultConfig(EcuML41).ident.bosch;
        QVERIFY2(page.identLines.join(' ').remove(' ').contains(bosch), qPrintable(page.identLines.join('|')));
        QVERIFY2(pageText.remove(' ').contains(QStringLiteral("Bosch:") + bosch), qPrintable(pageText.left(400)));
        // Its refresh line is what the file's times say.
        const qsizetype n = live.rowCount();
        const qsizetype first = std::max<qsizetype>(0, n - 51);
        const double rate = double(n - 1 - first) * 1000.0 / double(live.timeMs(n - 1) - live.timeMs(first));
        QCOMPARE(page.refreshLine, reportMeasuredRefreshLine(rate, kReportWindowSamples, "RUS"));
        // English too.
        w->changeInterfaceLanguage("ENG");
        QVERIFY(label->text().contains("not live"));
        QCOMPARE(w->findChild<QPushButton *>("btSaveRec")->text(), QStringLiteral("Save recording…"));
    }

    // A live session's page names its ECU and gives the rate the sweeps
    // behind it really came at, whatever the number of strips.
    void liveReportNamesTheEcuAndItsRate_data()
    {
        QTest::addColumn<int>("strips");
        QTest::newRow("1 strip") << 1;
        QTest::newRow("4 strips") << 4;
        QTest::newRow("7 strips") << 7;
    }
    void liveReportNamesTheEcuAndItsRate()
    {
        QFETCH(int, strips);
        env.clear();
        for (int code = 0; code < strips; ++code)
            env.set(paramFlagName(code), true);
        auto w = make();
        QVERIFY(w);
        QVERIFY(connectAndIdentify(*w));
        tabs(*w)->setCurrentIndex(1);
        QCOMPARE(w->selectedCount(), strips);
        QVERIFY(QTest::qWaitFor([&] { return w->recordingReview()->recording().rowCount() >= 12; }, 60000));
        const ReportPage page = collectReport(w->reportHost(), QDate(2026, 1, 2));
        const Recording rec = w->recordingReview()->recording();
        const qsizetype n = rec.rowCount();
        const double rate = double(n - 1) * 1000.0 / double(rec.timeMs(n - 1) - rec.timeMs(0));
        static const QRegularExpression hz(QStringLiteral("~([0-9.]+) Гц"));
        const auto m = hz.match(page.refreshLine);
        QVERIFY2(m.hasMatch(), qPrintable(page.refreshLine));
        const double shown = m.captured(1).toDouble();
        QVERIFY2(std::abs(shown - rate) <= 0.1 * rate, qPrintable(QStringLiteral("%1 against %2").arg(shown).arg(rate)));
        QString ident = page.identLines.join(' ');
        QVERIFY2(ident.remove(' ').contains(emu::defaultConfig(EcuML41).ident.bosch), qPrintable(ident));
        QVERIFY(page.identLines.join(' ').contains(QStringLiteral("virtual:ml41")) || page.identLines.join(' ').contains(QStringLiteral("virtual")));
        QVERIFY(!page.emulatedMark.isEmpty());
        QTest::mouseClick(w->findChild<QToolButton *>("btConn"), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!w->session().connectionActive(), 10000);
    }

    void fileOfTheCommandLineTesterOpens()
    {
        const QString path = files.filePath("cli.csv");
        QProcess p;
        p.setStandardInputFile(QProcess::nullDevice());
        p.start(QStringLiteral(KALVERIN_BINARY_DIR "/bin/kalverin-cli"),
                {"live", "--port", "virtual:ml41", "--params", "ES,INJ,CT,BAT", "--sweeps", "8", "--csv", path});
        QVERIFY(p.waitForFinished(120000));
        QVERIFY2(p.exitCode() == 0, p.readAllStandardError().constData());
        const RecordingLoad expected = loadRecordingCsv(path);
        QVERIFY(expected.ok);
        QCOMPARE(expected.recording.rowCount(), 8);

        auto w = make(false);
        QVERIFY(w);
        const QList<int> before = w->selectedParamCodes();
        // As `kalverin FILE.csv` does.
        QVERIFY(w->recordingReview()->openFromArguments({"kalverin", path}));
        QVERIFY(w->recordingReview()->reviewing());
        QCOMPARE(w->recordingReview()->recording(), expected.recording);
        QCOMPARE(w->selectedParamCodes(), expected.recording.columns());
        QCOMPARE(w->selectedParamCodes().size(), 4);
        for (int c = 0; c < 4; ++c) {
            PlotStrip *s = w->plotStrip(c);
            QVERIFY(s->isVisible());
            QCOMPARE(s->pointCount(), 8);
            for (int k = 0; k < 8; ++k)
                QCOMPARE(s->pointY(k), expected.recording.value(k, c));
        }
        QVERIFY(w->recordingReview()->lastNotes().isEmpty());
        QVERIFY(!visibleBox("recordingNotes"));
        // A connect ends a file's review without asking and brings the
        // user's parameters back.
        QVERIFY(w->recordingReview()->beforeConnect());
        QVERIFY(!w->recordingReview()->reviewing());
        QCOMPARE(w->selectedParamCodes(), before);
        QVERIFY(!w->findChild<QLabel *>("lRecording")->isVisible());
    }

    void badFilesAreReported_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("opens");
        QTest::addColumn<int>("rows");
        QTest::addColumn<QStringList>("mentions");
        QTest::newRow("empty") << QByteArray() << false << 0 << QStringList{};
        QTest::newRow("binary") << QByteArray("\x7f" "ELF\x02\x01\x01\0\0\0\0\0\0\0\0\0", 16) << false << 0
                                << QStringList{};
        QTest::newRow("header only") << QByteArray("time_s,ES (rpm)\n") << false << 0 << QStringList{};
        QTest::newRow("unknown column") << QByteArray("time_s,ES (rpm),FOO (bar)\n0.000,800,1\n0.400,820,2\n")
                                        << true << 2 << QStringList{"FOO (bar)"};
        QTest::newRow("short row at line 3")
            << QByteArray("time_s,ES (rpm),CTS (C)\n0.000,800,80\n0.400\n0.800,820,81\n") << true << 2
            << QStringList{"3"};
        QTest::newRow("bad time and bad value")
            << QByteArray("time_s,ES (rpm),CTS (C)\n0.000,800,80\nabc,810,80\n0.800,x9,81\n1.200,830,82\n")
            << true << 2 << QStringList{"3", "4", "abc", "x9"};
    }
    void badFilesAreReported()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, opens);
        QFETCH(int, rows);
        QFETCH(QStringList, mentions);
        const QString path = writeFile(QStringLiteral("in.csv"), bytes);
        QVERIFY(!path.isEmpty());
        auto w = make(false);
        QVERIFY(w);
        RecordingReview *rev = w->recordingReview();
        const QList<int> before = w->selectedParamCodes();
        const RecordingLoad load = parseRecordingCsv(bytes);
        QCOMPARE(rev->openFile(path), opens);
        if (!opens) {
            QVERIFY(!rev->reviewing());
            QCOMPARE(w->selectedParamCodes(), before);
            QMessageBox *box = visibleBox("recordingOpenFailed");
            QVERIFY(box);
            QCOMPARE(box->text(), load.errorText(Lang::Russian, "in.csv"));
            QVERIFY(box->text().contains("in.csv"));
            return;
        }
        QCOMPARE(rev->recording().rowCount(), rows);
        QCOMPARE(w->plotStrip(0)->pointCount(), rows);
        QMessageBox *box = visibleBox("recordingNotes");
        QVERIFY(box);
        QCOMPARE(box->text(), rev->lastNotes());
        QVERIFY(box->text().contains(load.notesText(Lang::Russian)));
        for (const QString &m : mentions)
            QVERIFY2(box->text().contains(m), qPrintable(box->text()));
    }

    void saveFailureShowsTheReason()
    {
        auto w = make();
        QVERIFY(w);
        QVERIFY(recordLive(*w, 3));
        RecordingReview *rev = w->recordingReview();
        // A folder stands where the file should go: the rename fails.
        const QString target = files.filePath("taken");
        QVERIFY(QDir().mkpath(target + "/inside"));
        rev->setFileChooser([target](bool, const QString &) { return target; });
        QTest::mouseClick(w->findChild<QPushButton *>("btSaveRec"), Qt::LeftButton);
        QMessageBox *box = visibleBox("recordingSaveFailed");
        QVERIFY(box);
        QString reason;
        QVERIFY(!saveRecordingCsv(rev->recording(), target, &reason));
        QCOMPARE(box->text(), recordingSaveFailure(target, reason, Lang::Russian));
        QVERIFY(!reason.isEmpty());
        QVERIFY(rev->unsavedLive());
        QVERIFY(QFileInfo(target).isDir());
        QVERIFY(QFileInfo::exists(target + "/inside"));
        // No temporary file is left beside it.
        QCOMPARE(QDir(files.path()).entryList(QDir::Files).filter("taken").size(), 0);
    }

    void connectAsksBeforeAnUnsavedRecordingGoes_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("connects");
        QTest::addColumn<bool>("fileWritten");
        QTest::newRow("cancel") << int(QMessageBox::Cancel) << false << false;
        QTest::newRow("discard") << int(QMessageBox::Discard) << true << false;
        QTest::newRow("save") << int(QMessageBox::Save) << true << true;
    }
    void connectAsksBeforeAnUnsavedRecordingGoes()
    {
        QFETCH(int, answer);
        QFETCH(bool, connects);
        QFETCH(bool, fileWritten);
        auto w = make();
        QVERIFY(w);
        RecordingReview *rev = w->recordingReview();
        QVERIFY(recordLive(*w, 4));
        const Recording live = rev->recording();
        const QString path = files.filePath(QStringLiteral("ask-%1.csv").arg(answer));
        QFile::remove(path);
        rev->setFileChooser([path](bool, const QString &) { return path; });
        QString asked;
        answerBox("recordingUnsavedAsk", QMessageBox::StandardButton(answer), &asked);
        QTest::mouseClick(w->findChild<QToolButton *>("btConn"), Qt::LeftButton);
        QVERIFY2(asked.contains(QString::number(live.rowCount())), qPrintable(asked));
        QCOMPARE(QFileInfo::exists(path), fileWritten);
        if (fileWritten) {
            const RecordingLoad back = loadRecordingCsv(path);
            QVERIFY(back.ok);
            QCOMPARE(back.recording, live);
        }
        if (!connects) {
            QTest::qWait(300);
            QVERIFY(!w->isConnected());
            QVERIFY(w->findChild<QToolButton *>("btConn")->isEnabled());
            QCOMPARE(rev->recording(), live);
            QVERIFY(rev->unsavedLive());
            return;
        }
        QTRY_VERIFY_WITH_TIMEOUT(w->isConnected(), kConnectMs);
        // The new session records afresh.
        QVERIFY(rev->recording().rowCount() < live.rowCount() || rev->recording() != live);
        QTest::mouseClick(w->findChild<QToolButton *>("btConn"), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!w->isConnected(), 10000);
    }

    void savedRecordingConnectsWithoutAsking()
    {
        auto w = make();
        QVERIFY(w);
        RecordingReview *rev = w->recordingReview();
        QVERIFY(recordLive(*w, 3));
        QVERIFY(rev->saveTo(files.filePath("kept.csv")));
        QTest::mouseClick(w->findChild<QToolButton *>("btConn"), Qt::LeftButton);
        QVERIFY(!visibleBox("recordingUnsavedAsk"));
        QTRY_VERIFY_WITH_TIMEOUT(w->isConnected(), kConnectMs);
        QTest::mouseClick(w->findChild<QToolButton *>("btConn"), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!w->isConnected(), 10000);
    }
};

QTEST_MAIN(TstWindowRec)
#include "tst_window_rec.moc"
