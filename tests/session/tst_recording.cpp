// Recordings as CSV: the exact format, the streaming writer, the atomic
// save, the save -> open round trip and what the reader does with bad input.
#include "FileBytes.h"

#include <Decoders.h>
#include <ParamSelection.h>
#include <RecordingCsv.h>

#include <QTimeZone>
#include <QtTest>

#include <cctype>

#ifndef Q_OS_WIN
#include <csignal>
#include <sys/resource.h>
#endif

using namespace kalverin;

// Registers QList<qint64> with Qt's meta-type system so QTest data columns and QFETCH can carry
// it; the expected note lines and row times in the data tables use this type.
Q_DECLARE_METATYPE(QList<qint64>)

namespace {

// The system's words for a missing file or folder.
#ifdef Q_OS_WIN
const QLatin1String kNoSuchFile("not found");
#else
// Matched case-insensitively as a substring of the reason text, so only this fragment of the
// system's wording has to agree, not the whole message.
const QLatin1String kNoSuchFile("No such file");
#endif

// True only if the open succeeds and every byte is written; a short write counts as failure. QFile
// closes when it leaves scope, so the bytes are on disc before the caller opens the path again.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// A test drive on an M1.5: seven strips, texts as the value boxes show
// them (integers, fixed decimals, the throttle switch's words), some
// sweeps not covering every strip.
Recording driveRecording(int rows)
{
    Recording rec;
    // Seven codes for the seven texts each row appends below, in the same order; codes 5, 7 and 8
    // are left out.
    rec.setColumns({0, 1, 2, 3, 4, 6, 9});
    // Indexed by r % 4, so column 9 cycles through all four words; ERR is one of them, and the
    // reader accepts it there.
    static const char *words[] = {"IDLE", "MID", "FULL", "ERR"};
    for (int r = 0; r < rows; ++r) {
        // Rows are 0.207 s apart, with 0, 0.4 or 0.8 ms added, so times keep rising and carry
        // sub-millisecond parts. For r = 2 this gives 0.4148 s, which rounds to 415 ms and is
        // written as 0.415. The round trip only holds if the Recording keeps milliseconds, as
        // appendRowKeepsWhatTheFileKeeps checks.
        const double t = r * 0.207 + (r % 3) * 0.0004;
        QStringList texts;
        // ES runs from 800 to 5960 in steps of 40. The table indexes r % 256 and (r * 7) % 256
        // stay within 0..255. QLocale::c() makes the texts already use file form with a dot, so r
        // = 3 gives "0.19" for column 2, and r = 15 gives "1.4" for column 4.
        texts << QString::number(800 + (r * 40) % 5200)
              << QString::number(IgnTable[std::size_t(r % 256)])
              << formatFixed((r % 200) * 0.0625, 2, QLocale::c())
              << formatFixed((r % 256) * 5.0 / 256.0, 2, QLocale::c())
              << formatFixed((r % 256) / 15.0 + 0.4, 1, QLocale::c())
              << QString::number(TempTable[std::size_t((r * 7) % 256)])
              << QString::fromLatin1(words[r % 4]);
        // Rows 2, 7, 12, … lose column 2, which is 19 of the 97 rows in the short drive; a one-row
        // drive has no empty cell.
        if (r % 5 == 2)
            texts[2].clear();   // the 0xEE half of this sweep never came
        // The return value is not checked. appendRow adds a row even when it refuses a text, as
        // appendRowKeepsWhatTheFileKeeps shows, so rowCount always equals rows.
        rec.appendRow(t, texts);
    }
    return rec;
}

// Starts from a zeroed Block, sets indexes 0 to 2 (the title goes at index 2), writes the given
// (position, value) pairs, then puts kEndByte at index 30. A pair aimed at index 0 to 2 overwrites
// the fixed bytes, while index 30 always ends as kEndByte because it is written last.
Block block(std::uint8_t title, std::initializer_list<std::pair<int, std::uint8_t>> at)
{
    Block b{};
    b[0] = 30;
    b[1] = 1;
    b[2] = title;
    for (auto [pos, v] : at)
        b[std::size_t(pos)] = v;
    b[30] = kEndByte;
    return b;
}

} // namespace

// QTest runs each private slot as one test. A slot ending in _data supplies the rows, and its
// partner without the suffix runs once for each row, reading the columns with QFETCH.
class TestRecording : public QObject {
    Q_OBJECT
private slots:
    void format();
    void valueTextsFromEveryLocale_data();
    void valueTextsFromEveryLocale();
    void writerFlushesEachRow();
    void liveRowsFromPublishedSweeps();
    void roundTrip_data();
    void roundTrip();
    void appendRowKeepsWhatTheFileKeeps();
    void saveKeepsOldFileOnFailure();
    void saveReportsMissingFolder();
    void openFailures();
    void malformed_data();
    void malformed();
    void manyBadRowsAreCounted();
    void manyUnknownColumnsAreCounted();
    void binaryRowLaterInFile();
    void messagesInBothLanguages();
    void provenanceRoundTrip_data();
    void provenanceRoundTrip();
    void eventLines_data();
    void eventLines();
    void connectionFile();
    void olderFilesStillOpen_data();
    void olderFilesStillOpen();
};

void TestRecording::format()
{
    // Pins the exact bytes. The header starts with time_s, followed by each code's caption. Times
    // have three decimals (0.4125 becomes 0.413, 61.5 becomes 61.500). An empty text gives an
    // empty cell, and each line ends in a bare "\n".
    Recording rec;
    QVERIFY(rec.setColumns({0, 2, 9}));
    rec.appendRow(0.0, {"2400", "3.20", "IDLE"});
    rec.appendRow(0.4125, {"2440", "", "FULL"});
    rec.appendRow(61.5, {"-40", "12.75", "MID"});
    QCOMPARE(recordingCsvBytes(rec),
             QByteArray("time_s,ES (rpm),INJP (ms),TVS pos.\n"
                        "0.000,2400,3.20,IDLE\n"
                        "0.413,2440,,FULL\n"
                        "61.500,-40,12.75,MID\n"));
    // The streaming writer's lines are the same lines.
    QCOMPARE(recordingHeaderLine({0, 2, 9}), QByteArray("time_s,ES (rpm),INJP (ms),TVS pos.\n"));
    // The writer's single-line helpers must produce the same bytes as recordingCsvBytes, so a live
    // file and a saved file cannot differ.
    QCOMPARE(recordingRowLine(0.4125, {"2440", "", "FULL"}), QByteArray("0.413,2440,,FULL\n"));
    // recordingRowLine joins whatever texts it is given, with no check against a column count, and
    // the time has no digit grouping: 3725 s becomes 3725.000.
    QCOMPARE(recordingRowLine(3725.0, {"1.5"}), QByteArray("3725.000,1.5\n"));
}

void TestRecording::valueTextsFromEveryLocale_data()
{
    // Two locales with a decimal dot and two with a decimal comma. A text a locale formats must
    // come back to the same C-locale file text.
    QTest::addColumn<QString>("localeName");
    QTest::newRow("C") << "C";
    QTest::newRow("Russian") << "ru_RU";
    QTest::newRow("German") << "de_DE";
    QTest::newRow("English (US)") << "en_US";
}

void TestRecording::valueTextsFromEveryLocale()
{
    // What the value boxes show in the user's locale becomes one file form.
    QFETCH(QString, localeName);
    // A locale name QLocale does not know falls back to the C locale, so the row still runs, only
    // without testing that locale.
    const QLocale loc(localeName);
    const struct {
        QString shown;
        const char *file;
    } cases[] = {
        {formatFixed(13.8666, 1, loc), "13.9"},
        {formatFixed(1.50390625, 2, loc), "1.50"},
        {formatGeneral(39.0625, loc), "39.0625"},
        {formatGeneral(-12, loc), "-12"},
        {formatGeneral(10200, loc), "10200"},
        {QStringLiteral("FULL"), "FULL"},
    };
    // recordingValueText turns a text shown in loc into file form. For example, de_DE shows 13.9
    // with a comma, and the file gets "13.9". The words pass through unchanged.
    for (const auto &c : cases)
        QCOMPARE(recordingValueText(c.shown, loc), QString::fromLatin1(c.file));
    // And back for a value box in review.
    Recording rec;
    rec.setColumns({4});
    // The reverse path: the file form must be accepted by appendRow, and displayText must render
    // it in loc exactly as formatFixed did.
    QVERIFY(rec.appendRow(0, {recordingValueText(formatFixed(13.8666, 1, loc), loc)}));
    QCOMPARE(rec.displayText(0, 0, loc), formatFixed(13.8666, 1, loc));
}

void TestRecording::writerFlushesEachRow()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("live.csv");
    // A real file, not a buffer, so readFileBytes, opening the path separately, sees only bytes
    // the writer has already handed to the system.
    QFile out(path);
    QVERIFY(out.open(QIODevice::WriteOnly));
    RecordingCsvWriter w(&out);
    QVERIFY(w.writeHeader({0, 4}));
    // Another reader of the file (a tail -f, or what remains after the
    // process dies) sees each row as soon as it is written.
    QCOMPARE(readFileBytes(path), QByteArray("time_s,ES (rpm),BATT (V)\n"));
    // Each writeRow must flush by itself. Without that, the comparison below would see only the
    // header and the rows would sit in QFile's buffer.
    QVERIFY(w.writeRow(0.0, {"800", "13.8"}));
    QCOMPARE(readFileBytes(path), QByteArray("time_s,ES (rpm),BATT (V)\n0.000,800,13.8\n"));
    QVERIFY(w.writeRow(0.25, {"840", ""}));
    QCOMPARE(readFileBytes(path), QByteArray("time_s,ES (rpm),BATT (V)\n0.000,800,13.8\n0.250,840,\n"));
    // Loading while the writer still holds the file open proves a half-written live recording
    // already parses, with both rows.
    const RecordingLoad l = loadRecordingCsv(path);
    QVERIFY2(l.ok, qPrintable(l.errorText(Lang::English)));
    QCOMPARE(l.recording.rowCount(), 2);
    // After close, writeRow must return false and leave a reason in errorString, instead of
    // dropping the row unnoticed.
    out.close();
    // A closed device is a failure with a reason, not a silent loss.
    QVERIFY(!w.writeRow(0.5, {"880", "13.9"}));
    QVERIFY(!w.errorString().isEmpty());
}

void TestRecording::liveRowsFromPublishedSweeps()
{
    // The interpreter's own sweeps, decoded in a decimal-comma locale.
    const QLocale ru(QLocale::Russian, QLocale::Russia);
    ParamSelection sel;
    const QList<int> codes{0, 2, 4, 9};
    // Parameters are added in the order of codes, and each completed row lists its texts in that
    // same order.
    for (int c : codes)
        sel.add(paramTable(Lang::Russian)[std::size_t(c)]);
    SweepRows rows;
    // The row builder needs the column count, the selection's generation (it ignores sweeps of any
    // other generation) and the locale the texts were decoded in.
    rows.start(int(codes.size()), sel.generation(), ru);

    const Block f4 = block(0xF4, {{13, 60}, {4, 187}, {11, 2}});
    const Block ee = block(0xEE, {{4, 0x06}, {5, 0x41}});
    const QStringList expected{
        recordingValueText(decodeM15Frame12(0, f4, ru)->text, ru),
        recordingValueText(decodeM15Frame1C(2, ee, ru)->text, ru),
        recordingValueText(decodeM15Frame12(4, f4, ru)->text, ru),
        decodeM15Frame12(9, f4, ru)->text,
    };
    QCOMPARE(expected, QStringList({"2400", "3.20", "12.9", "IDLE"}));
    // The first part alone is no row yet; the second completes it.
    QVERIFY(!rows.add(sel.takeM15Frame12(f4, ru)));
    const auto row = rows.add(sel.takeM15Frame1C(ee, ru));
    QVERIFY(row);
    QCOMPARE(*row, expected);
    // A second part that never came: the next first part closes the row.
    QVERIFY(!rows.add(sel.takeM15Frame12(f4, ru)));
    // Two first parts in a row: the second one closes the pending row with column 2 empty, and its
    // own values start the next row.
    const auto partial = rows.add(sel.takeM15Frame12(f4, ru));
    QVERIFY(partial);
    QCOMPARE(*partial, QStringList({"2400", "", "12.9", "IDLE"}));
    // Sweeps of an older selection do not land in this run's rows.
    Sweep stale;
    // A generation other than the one given to start makes add refuse the sweep whatever its
    // entries hold.
    stale.generation = sel.generation() + 1;
    stale.entries.append({0, 0, 1.0, "1"});
    QVERIFY(!rows.add(stale));

    // Written and read back, the rows hold the values the boxes showed.
    QBuffer buf;
    QVERIFY(buf.open(QIODevice::WriteOnly));
    RecordingCsvWriter w(&buf);
    QVERIFY(w.writeHeader(codes));
    QVERIFY(w.writeRow(0.0, *row));
    QVERIFY(w.writeRow(0.2, *partial));
    QCOMPARE(buf.data(), QByteArray("time_s,ES (rpm),INJP (ms),BATT (V),TVS pos.\n"
                                    "0.000,2400,3.20,12.9,IDLE\n0.200,2400,,12.9,IDLE\n"));
    // Parsing gives numbers back, with 3.20 as 3.2. displayText in the Russian locale reproduces
    // the decoder's comma text for column 2.
    const RecordingLoad l = parseRecordingCsv(buf.data());
    QVERIFY(l.ok);
    QCOMPARE(l.recording.columns(), codes);
    QCOMPARE(l.recording.value(0, 1), 3.2);
    QCOMPARE(l.recording.displayText(0, 2, ru), decodeM15Frame12(4, f4, ru)->text);
}

void TestRecording::roundTrip_data()
{
    QTest::addColumn<int>("rows");
    // One row, a short drive and 50000 rows; the last one checks that size does not change the
    // bytes.
    QTest::newRow("one sweep") << 1;
    QTest::newRow("a short drive") << 97;
    QTest::newRow("a long drive") << 50000;
}

void TestRecording::roundTrip()
{
    QFETCH(int, rows);
    const Recording rec = driveRecording(rows);
    QCOMPARE(rec.rowCount(), rows);
    QTemporaryDir dir;
    const QString path = dir.filePath("drive.csv");
    QString reason;
    QVERIFY2(saveRecordingCsv(rec, path, &reason), qPrintable(reason));
    const RecordingLoad l = loadRecordingCsv(path);
    QVERIFY2(l.ok, qPrintable(l.errorText(Lang::English)));
    QVERIFY2(l.notes.isEmpty(), qPrintable(l.notesText(Lang::English)));
    // Recording equality is checked first. The loop below then samples cells with a step of 1 +
    // rows / 50: 2 for 97 rows and 1001 for 50000 rows, so at most about 50 rows are checked one
    // by one.
    QVERIFY(l.recording == rec);
    // Cell by cell as well, so a failure says where.
    for (qsizetype r = 0; r < rec.rowCount(); r += 1 + rows / 50) {
        QCOMPARE(l.recording.timeMs(r), rec.timeMs(r));
        for (int c = 0; c < rec.columnCount(); ++c) {
            QCOMPARE(l.recording.hasValue(r, c), rec.hasValue(r, c));
            QCOMPARE(l.recording.text(r, c), rec.text(r, c));
        }
    }
    // Saving what was opened gives the same bytes: one format.
    const QString again = dir.filePath("again.csv");
    // Saving the opened recording must produce identical bytes. Any difference would mean the
    // reader and writer disagree on a time or a text.
    QVERIFY(saveRecordingCsv(l.recording, again, &reason));
    QCOMPARE(readFileBytes(again), readFileBytes(path));
    // The file is exactly what the streaming writer makes of the same rows.
    QFile streamed(dir.filePath("streamed.csv"));
    QVERIFY(streamed.open(QIODevice::WriteOnly));
    RecordingCsvWriter w(&streamed);
    QVERIFY(w.writeHeader(rec.columns()));
    // Feeding the same rows through RecordingCsvWriter, with times converted back to seconds, must
    // match saveRecordingCsv byte for byte.
    for (qsizetype r = 0; r < rec.rowCount(); ++r) {
        QStringList texts;
        for (int c = 0; c < rec.columnCount(); ++c)
            texts << rec.text(r, c);
        QVERIFY(w.writeRow(rec.timeSeconds(r), texts));
    }
    streamed.close();
    QCOMPARE(readFileBytes(streamed.fileName()), readFileBytes(path));
    // The review's strip values are the numbers the file shows.
    const qsizetype r = 3 % rows;
    QCOMPARE(l.recording.value(r, 2), rec.text(r, 2).isEmpty() ? qQNaN() : rec.text(r, 2).toDouble());
}

void TestRecording::appendRowKeepsWhatTheFileKeeps()
{
    Recording rec;
    // setColumns returns false for a repeated code or a code outside 0..12. After each refusal the
    // next call still succeeds, and the final list is the last accepted one.
    QVERIFY(rec.setColumns({0, 9}));
    QVERIFY(!rec.setColumns({0, 0}));
    QVERIFY(!rec.setColumns({13}));
    QVERIFY(!rec.setColumns({-1}));
    // A connection's recording holds every parameter of the ECU type.
    QVERIFY(rec.setColumns({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
    QVERIFY(rec.setColumns({0, 9}));
    QCOMPARE(rec.columns(), QList<int>({0, 9}));
    // The time 1.23456 s is stored as 1235 ms, rounded rather than truncated. The throttle word
    // MID reads back as the value 0.5.
    QVERIFY(rec.appendRow(1.23456, {"2400", "MID"}));
    QCOMPARE(rec.timeMs(0), 1235);
    QCOMPARE(rec.value(0, 1), 0.5);
    // A text that is no value of its column is not stored as one.
    QVERIFY(!rec.appendRow(2.0, {"24OO", "MID"}));
    QVERIFY(!rec.appendRow(3.0, {"IDLE", "MID"}));
    QCOMPARE(rec.rowCount(), 3);
    QVERIFY(!rec.hasValue(1, 0));
    QVERIFY(qIsNaN(rec.value(2, 0)));
    QCOMPARE(rec.text(2, 0), QString());
    QVERIFY(rec.hasValue(2, 1));
}

void TestRecording::saveKeepsOldFileOnFailure()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("drive.csv");
    QVERIFY(writeFile(path, "time_s,ES (rpm)\n0.000,800\n"));
    // A size well above the 64 KiB limit set below, so the write fails part-way through rather
    // than at its start.
    const Recording rec = driveRecording(20000);   // about a megabyte
#ifdef Q_OS_WIN
    // Windows refuses to replace a file another handle holds open without
    // leave to delete it (a viewer keeping the old recording open).
    QFile holder(path);
    // Holding the target open for reading makes replacing it fail, so saveRecordingCsv must return
    // false with a reason.
    QVERIFY(holder.open(QIODevice::ReadOnly));
    QString reason;
    const bool saved = saveRecordingCsv(rec, path, &reason);
    holder.close();
    QVERIFY(!saved);
    QVERIFY(!reason.isEmpty());
#else
    // The OS refuses the write part-way (a full disc would do the same).
    struct rlimit old;
    // Limits the size of any file this process writes. Going past it sends SIGXFSZ, which would
    // end the process by default, so it is ignored and the write fails with the system's "too
    // large" error instead.
    QCOMPARE(getrlimit(RLIMIT_FSIZE, &old), 0);
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old;
    small.rlim_cur = 64 * 1024;
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
    QString reason;
    const bool saved = saveRecordingCsv(rec, path, &reason);
    // The limit and the handler are restored before any check. A failing QVERIFY returns from the
    // function and would otherwise leave the limit on every later test.
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);
    QVERIFY(!saved);
    QVERIFY2(reason.contains(QLatin1String("too large"), Qt::CaseInsensitive), qPrintable(reason));
#endif
    // The old content must survive the failed save byte for byte, and hidden entries are listed
    // too, so a dot-named leftover would also show up.
    QCOMPARE(readFileBytes(path), QByteArray("time_s,ES (rpm)\n0.000,800\n"));
    // No temporary file is left behind.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList({"drive.csv"}));
    // The Russian message puts the path after its fixed opening and ends with the system's reason
    // unchanged.
    const QString msg = recordingSaveFailure(path, reason, Lang::Russian);
    QVERIFY(msg.startsWith(QStringLiteral("Не удалось записать файл ") + path));
    QVERIFY(msg.endsWith(reason));
}

void TestRecording::saveReportsMissingFolder()
{
    QTemporaryDir dir;
    QString reason;
    // The folder "no/such" does not exist, so the save fails before any byte is written, and the
    // reason comes from the system.
    QVERIFY(!saveRecordingCsv(driveRecording(3), dir.filePath("no/such/drive.csv"), &reason));
    QVERIFY2(reason.contains(kNoSuchFile, Qt::CaseInsensitive), qPrintable(reason));
    // The English message puts the path into its fixed form and appends the reason after a colon
    // and a space.
    QCOMPARE(recordingSaveFailure("x.csv", reason, Lang::English), "Cannot write file x.csv: " + reason);
}

void TestRecording::openFailures()
{
    QTemporaryDir dir;
    // A missing file is OpenFailed, with the system's words kept in error.detail; errorText puts
    // the given name into the message.
    RecordingLoad l = loadRecordingCsv(dir.filePath("missing.csv"));
    QVERIFY(!l.ok);
    QCOMPARE(l.error.kind, RecordingIssue::OpenFailed);
    QVERIFY2(l.error.detail.contains(kNoSuchFile, Qt::CaseInsensitive), qPrintable(l.error.detail));
    QVERIFY(l.errorText(Lang::English, "missing.csv").startsWith("Cannot open file missing.csv: "));
    // Passing the directory itself also ends as OpenFailed.
    l = loadRecordingCsv(dir.path());
    QVERIFY(!l.ok);
    QCOMPARE(l.error.kind, RecordingIssue::OpenFailed);
    // A device that never ends is refused by its first bytes.
    l = loadRecordingCsv(QStringLiteral("/dev/zero"));
    QVERIFY(!l.ok);
    QCOMPARE(l.error.kind, RecordingIssue::Binary);
}

void TestRecording::malformed_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<int>("error");          // -1: opens
    QTest::addColumn<int>("rows");
    QTest::addColumn<QList<int>>("noteKinds");
    QTest::addColumn<QList<qint64>>("noteLines");
    using I = RecordingIssue;
    const QList<int> none;
    const QList<qint64> noLines;

    QTest::newRow("empty file") << QByteArray() << int(I::Empty) << 0 << none << noLines;
    QTest::newRow("blank lines only") << QByteArray("\n  \r\n\t\n") << int(I::Empty) << 0 << none << noLines;
    // A byte order mark with nothing after it counts as empty, not as a header.
    QTest::newRow("byte order mark only") << QByteArray("\xEF\xBB\xBF") << int(I::Empty) << 0 << none << noLines;
    QTest::newRow("binary (an image)")
        << QByteArray("\x89PNG\r\n\x1A\n\0\0\0\rIHDR", 16) << int(I::Binary) << 0 << none << noLines;
    QTest::newRow("binary (NUL after a header)")
        << QByteArray("time_s,ES (rpm)\n0.000,800\n\0\0\0\x01", 30) << int(I::Binary) << 0 << none << noLines;
    // Bytes that are not valid UTF-8 in the header are classed as Binary rather than NoHeader.
    QTest::newRow("header not UTF-8") << QByteArray("time_s,\xFF\xFE\xC0\n0,1\n") << int(I::Binary) << 0 << none
                                      << noLines;
    QTest::newRow("no time column") << QByteArray("ES (rpm),INJP (ms)\n2400,3.20\n") << int(I::NoHeader) << 0
                                    << none << noLines;
    QTest::newRow("no header at all") << QByteArray("0.000,2400,3.20\n0.200,2440,3.25\n") << int(I::NoHeader)
                                      << 0 << none << noLines;
    QTest::newRow("no known parameter") << QByteArray("time_s,Speed (km/h)\n0.000,55\n") << int(I::NoKnownColumns)
                                        << 0 << QList<int>{I::UnknownColumn} << QList<qint64>{0};
    QTest::newRow("header only (a run stopped before its first sweep)")
        << QByteArray("time_s,ES (rpm)\n") << int(I::NoRows) << 0 << none << noLines;
    QTest::newRow("every row bad")
        << QByteArray("time_s,ES (rpm)\nx,800\n0.2,fast\n") << int(I::NoRows) << 0
        << QList<int>{I::BadTime, I::BadValue} << QList<qint64>{2, 3};

    QTest::newRow("good") << QByteArray("time_s,ES (rpm),INJP (ms)\n0.000,2400,3.20\n0.200,2440,3.25\n") << -1 << 2
                          << none << noLines;
    QTest::newRow("no final line break") << QByteArray("time_s,ES (rpm)\n0.000,2400\n0.200,2440") << -1 << 2
                                         << none << noLines;
    QTest::newRow("CR LF and byte order mark (spreadsheet)")
        << QByteArray("\xEF\xBB\xBFtime_s,ES (rpm)\r\n0.000,2400\r\n0.200,2440\r\n") << -1 << 2 << none << noLines;
    // A semicolon separator goes with decimal commas in both the time and the values.
    QTest::newRow("semicolons and decimal commas (spreadsheet)")
        << QByteArray("time_s;ES (rpm);INJP (ms)\n0,000;2400;3,20\n0,200;2440;3,25\n") << -1 << 2 << none
        << noLines;
    QTest::newRow("quoted header and cells") << QByteArray("\"time_s\",\"ES (rpm)\"\n\"0.000\",\"2400\"\n") << -1
                                             << 1 << none << noLines;
    QTest::newRow("blank lines between rows") << QByteArray("time_s,ES (rpm)\n\n0.000,2400\n   \n0.200,2440\n")
                                              << -1 << 2 << none << noLines;
    // Empty trailing fields, however many, are not counted, so none of these lines, the header
    // included, is a wrong field count.
    QTest::newRow("trailing separators")
        << QByteArray("time_s,ES (rpm),\n0.000,2400,\n0.200,2440\n0.400,2480,,\n0.600,2520,,,,,,,,,,,,,,,,,,,,,,\n")
        << -1 << 4
                                         << none << noLines;
    QTest::newRow("empty cells are sweeps that did not cover a strip")
        << QByteArray("time_s,ES (rpm),INJP (ms)\n0.000,,3.20\n0.200,2440,\n") << -1 << 2 << none << noLines;
    QTest::newRow("unknown column skipped")
        << QByteArray("time_s,ES (rpm),Speed (km/h),INJP (ms)\n0.000,2400,55,3.20\n") << -1 << 1
        << QList<int>{I::UnknownColumn} << QList<qint64>{0};
    // A caption that appears again is noted once and skipped, and the row still loads.
    QTest::newRow("repeated column skipped") << QByteArray("time_s,ES (rpm),ES (rpm)\n0.000,2400,2500\n") << -1 << 1
                                             << QList<int>{I::DuplicateColumn} << QList<qint64>{0};
    QTest::newRow("eight parameters, a connection's columns")
        << QByteArray("time_s,ES (rpm),SPARK (deg),INJP (ms),AFS (V),BATT (V),ATS (C),CTS (C),COP (V)\n"
                      "0.000,2400,12,3.20,1.50,13.8,20,85,2.50\n")
        << -1 << 1 << none << noLines;
    // Lines starting with # are skipped even when, like "#pause: soon", they are not valid event
    // lines.
    QTest::newRow("comments among the rows skipped")
        << QByteArray("time_s,ES (rpm)\n0.000,2400\n# a note of the user's\n#pause: soon\n0.200,2440\n") << -1 << 2
        << none << noLines;
    // Captions, time_s included, match regardless of letter case.
    QTest::newRow("captions in another case") << QByteArray("TIME_S,es (RPM)\n0.000,2400\n") << -1 << 1 << none
                                              << noLines;
    QTest::newRow("short row") << QByteArray("time_s,ES (rpm),INJP (ms)\n0.000,2400,3.20\n0.200,2440\n0.400,2480,3.30\n")
                               << -1 << 2 << QList<int>{I::BadFieldCount} << QList<qint64>{3};
    QTest::newRow("long row") << QByteArray("time_s,ES (rpm)\n0.000,2400,7\n0.200,2440\n") << -1 << 1
                              << QList<int>{I::BadFieldCount} << QList<qint64>{2};
    QTest::newRow("time not a number")
        << QByteArray("time_s,ES (rpm)\n0.000,2400\n\n12:30,2440\n0.400,2480\n") << -1 << 2
        << QList<int>{I::BadTime} << QList<qint64>{4};
    QTest::newRow("time empty") << QByteArray("time_s,ES (rpm)\n,2400\n0.400,2480\n") << -1 << 1
                                << QList<int>{I::BadTime} << QList<qint64>{2};
    // A number too large to be a time is a BadTime, not an overflow.
    QTest::newRow("time beyond reason") << QByteArray("time_s,ES (rpm)\n1e300,2400\n0.400,2480\n") << -1 << 1
                                        << QList<int>{I::BadTime} << QList<qint64>{2};
    QTest::newRow("value not a number")
        << QByteArray("time_s,ES (rpm),INJP (ms)\n0.000,2400,3.20\n0.200,2440,3.2x\n0.400,2480,3.30\n") << -1 << 2
        << QList<int>{I::BadValue} << QList<qint64>{3};
    // Exponent forms, a leading plus and -0 are accepted: 240e1 reads as 2400 and 32e-1 as 3.2.
    QTest::newRow("exponents and signs a program may write")
        << QByteArray("time_s,ES (rpm),INJP (ms)\n0.000,240e1,+3.2\n0.200,2.44E3,32e-1\n0.4,1e-7,-0\n") << -1 << 3
        << none << noLines;
    QTest::newRow("nan and inf are no readings")
        << QByteArray("time_s,ES (rpm)\n0.000,nan\n0.200,inf\n0.400,-Infinity\n0.600,2480\n") << -1 << 1
        << QList<int>{I::BadValue, I::BadValue, I::BadValue} << QList<qint64>{2, 3, 4};
    QTest::newRow("hexadecimal and doubled signs")
        << QByteArray("time_s,ES (rpm)\n0.000,0x10\n0.200,+-5\n0.400,--5\n0.600,1.2.3\n0.800,.\n1.0,-\n1.2,2480\n")
        << -1 << 1 << QList<int>{I::BadValue, I::BadValue, I::BadValue, I::BadValue, I::BadValue, I::BadValue}
        << QList<qint64>{2, 3, 4, 5, 6, 7};
    QTest::newRow("throttle words only in the throttle column")
        << QByteArray("time_s,ES (rpm),TVS pos.\n0.000,2400,IDLE\n0.200,IDLE,MID\n0.400,2480,FULL\n"
                      "0.600,2480,idle\n0.800,2480,MAX\n1.000,2480,ERR\n")
        << -1 << 4 << QList<int>{I::BadValue, I::BadValue} << QList<qint64>{3, 5};
    QTest::newRow("unknown column's junk does not matter")
        << QByteArray("time_s,Comment,ES (rpm)\n0.000,\"hello, world\",2400\n0.200,\x01\x02,2440\n") << -1 << 2
        << QList<int>{I::UnknownColumn} << QList<qint64>{0};
    QTest::newRow("unterminated quote") << QByteArray("time_s,ES (rpm)\n0.000,\"2400\n0.200,2440\n") << -1 << 1
                                        << QList<int>{I::BadValue} << QList<qint64>{2};
}

void TestRecording::malformed()
{
    QFETCH(QByteArray, input);
    QFETCH(int, error);
    QFETCH(int, rows);
    QFETCH(QList<int>, noteKinds);
    QFETCH(QList<qint64>, noteLines);
    // Through a real file: the path the window and the command line take.
    QTemporaryDir dir;
    const QString path = dir.filePath("in.csv");
    // Goes through a file on disc, so loadRecordingCsv's reading, not just parseRecordingCsv,
    // meets each input.
    QVERIFY(writeFile(path, input));
    const RecordingLoad l = loadRecordingCsv(path);
    // The text a user would see. A fatal error must name the path, and every row note must appear
    // as "Line N".
    const QString said = l.ok ? l.notesText(Lang::English) : l.errorText(Lang::English, path);
    QCOMPARE(l.ok, error < 0);
    if (error >= 0) {
        QCOMPARE(int(l.error.kind), error);
        QVERIFY(l.error.isFatal());
        QVERIFY(said.contains(path));
    }
    QCOMPARE(l.recording.rowCount(), rows);
    QList<int> kinds;
    QList<qint64> lines;
    for (const RecordingIssue &i : l.notes) {
        // Notes never carry a fatal kind; only error does.
        QVERIFY(!i.isFatal());
        kinds << int(i.kind);
        lines << i.line;
    }
    QCOMPARE(kinds, noteKinds);
    QCOMPARE(lines, noteLines);
    // Every note is said, row notes with their line number.
    for (const RecordingIssue &i : l.notes)
        if (i.line > 0)
            QVERIFY2(said.contains(QStringLiteral("Line %1").arg(i.line)), qPrintable(said));
    // What opened is sound: saving and opening it again gives the same.
    if (l.ok) {
        // Whatever opened must survive a write and parse with no notes. Any note would mean the
        // writer produced something the reader objects to.
        const RecordingLoad again = parseRecordingCsv(recordingCsvBytes(l.recording));
        QVERIFY(again.ok);
        QVERIFY(again.notes.isEmpty());
        QVERIFY(again.recording == l.recording);
    }
}

void TestRecording::manyBadRowsAreCounted()
{
    QByteArray in("time_s,ES (rpm)\n");
    // Rows where i % 10 == 9 are good, giving 100 kept rows and 900 skipped. Equal times are
    // accepted.
    for (int i = 0; i < 1000; ++i)
        in += (i % 10 == 9) ? QByteArray("0.1,2400\n") : QByteArray("0.1,bad\n");
    const RecordingLoad l = parseRecordingCsv(in);
    QVERIFY(l.ok);
    QCOMPARE(l.recording.rowCount(), 100);
    QCOMPARE(l.skippedRows, 900);
    // Only the first kMaxListedRows bad rows are listed, and one MoreRows note carries the rest.
    // The text's 880 is 900 minus the listed ones.
    QCOMPARE(l.notes.size(), RecordingLoad::kMaxListedRows + 1);
    QCOMPARE(l.notes.last().kind, RecordingIssue::MoreRows);
    QCOMPARE(l.notes.last().count, 900 - RecordingLoad::kMaxListedRows);
    QCOMPARE(l.notes.first().line, 2);
    QVERIFY(l.notesText(Lang::English).endsWith(QStringLiteral("880 more malformed rows were skipped.")));
}

void TestRecording::manyUnknownColumnsAreCounted()
{
    // A line of junk with separators in it is not a thousand notes.
    QByteArray header("time_s");
    QByteArray row("0.000");
    // One thousand unknown captions come before ES, so ES is found even after them, as column 0
    // with value 2400.
    for (int i = 0; i < 1000; ++i) {
        header += ",x" + QByteArray::number(i);
        row += ",1";
    }
    header += ",ES (rpm)\n";
    row += ",2400\n";
    const RecordingLoad l = parseRecordingCsv(header + row);
    QVERIFY(l.ok);
    QCOMPARE(l.recording.value(0, 0), 2400.0);
    QCOMPARE(l.notes.size(), RecordingLoad::kMaxListedRows + 1);
    QCOMPARE(l.notes.last().kind, RecordingIssue::MoreColumns);
    // Unknown columns are capped the same way: the 980 in the Russian text is 1000 minus the
    // listed ones.
    QCOMPARE(l.notes.last().count, 1000 - RecordingLoad::kMaxListedRows);
    QVERIFY(l.notesText(Lang::Russian).endsWith(QStringLiteral("Пропущено ещё неизвестных столбцов: 980.")));
}

void TestRecording::binaryRowLaterInFile()
{
    // A file damaged far from its start keeps its good rows.
    QByteArray in("time_s,ES (rpm)\n");
    for (int i = 0; i < 1000; ++i)
        in += "0." + QByteArray::number(i) + ",2400\n";
    in += QByteArray("0.9,\0\0\0\n", 8);
    in += "1.000,2500\n";
    const RecordingLoad l = parseRecordingCsv(in);
    QVERIFY(l.ok);
    // Only the NUL row is skipped, as BinaryRow; the row after it still loads, giving 1001 rows.
    QCOMPARE(l.recording.rowCount(), 1001);
    QCOMPARE(l.notes.size(), 1);
    QCOMPARE(l.notes[0].kind, RecordingIssue::BinaryRow);
    QCOMPARE(l.notes[0].line, 1002);
}

void TestRecording::messagesInBothLanguages()
{
    const RecordingLoad l = parseRecordingCsv(
        "time_s,ES (rpm),Speed\n0.000,2400,1\n0.200,24x0,1\n0.400,2400\nq,2,3\n");
    QVERIFY(l.ok);
    const QString en = l.notesText(Lang::English);
    const QString ru = l.notesText(Lang::Russian);
    // The column note comes first, then the row notes in line order, joined by "\n" with no line
    // break after the last.
    QCOMPARE(en,
             "Column \"Speed\" is not a known parameter and was skipped.\n"
             "Line 3: the value \"24x0\" in column \"ES (rpm)\" is not a number; the row was skipped.\n"
             "Line 4: 2 fields instead of 3; the row was skipped.\n"
             "Line 5: the time \"q\" is not a number of seconds; the row was skipped.");
    QCOMPARE(ru,
             QStringLiteral("Столбец «Speed» не является известным параметром и пропущен.\n"
                            "Строка 3: значение «24x0» в столбце «ES (rpm)» не является числом; строка "
                            "пропущена.\n"
                            "Строка 4: полей 2 вместо 3; строка пропущена.\n"
                            "Строка 5: время «q» не является числом секунд; строка пропущена."));
    const RecordingLoad e = parseRecordingCsv("");
    QCOMPARE(e.errorText(Lang::English, "a.csv"), "The file a.csv is empty: it holds no recording.");
    QCOMPARE(e.errorText(Lang::Russian, "a.csv"), QStringLiteral("Файл a.csv пуст: в нём нет записи."));
    // Quoted junk is shown tamed: no control characters, not too long.
    const RecordingLoad j = parseRecordingCsv("time_s,ES (rpm)\n0,\x01\x02" + QByteArray(200, 'z') + "\n");
    QCOMPARE(j.notes.size(), 1);
    const QString said = j.notesText(Lang::English);
    QVERIFY(!said.contains(QChar(1)));
    QVERIFY(said.size() < 150);
}

void TestRecording::provenanceRoundTrip_data()
{
    QTest::addColumn<bool>("isVirtual");
    QTest::addColumn<QString>("engine");
    QTest::newRow("virtual ML4.1") << true << "C20NE";
    // A line end inside a field must not break the comment line. It comes back as "C20 NE",
    // because simplified turns each run of whitespace into one space.
    QTest::newRow("car on a port, a line end in a field") << false << "C20\nNE";
}

// Where the data came from survives a save and an open; the header and
// rows read as they always did; a file of today's form has none.
void TestRecording::provenanceRoundTrip()
{
    // Provenance lines come before the header as "# key: value" lines, and the header and rows
    // follow unchanged.
    QFETCH(bool, isVirtual);
    QFETCH(QString, engine);
    Provenance p;
    p.source = isVirtual ? Provenance::Source::Virtual : Provenance::Source::Port;
    p.port = isVirtual ? QStringLiteral("virtual:ml41") : QStringLiteral("/dev/ttyUSB0");
    p.ecuType = 0;
    p.baud = 8861;
    p.ident = {QStringLiteral("Motronic ML4.1"), engine, QStringLiteral("AB"), QStringLiteral("0 261 200 520"),
               QStringLiteral("90 123 456"), QStringLiteral("1 267 357 777")};
    p.program = programVersionText();
    p.started = QDateTime(QDate(2026, 12, 13), QTime(7, 12, 5), Qt::UTC);
    Recording rec;
    QVERIFY(rec.setColumns({0, 4}));
    rec.appendRow(0.0, {QStringLiteral("800"), QStringLiteral("13.8")});
    rec.appendRow(0.4, {QStringLiteral("820"), QStringLiteral("13.9")});
    rec.setProvenance(p);
    const QByteArray bytes = recordingCsvBytes(rec);
    QVERIFY(bytes.startsWith(isVirtual ? "# source: virtual\n" : "# source: port\n"));
    QVERIFY(bytes.contains("\ntime_s,ES (rpm),BATT (V)\n0.000,800,13.8\n"));
    // Every comment is one line: a field's line end cannot start a row.
    for (const QByteArray &line : bytes.split('\n'))
        QVERIFY(line.isEmpty() || line.startsWith("# ") || line.startsWith("time_s") || std::isdigit(line.at(0)));

    const RecordingLoad load = parseRecordingCsv(bytes);
    QVERIFY(load.ok);
    // The rows come back equal, and each provenance field is then checked on its own.
    QCOMPARE(load.recording, rec);
    const Provenance back = load.recording.provenance();
    QCOMPARE(back.isVirtual(), isVirtual);
    QCOMPARE(back.port, p.port);
    QCOMPARE(back.ecuType, 0);
    QCOMPARE(back.baud, 8861);
    QCOMPARE(back.ident.boschN, p.ident.boschN);
    QCOMPARE(back.ident.engine, engine.simplified());
    QCOMPARE(back.started, p.started);
    QVERIFY(load.notes.isEmpty());

    // A file without comment lines opens as before, claiming nothing.
    const RecordingLoad plain = parseRecordingCsv(recordingHeaderLine({0, 4}) + "0.000,800,13.8\n");
    QVERIFY(plain.ok);
    QVERIFY(plain.recording.provenance().isEmpty());
    QVERIFY(!plain.recording.provenance().isVirtual());
}

void TestRecording::eventLines_data()
{
    using K = RecordingEvent::Kind;
    QTest::addColumn<int>("kind");
    QTest::addColumn<qint64>("ms");
    QTest::addColumn<QList<int>>("codes");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("line");
    // Times are written as seconds with three decimals: 35120 ms becomes 35.120 and 5 ms becomes
    // 0.005.
    QTest::newRow("pause") << int(K::Pause) << qint64(35120) << QList<int>{} << QString()
                           << QByteArray("# pause: 35.120 display stopped, no sweeps recorded until resume\n");
    QTest::newRow("resume") << int(K::Resume) << qint64(52800) << QList<int>{} << QString()
                            << QByteArray("# resume: 52.800\n");
    // Fault codes are written as a count and a list. An empty list becomes "none stored" for
    // faults and "none listed when asked" for erase.
    QTest::newRow("faults read") << int(K::Faults) << qint64(60030) << QList<int>{12, 23} << QString()
                                 << QByteArray("# faults: 60.030 2 stored: 12, 23\n");
    QTest::newRow("no faults") << int(K::Faults) << qint64(61000) << QList<int>{} << QString()
                               << QByteArray("# faults: 61.000 none stored\n");
    QTest::newRow("erase") << int(K::Erase) << qint64(64500) << QList<int>{44} << QString()
                           << QByteArray("# erase: 64.500 1 asked to forget: 44\n");
    QTest::newRow("erase, nothing listed") << int(K::Erase) << qint64(5) << QList<int>{} << QString()
                                           << QByteArray("# erase: 0.005 none listed when asked\n");
    // Only the first colon ends the kind, so a colon inside the check text stays part of it.
    QTest::newRow("check, with a colon in its line")
        << int(K::Check) << qint64(95210) << QList<int>{} << QStringLiteral("Idle speed [AGREES]; measured: 800 rpm")
        << QByteArray("# check: 95.210 Idle speed [AGREES]; measured: 800 rpm\n");
    QTest::newRow("end") << int(K::End) << qint64(1200000) << QList<int>{} << QStringLiteral("link lost")
                         << QByteArray("# end: 1200.000 link lost\n");
}

void TestRecording::eventLines()
{
    QFETCH(int, kind);
    QFETCH(qint64, ms);
    QFETCH(QList<int>, codes);
    QFETCH(QString, text);
    QFETCH(QByteArray, line);
    RecordingEvent e;
    e.kind = RecordingEvent::Kind(kind);
    e.timeMs = ms;
    e.codes = codes;
    e.text = text;
    QCOMPARE(recordingEventLine(e), line);
    RecordingEvent back;
    // chopped(1) drops the "\n", as the reader sees each line without it. Parsing must give an
    // event equal to the written one.
    QVERIFY(parseRecordingEventLine(QByteArrayView(line).chopped(1), &back));
    QCOMPARE(back, e);
    // A provenance line is no event.
    QVERIFY(!parseRecordingEventLine("# ecu_type: ML4.1", &back));
    QVERIFY(!parseRecordingEventLine("# pause: soon", &back));
}

// A whole M1.5 connection: thirteen columns, the time from the
// connection's start across a change of the parameters, and its events
// where they happened; the check line is one of its checks.
void TestRecording::connectionFile()
{
    const QByteArray bytes =
        "# source: port\n# ecu_type: M1.5\n# started: 2026-12-13T07:12:40Z\n"
        "time_s,ES (rpm),SPARK (deg),INJP (ms),AFS (V),BATT (V),ATS (C),CTS (C),COP (V),O2S (mV),TVS pos.,"
        "TC (ms),TPS (V),FTVV (%)\n"
        "# faults: 1.900 none stored\n"
        "2.100,800,,,,,,,,,,,,\n"
        "2.500,810,,,,,,,,,,,,\n"
        "# pause: 2.700 display stopped, no sweeps recorded until resume\n"
        "# resume: 9.000\n"
        "9.300,,,3.20,,,,,,,,,,\n"
        "9.700,,,3.25,,,,,,,,,,12\n"
        "# check: 9.900 Supply voltage [FIGURES]; 13.9 V\n"
        "# end: 10.000 disconnected\n";
    // Rows mostly empty, with comment lines among them. They must load with no notes: 13 columns,
    // 4 rows.
    const RecordingLoad l = parseRecordingCsv(bytes);
    QVERIFY2(l.ok, qPrintable(l.errorText(Lang::English)));
    QVERIFY(l.notes.isEmpty());
    const Recording &r = l.recording;
    QCOMPARE(r.columns(), connectionColumns(1));
    QCOMPARE(r.rowCount(), 4);
    QCOMPARE(r.timeMs(2), 9300);
    // Only ES, INJP and FTVV hold any value in this file.
    QCOMPARE(r.columnsWithValues(), (QList<int>{0, 2, 12}));
    using K = RecordingEvent::Kind;
    QList<QPair<int, qsizetype>> at;
    for (const RecordingEvent &e : r.events())
        at.append({int(e.kind), e.row});
    // An event's row is the number of data rows before it. Faults come before any row (0), pause
    // and resume after two rows (2), and check and end after all four (4).
    QCOMPARE(at, (QList<QPair<int, qsizetype>>{{int(K::Faults), 0}, {int(K::Pause), 2}, {int(K::Resume), 2},
                                                {int(K::Check), 4}, {int(K::End), 4}}));
    // The check line becomes both a Check event and an entry in provenance.checks.
    QCOMPARE(r.provenance().checks, QStringList{QStringLiteral("Supply voltage [FIGURES]; 13.9 V")});
    // The run the strips show after the pause starts at its row.
    QCOMPARE(r.runStart(1), 0);
    QCOMPARE(r.runStart(3), 2);
    // Written again, it is the same file (the check said once, where it
    // ended).
    QCOMPARE(recordingCsvBytes(r), bytes);
}

void TestRecording::olderFilesStillOpen_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QList<int>>("columns");
    QTest::addColumn<QList<qint64>>("times");
    QTest::addColumn<QStringList>("checks");
    // A check without a time, placed before the header, is kept only in provenance.checks and
    // gives no event.
    QTest::newRow("selected columns, check before the header, time from the first sweep")
        << QByteArray("# source: virtual\n# ecu_type: ML4.1\n# check: Idle speed [AGREES]; 800 rpm\n"
                      "time_s,ES (rpm),INJP (ms),CTS (C)\n0.000,800,3.20,85\n0.412,810,3.25,85\n")
        << QList<int>{0, 2, 6} << QList<qint64>{0, 412} << QStringList{QStringLiteral("Idle speed [AGREES]; 800 rpm")};
    QTest::newRow("seven columns, one of the files of a connection (time restarting)")
        << QByteArray("# started: 2026-12-13T07:12:40Z\n"
                      "time_s,ES (rpm),SPARK (deg),INJP (ms),AFS (V),BATT (V),ATS (C),CTS (C)\n"
                      "0.000,800,10,3.2,1.5,13.8,20,85\n")
        << QList<int>{0, 1, 2, 3, 4, 5, 6} << QList<qint64>{0} << QStringList{};
    // Times are kept in file order even when they go backwards, 5000 ms then 1000 ms.
    QTest::newRow("no provenance at all") << QByteArray("time_s,ES (rpm)\n5.000,800\n1.000,900\n") << QList<int>{0}
                                          << QList<qint64>{5000, 1000} << QStringList{};
}

void TestRecording::olderFilesStillOpen()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QList<int>, columns);
    QFETCH(QList<qint64>, times);
    QFETCH(QStringList, checks);
    QTemporaryDir dir;
    const QString path = dir.filePath("old.csv");
    QVERIFY(writeFile(path, bytes));
    // Every row must load with no notes and no events; the checks are compared apart from events.
    const RecordingLoad l = loadRecordingCsv(path);
    QVERIFY2(l.ok, qPrintable(l.errorText(Lang::English)));
    QVERIFY(l.notes.isEmpty());
    QCOMPARE(l.recording.columns(), columns);
    QList<qint64> got;
    for (qsizetype i = 0; i < l.recording.rowCount(); ++i)
        got << l.recording.timeMs(i);
    QCOMPARE(got, times);
    QCOMPARE(l.recording.provenance().checks, checks);
    QVERIFY(l.recording.events().isEmpty());
}

// QTEST_GUILESS_MAIN builds main with a QCoreApplication. The moc include is needed because this
// .cpp defines a Q_OBJECT class.
QTEST_GUILESS_MAIN(TestRecording)
#include "tst_recording.moc"
