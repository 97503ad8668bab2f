// A long test drive as a recording: 1,000,000 sweeps of seven parameters.
// Saves it (atomic write), opens it again (parse into the compact form),
// and copies it into plot series the way the strips hold their points.
// Prints wall and processor times, ratios, and bytes per stored value.
#include <LongDrive.h>
#include <ProcessUsage.h>
#include <RecordingCsv.h>

#include <qcustomplot.h>

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <cstdio>

using namespace kalverin;
using kalverin::bench::cpuMs;
using kalverin::bench::rssKiB;

namespace {

// Pairs a wall clock with the process's processor time; each phase calls start() just before it
// and reads both figures right after, since start() resets both.
struct Stopwatch {
    QElapsedTimer wall;
    double cpu0 = 0;
    void start()
    {
        wall.start();
        cpu0 = cpuMs();
    }
    double wallMs() const { return double(wall.nsecsElapsed()) / 1e6; }
    double cpuMsNow() const { return cpuMs() - cpu0; }
};

} // namespace

int main(int argc, char **argv)
{
    // The first argument sets the row count. atoi gives 0 for text, which max raises to 1. With no
    // argument the drive has 1,000,000 rows.
    const int rows = argc > 1 ? std::max(1, std::atoi(argv[1])) : 1000000;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("drive.csv"));

    const Recording rec = bench::longDrive(rows, EcuM15);
    // Counted in 64 bits so that a large row count times the column count cannot overflow int; the
    // per-value figures below divide by it.
    const qint64 points = qint64(rec.rowCount()) * rec.columnCount();
    Stopwatch sw;

    sw.start();
    QString reason;
    if (!saveRecordingCsv(rec, path, &reason)) {
        std::fprintf(stderr, "save failed: %s\n", qPrintable(reason));
        return 1;
    }
    const double saveWall = sw.wallMs(), saveCpu = sw.cpuMsNow();
    const qint64 fileBytes = QFileInfo(path).size();

    // The floor: reading the same bytes and nothing else.
    sw.start();
    // Stays 0 if the file cannot be opened, and the printed byte count then shows 0.
    qint64 readBytes = 0;
    {
        QFile f(path);
        if (f.open(QIODevice::ReadOnly))
            readBytes = f.readAll().size();
    }
    const double readWall = sw.wallMs(), readCpu = sw.cpuMsNow();

    // The resident size is read just before and just after the parse, so no other phase falls
    // between the two readings.
    const long rssBefore = rssKiB();
    sw.start();
    const RecordingLoad l = loadRecordingCsv(path);
    const double openWall = sw.wallMs(), openCpu = sw.cpuMsNow();
    const long rssAfter = rssKiB();
    // The timings only count if the loaded recording equals the saved one; a failed or different
    // load exits with code 1.
    if (!l.ok || l.recording != rec) {
        std::fprintf(stderr, "open failed or differs: %s\n", qPrintable(l.errorText(Lang::English, path)));
        return 1;
    }

    // Into seven plot series, as a review would show them.
    sw.start();
    std::vector<QSharedPointer<QCPGraphDataContainer>> series;
    for (int c = 0; c < l.recording.columnCount(); ++c) {
        const std::vector<double> &v = l.recording.columnValues(c);
        QVector<QCPGraphData> pts;
        // Reserved for the whole column so appends never reallocate; NaN cells that are skipped
        // only leave capacity unused.
        pts.reserve(qsizetype(v.size()));
        // Each row's x is kFirstSampleIndex plus its row number, so row 0 sits at
        // kFirstSampleIndex and a NaN cell leaves a gap at its x.
        for (std::size_t r = 0; r < v.size(); ++r)
            if (!std::isnan(v[r]))
                pts.append(QCPGraphData(double(kFirstSampleIndex) + double(r), v[r]));
        auto d = QSharedPointer<QCPGraphDataContainer>::create();
        // x grows with r, so the points are handed over as already sorted and the container does
        // not sort them.
        d->set(pts, true);
        series.push_back(d);
    }
    const double stripsWall = sw.wallMs(), stripsCpu = sw.cpuMsNow();

    std::printf("recording: %d rows x %d columns = %lld values, file %.1f MB\n", rows, rec.columnCount(),
                static_cast<long long>(points), double(fileBytes) / 1e6);
    std::printf("                      wall ms    cpu ms\n");
    std::printf("save (atomic):       %8.1f  %8.1f\n", saveWall, saveCpu);
    std::printf("read file only:      %8.1f  %8.1f   (%lld bytes)\n", readWall, readCpu,
                static_cast<long long>(readBytes));
    // The read-only processor time is floored at 0.001 ms so that a very fast read cannot divide
    // by zero. The wall time over 2000 gives the share of the 2 s aim.
    std::printf("open (read + parse): %8.1f  %8.1f   %.1f x reading only (cpu); %.2f of the 2000 ms aim (wall)\n",
                openWall, openCpu, openCpu / std::max(readCpu, 0.001), openWall / 2000.0);
    std::printf("into 7 plot series:  %8.1f  %8.1f   (%d bytes per point there)\n", stripsWall, stripsCpu,
                int(sizeof(QCPGraphData)));
    std::printf("save / open (cpu):   %8.2f\n", saveCpu / std::max(openCpu, 0.001));
    std::printf("memory held:         %8.2f bytes per value (the recording's own count; aim < 40)\n",
                double(l.recording.memoryBytes()) / double(points));
    // Converts KiB to bytes per value: 70,000 KiB of growth over 7,000,000 values prints 10.24.
    std::printf("process RSS growth:  %8.2f bytes per value after opening\n",
                double(rssAfter - rssBefore) * 1024.0 / double(points));
    return 0;
}
