// Kept sessions: the file names, the rows written and flushed as they
// come, the trace kept beside a failed or lost session (bounded) and none
// beside a good one, and the folder's limits as a table of folder states.
#include "FileBytes.h"

#include <LinkTrace.h>
#include <RecordingCsv.h>
#include <SessionKeeper.h>

#include <QTemporaryDir>
#include <QtTest>

#include <ctime>

using namespace kalverin;

namespace {

Provenance drive(int ecuType = 0, bool virt = false)
{
    Provenance p;
    p.source = virt ? Provenance::Source::Virtual : Provenance::Source::Port;
    p.port = virt ? QStringLiteral("virtual:ml41") : QStringLiteral("/dev/ttyUSB0");
    p.ecuType = ecuType;
    p.baud = ecuType == 1 ? 9600 : 8861;
    p.ident.boschN = QStringLiteral("0 261 200 104");
    p.program = QStringLiteral("Kalverin 1.21");
    p.started = QDateTime(QDate(2026, 12, 13), QTime(7, 12, 40), QTimeZone::utc());
    return p;
}

QStringList names(const QString &folder)
{
    QStringList n = QDir(folder).entryList(QDir::Files, QDir::Name);
    return n;
}

} // namespace

class TstKeeper : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The names carry local time: fixed here, whatever the machine's.
        qputenv("TZ", "UTC");
        tzset();
    }

    void baseName_data()
    {
        QTest::addColumn<int>("ecuType");
        QTest::addColumn<bool>("isVirtual");
        QTest::addColumn<QString>("bosch");
        QTest::addColumn<QString>("expected");
        QTest::newRow("ML4.1 on a port") << 0 << false << "0 261 200 104" << "2026-12-13_0712_ML41_0261200104";
        QTest::newRow("M1.5 virtual") << 1 << true << "0261200520" << "2026-12-13_0712_M15_0261200520_VIRTUAL";
        QTest::newRow("Bosch number not read") << 0 << false << "" << "2026-12-13_0712_ML41";
        QTest::newRow("no ECU answered") << 2 << true << "" << "2026-12-13_0712_NOLINK_VIRTUAL";
        QTest::newRow("odd characters dropped") << 0 << false << "0/261:200 104\n" << "2026-12-13_0712_ML41_0261200104";
    }
    void baseName()
    {
        QFETCH(int, ecuType);
        QFETCH(bool, isVirtual);
        QFETCH(QString, bosch);
        QFETCH(QString, expected);
        Provenance p = drive(ecuType, isVirtual);
        p.ident.boschN = bosch;
        QCOMPARE(keptSessionBaseName(p), expected);
    }

    // Each row is in the file as soon as it is added (a killed program
    // keeps it); the file is the writer's CSV with the provenance lines and
    // a column for every parameter the ECU type delivers.  A change of the
    // parameters, a check and a pause go on in the same file, where they
    // happened; the next connection gets a file of its own.
    void oneFilePerConnection()
    {
        QTemporaryDir dir;
        SessionKeeper k;
        k.setFolder(dir.filePath("recordings"));
        auto trace = std::make_shared<LinkTrace>(1024);
        k.begin(trace);
        QVERIFY(k.currentFile().isEmpty());
        Provenance p = drive();
        // A check finished before the file was opened is no header line:
        // checks stand among the rows.
        p.checks << QStringLiteral("Idle speed [AGREES]; 800 rpm");
        const QList<int> codes{0, 2, 6};
        const QString expectedPath = dir.filePath("recordings/2026-12-13_0712_ML41_0261200104.csv");
        Recording expected;
        QVERIFY(expected.setColumns(connectionColumns(0)));
        QCOMPARE(expected.columnCount(), 11);   // ML4.1: codes 0..10
        Provenance head = p;
        head.checks.clear();
        expected.setProvenance(head);
        auto check = [&](qsizetype rows) {
            // Read while the file is still open for writing.
            QCOMPARE(k.currentFile(), expectedPath);
            QCOMPARE(readFileBytes(expectedPath), recordingCsvBytes(expected));
            const RecordingLoad load = loadRecordingCsv(expectedPath);
            QVERIFY(load.ok);
            QCOMPARE(load.recording.rowCount(), rows);
            QCOMPARE(load.recording.events(), expected.events());
            QCOMPARE(load.recording.provenance().ident.boschN, p.ident.boschN);
        };
        for (int r = 0; r < 3; ++r) {
            const QStringList texts{QString::number(800 + r * 10), QStringLiteral("3.25"), QString::number(80 + r)};
            QVERIFY(k.addRow(p, codes, 1.5 + r * 0.4, texts));
            expected.appendRow(1.5 + r * 0.4, textsForColumns(expected.columns(), codes, texts));
            check(r + 1);
        }
        QVERIFY(k.keeping());
        // A pause and its end, a fault read, a check: comment lines.
        const QList<RecordingEvent> events = {
            {RecordingEvent::Kind::Pause, 2800, {}, {}, {}, 0},
            {RecordingEvent::Kind::Faults, 3100, {12, 23}, {}, {}, 0},
            {RecordingEvent::Kind::Resume, 9000, {}, {}, {}, 0},
        };
        for (const RecordingEvent &e : events) {
            QVERIFY(k.addEvent(p, e));
            expected.appendEvent(e);
        }
        check(3);
        // Other parameters: the same file, their own columns, the time
        // going on from the connection's start.
        QVERIFY(k.addRow(p, {1, 0}, 9.4, {QStringLiteral("10"), QStringLiteral("900")}));
        expected.appendRow(9.4, textsForColumns(expected.columns(), {1, 0}, {QStringLiteral("10"), QStringLiteral("900")}));
        RecordingEvent done{RecordingEvent::Kind::Check, 9500, {}, QStringLiteral("Idle speed [AGREES]; 800 rpm"), {}, 0};
        QVERIFY(k.addEvent(p, done));
        expected.appendEvent(done);
        check(4);
        QCOMPARE(expected.text(3, 0), QStringLiteral("900"));
        QCOMPARE(expected.text(3, 1), QStringLiteral("10"));
        QVERIFY(!expected.hasValue(3, 2));
        QCOMPARE(k.rowsWritten(), 4);
        QCOMPARE(k.sessionFiles(), QStringList{expectedPath});
        // The header holds no check; the check's line stands where it ended.
        const QByteArray bytes = readFileBytes(expectedPath);
        QVERIFY(bytes.indexOf("# check: 9.500 Idle speed [AGREES]; 800 rpm\n") > bytes.indexOf("\n9.400,"));
        QCOMPARE(bytes.count("# check:"), 1);
        k.end(p, false);
        QVERIFY(k.error().isEmpty());
        QCOMPARE(names(dir.filePath("recordings")), QStringList{"2026-12-13_0712_ML41_0261200104.csv"});
        // The next session of the same minute gets a name of its own; an
        // M1.5 delivers thirteen parameters.
        k.begin(trace);
        const Provenance m15 = drive(1);
        QVERIFY(k.addRow(m15, codes, 0, {QStringLiteral("800"), QStringLiteral("3.25"), QStringLiteral("80")}));
        QCOMPARE(QFileInfo(k.currentFile()).fileName(), QStringLiteral("2026-12-13_0712_M15_0261200104.csv"));
        QVERIFY(k.addRow(p, codes, 0, {QStringLiteral("800"), QStringLiteral("3.25"), QStringLiteral("80")}));
        const RecordingLoad load = loadRecordingCsv(k.currentFile());
        QVERIFY(load.ok);
        QCOMPARE(load.recording.columns(), connectionColumns(1));
        k.end(m15, false);
        k.begin(trace);
        QVERIFY(k.addRow(p, codes, 0, {QStringLiteral("800"), QStringLiteral("3.25"), QStringLiteral("80")}));
        QCOMPARE(QFileInfo(k.currentFile()).fileName(), QStringLiteral("2026-12-13_0712_ML41_0261200104-2.csv"));
        k.end(p, false);
    }

    void keepingOffWritesNothing()
    {
        QTemporaryDir dir;
        SessionKeeper k;
        k.setFolder(dir.filePath("recordings"));
        k.setEnabled(false);
        auto trace = std::make_shared<LinkTrace>(1024);
        k.begin(trace);
        trace->record(TraceKind::Open, 8861);
        QVERIFY(!k.addRow(drive(), {0}, 0, {QStringLiteral("800")}));
        k.end(drive(), true);
        QVERIFY(!QFileInfo::exists(dir.filePath("recordings")) || names(dir.filePath("recordings")).isEmpty());
        QVERIFY(!k.keeping());
    }

    void unwritableFolderIsReported()
    {
        QTemporaryDir dir;
        // A file stands where the folder should be.
        QFile blocker(dir.filePath("recordings"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        SessionKeeper k;
        k.setFolder(dir.filePath("recordings"));
        k.begin(nullptr);
        QVERIFY(!k.addRow(drive(), {0}, 0, {QStringLiteral("800")}));
        QVERIFY(!k.keeping());
        QVERIFY2(k.error().contains(QStringLiteral("recordings")), qPrintable(k.error()));
        // Not tried again for every row of the session.
        QVERIFY(!k.addRow(drive(), {0}, 0.4, {QStringLiteral("810")}));
        QVERIFY(QFileInfo(dir.filePath("recordings")).isFile());
    }

    // A failed or lost session's trace goes beside its recording, and holds
    // this session's events only; a good session keeps none.
    void traceKeptForAFailedOrLostSessionOnly_data()
    {
        QTest::addColumn<bool>("swept");
        QTest::addColumn<bool>("lost");
        QTest::addColumn<QStringList>("files");
        QTest::newRow("lost after sweeps") << true << true
                                           << QStringList{"2026-12-13_0712_ML41_0261200104.csv",
                                                          "2026-12-13_0712_ML41_0261200104.trace"};
        QTest::newRow("ended by the user") << true << false << QStringList{"2026-12-13_0712_ML41_0261200104.csv"};
        QTest::newRow("failed to connect") << false << true << QStringList{"2026-12-13_0712_NOLINK_VIRTUAL.trace"};
        QTest::newRow("good, no sweeps") << false << false << QStringList{};
    }
    void traceKeptForAFailedOrLostSessionOnly()
    {
        QFETCH(bool, swept);
        QFETCH(bool, lost);
        QFETCH(QStringList, files);
        QTemporaryDir dir;
        const QString folder = dir.filePath("recordings");
        QDir().mkpath(folder);
        SessionKeeper k;
        k.setFolder(folder);
        auto trace = std::make_shared<LinkTrace>(4096);
        // The last session's events are no part of this one.
        for (int i = 0; i < 100; ++i)
            trace->record(TraceKind::EcuByte, 0x55);
        k.begin(trace);
        trace->record(TraceKind::Open, 8861);
        trace->record(TraceKind::TesterByte, 0x10);
        trace->record(TraceKind::Timeout, 3);
        Provenance p = drive(swept ? 0 : 2, !swept);
        if (!swept)
            p.ident = IdentTexts();
        if (swept)
            QVERIFY(k.addRow(p, {0}, 0, {QStringLiteral("800")}));
        k.end(p, lost);
        QCOMPARE(names(folder), files);
        if (!lost) {
            QVERIFY(k.lastTrace().isEmpty());
            return;
        }
        QCOMPARE(QFileInfo(k.lastTrace()).fileName(), files.last());
        TraceHeader h;
        std::vector<TraceEvent> events;
        QString error;
        QVERIFY2(readTraceFile(k.lastTrace(), &h, &events, &error), qPrintable(error));
        QCOMPARE(events.size(), std::size_t(3));
        QCOMPARE(events.front().kind, TraceKind::Open);
        QCOMPARE(events.back().kind, TraceKind::Timeout);
        QCOMPARE(h.dropped, std::uint64_t(0));
        QVERIFY(h.fields.contains(qMakePair(QStringLiteral("source"), QString::fromLatin1(swept ? "port" : "virtual"))));
    }

    // A long session keeps the newest events within the bound.
    void traceIsBounded()
    {
        QTemporaryDir dir;
        SessionKeeper k;
        k.setFolder(dir.path());
        k.setTraceBytes(64 * 1024);
        auto trace = std::make_shared<LinkTrace>(1 << 17);
        k.begin(trace);
        const int n = 100000;
        for (int i = 0; i < n; ++i)
            trace->recordAt(i * 1000, TraceKind::EcuByte, std::uint16_t(i & 0xFF));
        k.end(drive(), true);
        QVERIFY(!k.lastTrace().isEmpty());
        const qint64 size = QFileInfo(k.lastTrace()).size();
        QVERIFY2(size <= 64 * 1024 && size > 48 * 1024, qPrintable(QString::number(size)));
        TraceHeader h;
        std::vector<TraceEvent> events;
        QString error;
        QVERIFY2(readTraceFile(k.lastTrace(), &h, &events, &error), qPrintable(error));
        QVERIFY(events.size() < std::size_t(n));
        // The newest are kept, in order, and what was left out is counted.
        QCOMPARE(events.back().us, std::int64_t(n - 1) * 1000);
        QCOMPARE(h.dropped + events.size(), std::uint64_t(n));
        QCOMPARE(events.front().us, std::int64_t(h.dropped) * 1000);
    }

    // The folder's limits: which sessions remain of a folder state.  Each
    // file is "name:bytes"; the oldest session (by the time in its name)
    // goes first, a session's files together.
    void folderLimit_data()
    {
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<int>("maxSessions");
        QTest::addColumn<qint64>("maxBytes");
        QTest::addColumn<QString>("keep");
        QTest::addColumn<QStringList>("remain");
        const QString a = "2026-01-01_0800_ML41_1", b = "2026-01-02_0800_ML41_2", c = "2026-01-02_0915_M15_3",
                      d = "2026-02-01_0700_ML41_4_VIRTUAL", e = "2026-03-01_0000_M15_5";
        auto csv = [](const QString &base, int bytes) { return base + ".csv:" + QString::number(bytes); };
        auto trc = [](const QString &base, int bytes) { return base + ".trace:" + QString::number(bytes); };
        const QStringList five{csv(a, 100), csv(b, 100), csv(c, 100), csv(d, 100), csv(e, 100)};
        auto csvs = [](const QStringList &bases) {
            QStringList out;
            for (const QString &x : bases)
                out << x + ".csv";
            out.sort();
            return out;
        };
        QTest::newRow("count under") << five << 6 << qint64(1000) << "" << csvs({a, b, c, d, e});
        QTest::newRow("count at") << five << 5 << qint64(1000) << "" << csvs({a, b, c, d, e});
        QTest::newRow("count over by one") << five << 4 << qint64(1000) << "" << csvs({b, c, d, e});
        QTest::newRow("count over by three") << five << 2 << qint64(1000) << "" << csvs({d, e});
        QTest::newRow("size under") << five << 100 << qint64(501) << "" << csvs({a, b, c, d, e});
        QTest::newRow("size at") << five << 100 << qint64(500) << "" << csvs({a, b, c, d, e});
        QTest::newRow("size over by a byte") << five << 100 << qint64(499) << "" << csvs({b, c, d, e});
        QTest::newRow("size over by two sessions") << five << 100 << qint64(300) << "" << csvs({c, d, e});
        QTest::newRow("size over, count over: the stricter")
            << five << 3 << qint64(150) << "" << csvs({e});
        QTest::newRow("a session's trace goes with it")
            << QStringList{csv(a, 100), trc(a, 900), csv(b, 100), trc(b, 50), csv(c, 100)} << 100 << qint64(500) << ""
            << QStringList{b + ".csv", b + ".trace", c + ".csv"};
        QTest::newRow("a trace alone is a session")
            << QStringList{trc("2026-01-01_0800_NOLINK_VIRTUAL", 10), csv(b, 10), csv(c, 10)} << 2 << qint64(1000) << ""
            << csvs({b, c});
        QTest::newRow("a repeated name is the newer")
            << QStringList{csv(b + "-2", 10), csv(b, 10), csv(b + "-10", 10), csv(b + "-3", 10)} << 2 << qint64(1000) << ""
            << QStringList{b + "-10.csv", b + "-3.csv"};
        QTest::newRow("the session being written stays")
            << five << 2 << qint64(1000) << a << csvs({a, e});
        QTest::newRow("other files are neither counted nor removed")
            << QStringList{"notes.txt:5000", "my-drive.csv:5000", csv(a, 100), csv(b, 100)} << 1 << qint64(150) << ""
            << QStringList{b + ".csv", "my-drive.csv", "notes.txt"};
        QTest::newRow("empty folder") << QStringList{} << 1 << qint64(1) << "" << QStringList{};
    }
    void folderLimit()
    {
        QFETCH(QStringList, files);
        QFETCH(int, maxSessions);
        QFETCH(qint64, maxBytes);
        QFETCH(QString, keep);
        QFETCH(QStringList, remain);
        QTemporaryDir dir;
        // Modification times run against the names: the names decide.
        int age = 0;
        for (const QString &entry : files) { // "name:bytes"
            const QString name = entry.section(':', 0, 0);
            const int bytes = entry.section(':', 1, 1).toInt();
            QFile f(dir.filePath(name));
            QVERIFY(f.open(QIODevice::WriteOnly));
            QVERIFY(f.write(QByteArray(bytes, 'x')) == bytes);
            QVERIFY(f.setFileTime(QDateTime::currentDateTimeUtc().addDays(-(++age)), QFileDevice::FileModificationTime));
        }
        KeepLimits limits;
        limits.maxSessions = maxSessions;
        limits.maxBytes = maxBytes;
        const QStringList removed = pruneKeptSessions(dir.path(), limits, keep);
        QStringList left = names(dir.path());
        left.sort();
        QCOMPARE(left, remain);
        QVERIFY(!removed.contains(keep) || keep.isEmpty());
    }

    // The new session counts: the oldest go when its file is made.
    void openingASessionPrunesTheFolder()
    {
        QTemporaryDir dir;
        for (const char *n : {"2026-01-01_0800_ML41_1.csv", "2026-01-02_0800_ML41_2.csv", "2026-01-03_0800_ML41_3.csv"}) {
            QFile f(dir.filePath(QString::fromLatin1(n)));
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        SessionKeeper k;
        k.setFolder(dir.path());
        KeepLimits l;
        l.maxSessions = 2;
        k.setLimits(l);
        k.begin(nullptr);
        QCOMPARE(names(dir.path()).size(), 3);
        QVERIFY(k.addRow(drive(), {0}, 0, {QStringLiteral("800")}));
        QCOMPARE(names(dir.path()),
                 (QStringList{"2026-01-03_0800_ML41_3.csv", "2026-12-13_0712_ML41_0261200104.csv"}));
        k.end(drive(), false);
    }
};

QTEST_GUILESS_MAIN(TstKeeper)
#include "tst_keeper.moc"
