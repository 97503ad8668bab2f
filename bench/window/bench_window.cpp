// Sweep publication and batched replot of seven strips: 100 recorded points
// per strip against 1,000,000 per strip, and the memory one point takes.
#include "PlotStrip.h"
#include "TFormMain.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSettings>
#include <QTabWidget>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace kalverin;

namespace {

long rssKiB()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    return 0;
}

// Median time (ns) of one sweep of seven values plus the replot of the
// dirty strips, over `rounds` rounds.
double measure(TFormMain &w, int firstSample, int rounds)
{
    std::vector<qint64> t;
    t.reserve(static_cast<std::size_t>(rounds));
    for (int r = 0; r < rounds; ++r) {
        Sweep s;
        s.generation = w.selection().generation();
        s.sampleIndex = firstSample + r;
        for (int i = 0; i < 7; ++i)
            s.entries.append({i, 0, 50.0 + (r * 7 + i) % 40, QString::number(r)});
        QElapsedTimer e;
        e.start();
        w.applySweep(s);
        w.replotDirtyStrips();
        t.push_back(e.nsecsElapsed());
    }
    std::sort(t.begin(), t.end());
    return double(t[t.size() / 2]);
}

void fill(TFormMain &w, int points)
{
    for (int i = 0; i < 7; ++i) {
        PlotStrip *s = w.plotStrip(i);
        s->clearSeries();
        for (int k = 0; k < points; ++k)
            s->appendPoint(51 + k, 50.0 + (k % 40));
        const double m = 51 + points - 1;
        s->setWindow(m - 50, m);
    }
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir.path());
    QDir::setCurrent(QStringLiteral(KALVERIN_SOURCE_DIR "/data"));
    {
        QSettings s(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Kalverin"), QStringLiteral("Kalverin"));
        for (const char *f : {"ES", "IGN", "INJ", "AFS", "BAT", "AT", "CT"})
            s.setValue(QString::fromLatin1(f), 1);
    }
    TFormMain w;
    w.resize(900, 640);
    w.show();
    w.findChild<QTabWidget *>(QStringLiteral("PageControl1"))->setCurrentIndex(1);
    QCoreApplication::processEvents();
    w.replotDirtyStrips();

    const int rounds = 300;
    fill(w, 100);
    measure(w, 151, 50);   // warm-up
    fill(w, 100);
    const double small = measure(w, 151, rounds);

    for (int i = 0; i < 7; ++i)
        w.plotStrip(i)->clearSeries();
    QCoreApplication::processEvents();
    const long before = rssKiB();
    const int big = 1000000;
    fill(w, big);
    const long after = rssKiB();
    const double large = measure(w, 51 + big, rounds);

    const double bytesPerPoint = (after - before) * 1024.0 / (7.0 * big);
    std::printf("sweep + batched replot of 7 strips, 100 points per strip:       %9.1f us\n", small / 1000.0);
    std::printf("sweep + batched replot of 7 strips, 1000000 points per strip:   %9.1f us\n", large / 1000.0);
    std::printf("ratio long / short recording:                                   %9.3f (target <= 1.3)\n",
                large / small);
    std::printf("memory per recorded point:                                      %9.1f bytes (target <= 40)\n",
                bytesPerPoint);
    w.close();
    return 0;
}
