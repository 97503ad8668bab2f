// The window opens a long test drive for review: 1,000,000 sweeps of seven
// parameters, from the file into the strips (the recording kept for saving
// plus the plot series) and drawn once; then saves it again.  Prints wall
// and processor times and the memory the window took per point.
#include "LongDrive.h"
#include "PlotStrip.h"
#include "ProcessUsage.h"
#include "RecordingCsv.h"
#include "RecordingReview.h"
#include "TFormMain.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <cstdio>

using namespace kalverin;
using kalverin::bench::cpuMs;
using kalverin::bench::rssKiB;

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir.path());
    // The sessions the window keeps go there too, not into the user's folder.
    qputenv("XDG_DATA_HOME", QFile::encodeName(dir.path() + QStringLiteral("/data-home")));
    QDir::setCurrent(QStringLiteral(KALVERIN_SOURCE_DIR "/data"));
    int rows = 1000000;
    const QStringList args = app.arguments();
    if (const qsizetype i = args.indexOf(QStringLiteral("--rows")); i > 0 && i + 1 < args.size())
        rows = args.at(i + 1).toInt();
    const QString path = dir.filePath(QStringLiteral("drive.csv"));
    {
        QString reason;
        if (!saveRecordingCsv(bench::longDrive(rows, EcuML41), path, &reason)) {
            std::fprintf(stderr, "cannot write %s: %s\n", qPrintable(path), qPrintable(reason));
            return 1;
        }
    }
    std::printf("file: %d rows x 7 columns, %.1f MB\n", rows, double(QFileInfo(path).size()) / 1e6);

    TFormMain w;
    w.resize(1000, 700);
    w.show();
    QCoreApplication::processEvents();
    const long rss0 = rssKiB();
    QElapsedTimer wall;
    wall.start();
    double cpu0 = cpuMs();
    if (!w.recordingReview()->openFile(path)) {
        std::fprintf(stderr, "open failed: %s\n", qPrintable(w.recordingReview()->lastError()));
        return 1;
    }
    const double openWall = double(wall.nsecsElapsed()) / 1e6, openCpu = cpuMs() - cpu0;
    wall.restart();
    cpu0 = cpuMs();
    for (int i = 0; i < 7; ++i)
        w.plotStrip(i)->replotIfDirty();
    const double drawWall = double(wall.nsecsElapsed()) / 1e6, drawCpu = cpuMs() - cpu0;
    const long rss1 = rssKiB();
    const double points = double(rows) * 7.0;
    std::printf("open into the strips: %.0f ms wall, %.0f ms cpu; first draw %.0f ms wall, %.0f ms cpu\n",
                openWall, openCpu, drawWall, drawCpu);
    std::printf("memory taken: %.1f MB, %.1f bytes per point (recording and plot series)\n",
                double(rss1 - rss0) / 1024.0, double(rss1 - rss0) * 1024.0 / points);
    std::printf("memory of the recording alone: %.1f bytes per point\n",
                double(w.recordingReview()->recording().memoryBytes()) / points);
    wall.restart();
    cpu0 = cpuMs();
    if (!w.recordingReview()->saveTo(dir.filePath(QStringLiteral("again.csv"))))
        return 1;
    std::printf("save: %.0f ms wall, %.0f ms cpu\n", double(wall.nsecsElapsed()) / 1e6, cpuMs() - cpu0);
    std::printf("open time / 2 s aim: %.2f\n", openWall / 2000.0);
    return 0;
}
