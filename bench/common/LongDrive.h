// A long test drive as a recording, the size the review and the file format
// must cope with (1,000,000 sweeps by default in the benchmarks).
#pragma once

#include "Decoders.h"
#include "QueryCatalogue.h"
#include "RecordingCsv.h"

#include <QLocale>
#include <QStringList>

#include <cstddef>

namespace kalverin::bench {

// One row per sweep of seven parameters, 0.2071 s apart, texts as the value
// boxes show them.  ML4.1: engine speed, spark advance, injection, air flow,
// battery, air and coolant temperature, every sweep complete.  M1.5: the
// same without the air temperature and with the throttle switch's word;
// every fifth sweep misses the 0xEE half (no injection value).
inline Recording longDrive(int rows, EcuType ecu)
{
    const bool m15 = ecu == EcuM15;
    Recording rec;
    rec.setColumns(m15 ? QList<int>{0, 1, 2, 3, 4, 6, 9} : QList<int>{0, 1, 2, 3, 4, 5, 6});
    rec.reserve(rows);
    static const char *words[] = {"IDLE", "MID", "FULL"};
    const QLocale c = QLocale::c();
    for (int r = 0; r < rows; ++r) {
        const int raw = (r * 37) % 256;
        QStringList t;
        t << formatGeneral(raw * 40.0, c) << formatGeneral(IgnTable[std::size_t(raw)], c)
          << (m15 && r % 5 == 2 ? QString() : formatFixed(raw * 0.0625, 2, c))
          << formatFixed(raw * 5.0 / 256.0, 2, c) << formatFixed(raw / 15.0 + 0.4, 1, c)
          << formatGeneral(TempTable[std::size_t(raw)], c)
          << (m15 ? QString::fromLatin1(words[r % 3]) : formatGeneral(TempTable[std::size_t(255 - raw)], c));
        rec.appendRow(r * 0.2071, t);
    }
    return rec;
}

} // namespace kalverin::bench
