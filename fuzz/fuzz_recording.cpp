// The recording reader on arbitrary bytes.  Whatever opens must be sound:
// every cell's text reads back as the same cell, and saving and opening it
// again gives the same recording.
#include <RecordingCsv.h>

#include <cmath>
#include <cstdlib>

using namespace kalverin;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const RecordingLoad l = parseRecordingCsv(bytes);
    // Every outcome can be said in both languages.
    if (l.errorText(Lang::English, QStringLiteral("f.csv")).isNull() && !l.ok)
        std::abort();
    l.notesText(Lang::Russian);
    if (!l.ok) {
        if (!l.error.isFatal() || !l.recording.isEmpty())
            std::abort();
        return 0;
    }
    const Recording &rec = l.recording;
    if (rec.isEmpty() || rec.columnCount() < 1 || rec.columnCount() > 7)
        std::abort();
    for (const RecordingIssue &i : l.notes)
        if (i.isFatal())
            std::abort();
    for (qsizetype r = 0; r < rec.rowCount(); ++r)
        for (int c = 0; c < rec.columnCount(); ++c) {
            const double v = rec.value(r, c);
            if (rec.hasValue(r, c) != !std::isnan(v) || std::isinf(v))
                std::abort();
        }
    const QByteArray saved = recordingCsvBytes(rec);
    const RecordingLoad again = parseRecordingCsv(saved);
    if (!again.ok || !again.notes.isEmpty() || again.recording != rec)
        std::abort();
    if (recordingCsvBytes(again.recording) != saved)
        std::abort();
    return 0;
}
