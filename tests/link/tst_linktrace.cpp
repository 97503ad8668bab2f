// The link trace: the ring the connection worker fills without a lock, the
// text form and its parser, the atomic file write, and traces of real
// sessions (QSerialPort on the emulator's pseudo-terminal) with line faults
// injected, each of which must show at its place.
#include "Connection.h"
#include "LinkTrace.h"
#include "VirtualEcuPort.h"

#include <QTemporaryDir>
#include <QtTest>

#include <thread>

#include <unistd.h>

using namespace kalverin;
using namespace kalverin::emu;

namespace {

// Events between the n-th occurrence of a BLOCK marker of that side and the
// next BLOCK or LOST marker.
std::vector<TraceEvent> blockEvents(const std::vector<TraceEvent> &ev, TraceKind side, int n)
{
    // Collects the events inside one block. The opening marker is matched by kind and by value n,
    // and it is not copied itself. Events after it are copied until the next EcuBlock, TesterBlock
    // or Lost marker of either side, which is also not copied. Only the first matching marker
    // counts, because the loop breaks at the boundary that follows it. If that marker never
    // occurs, the result is empty. If no boundary follows it, everything up to the end of the
    // trace is returned.
    std::vector<TraceEvent> out;
    bool in = false;
    for (const TraceEvent &e : ev) {
        const bool boundary =
            e.kind == TraceKind::EcuBlock || e.kind == TraceKind::TesterBlock || e.kind == TraceKind::Lost;
        if (boundary && in)
            break;
        if (in)
            out.push_back(e);
        if (e.kind == side && e.value == n)
            in = true;
    }
    return out;
}

int countKind(const std::vector<TraceEvent> &ev, TraceKind k)
{
    // std::count_if returns a difference type, which is narrowed to int so it compares directly
    // with QCOMPARE's int arguments.
    return int(std::count_if(ev.begin(), ev.end(), [k](const TraceEvent &e) { return e.kind == k; }));
}

// Owns one Connection and everything it is built from. Members are initialised in declaration
// order, so queries, answers, flags and theater must stay above list and conn, which take
// references to them.
struct Session : QObject {
    TQueryContainer queries;
    TAnswerContainer answers;
    SharedFlags flags;
    Theater theater;
    QueryList list{queries};
    Connection conn{queries, answers, flags, theater};
    // The same ring is handed to conn through setTrace, so the test reads exactly what the
    // connection recorded.
    std::shared_ptr<LinkTrace> trace = std::make_shared<LinkTrace>();
    // Set by the slots connected in the constructor. The QTRY_ macros poll them while spinning the
    // event loop, which is how the signals get delivered.
    bool connected = false, finished = false, noConnection = false;
    // Every linkLost reason is kept, so a test can check that exactly one loss was reported.
    QList<LossReason> losses;
    std::shared_ptr<EcuEmulator> emu;
    // Guards emu, which the factory callback assigns.
    std::mutex m;

    Session()
    {
        // Attached before connectTo, so the recording starts with the very first step of the
        // connect.
        conn.setTrace(trace);
        connect(&conn, &Connection::connected, this, [this] { connected = true; });
        connect(&conn, &Connection::noConnection, this, [this] { noConnection = true; });
        connect(&conn, &Connection::finished, this, [this] { finished = true; });
        connect(&conn, &Connection::linkLost, this, [this](const LossReason &r) { losses << r; });
    }
    ~Session() override
    {
        // Stops the link and waits for the worker before any member it references is destroyed.
        conn.disconnectFromEcu();
        conn.waitForEnd();
    }
    void start(EmuConfig cfg)
    {
        // One qAck is queued and handed over before connecting, so the link has a tester block to
        // send once the dialogue starts.
        list.QListAdd(qAck);
        list.handOver();
        // QVERIFY inside a void helper returns only from start. A failed connectTo is still
        // recorded as a failure, but the calling test goes on.
        QVERIFY(conn.connectTo(virtualEcuFactory(std::move(cfg),
                                                 [this](std::shared_ptr<EcuEmulator> e) {
                                                     std::lock_guard l(m);
                                                     emu = std::move(e);
                                                 }),
                               SettingML41));
    }
};

} // namespace

class TstLinkTrace : public QObject {
    Q_OBJECT
private slots:
    void ringKeepsTheNewest()
    {
        // The ring holds 8 events and 20 are recorded. recorded() counts all 20, while the
        // snapshot keeps the newest 8: values 12 to 19 with times 112 to 119. snapshot(3) gives
        // the newest three, so its front is 17.
        LinkTrace t(8);
        for (int i = 0; i < 20; ++i)
            t.recordAt(100 + i, TraceKind::EcuByte, std::uint16_t(i));
        QCOMPARE(t.recorded(), std::uint64_t(20));
        const auto all = t.snapshot();
        QCOMPARE(int(all.size()), 8);
        for (int i = 0; i < 8; ++i) {
            QCOMPARE(all[std::size_t(i)].value, std::uint16_t(12 + i));
            QCOMPARE(all[std::size_t(i)].us, std::int64_t(112 + i));
            QCOMPARE(all[std::size_t(i)].kind, TraceKind::EcuByte);
        }
        const auto tail = t.snapshot(3);
        QCOMPARE(int(tail.size()), 3);
        QCOMPARE(tail.front().value, std::uint16_t(17));
    }

    // A reader copying while the worker writes and wraps the ring gets an
    // unbroken run of whole events, never a torn or overwritten one.
    void readerWhileWriterWraps()
    {
        // 2,000,000 events through a 1024-slot ring wrap it about 1953 times. Each event has us =
        // i and value = i & 0xFFFF. A torn event therefore shows a value that disagrees with its
        // time, and an overwritten or skipped slot shows a gap in consecutive times.
        LinkTrace t(1024);
        constexpr int kEvents = 2'000'000;
        std::atomic<bool> done{false};
        std::thread writer([&] {
            for (int i = 0; i < kEvents; ++i)
                t.recordAt(i, TraceKind::TesterByte, std::uint16_t(i & 0xFFFF));
            done = true;
        });
        int copies = 0;
        bool ok = true;
        // Copies keep coming until the writer is done, and at least one copy is taken even if the
        // writer finished before the first check.
        while (!done || copies == 0) {
            const auto s = t.snapshot();
            ++copies;
            for (std::size_t i = 0; i < s.size() && ok; ++i) {
                // Worked case: the event with i = 70000 must carry value 70000 & 0xFFFF = 4464.
                // Its predecessor in the copy must have us 69999.
                ok = s[i].kind == TraceKind::TesterByte && s[i].value == std::uint16_t(s[i].us & 0xFFFF) &&
                     (i == 0 || s[i].us == s[i - 1].us + 1);
            }
            if (!ok)
                break;
        }
        writer.join();
        QVERIFY(ok);
        QVERIFY(copies > 0);
        const auto last = t.snapshot();
        // After join the ring is full: 1024 events, the last one with time kEvents - 1 = 1999999.
        QCOMPARE(int(last.size()), 1024);
        QCOMPARE(last.back().us, std::int64_t(kEvents - 1));
    }

    void formatAndParseAgree()
    {
        std::vector<TraceEvent> ev;
        std::int64_t us = 0;
        // Each event lies 137 µs after the previous one, so times run 137, 274, 411, and so on.
        // This keeps them strictly increasing.
        const auto add = [&](TraceKind k, int v = 0) { ev.push_back({us += 137, k, std::uint16_t(v)}); };
        add(TraceKind::Baud, 8861);
        add(TraceKind::Open, 8861);
        add(TraceKind::OpenFailed, 9600);
        add(TraceKind::Mark, int(LineMark::WakeUp));
        add(TraceKind::BreakOn);
        add(TraceKind::BreakOff);
        add(TraceKind::BreakFailed, 1);
        add(TraceKind::BreakFailed, 0);
        add(TraceKind::Purge);
        add(TraceKind::Mark, int(LineMark::Sync));
        add(TraceKind::EcuByte, 0x55);
        add(TraceKind::Mark, int(LineMark::KeyBytes));
        add(TraceKind::Mark, int(LineMark::Dialogue));
        add(TraceKind::EcuBlock, 1);
        add(TraceKind::TesterComplement, 0xFC);
        add(TraceKind::Echo, 0xFC);
        add(TraceKind::TesterBlock, 65535);
        add(TraceKind::TesterByte, 0x03);
        add(TraceKind::EcuComplement, 0xFC);
        // Two bytes are packed into one 16-bit value: the byte read in the low half and the byte
        // wanted in the high half. Here that gives 0xFBFA, which the text shows as "RC FA WANT
        // FB".
        add(TraceKind::BadComplement, 0xFA | (0xFB << 8));
        add(TraceKind::BadEcho, 0x00 | (0x09 << 8));
        add(TraceKind::ReadOther, 0x7F);
        add(TraceKind::WriteOther, 0x80);
        // Walks every value from 0 through the named last enumerator, so each role, loss kind and
        // connect stage has its text name checked in both directions.
        for (int r = 0; r <= int(ByteRole::TesterComplement); ++r)
            add(TraceKind::Timeout, r);
        for (int k = 0; k <= int(LossKind::Stopped); ++k)
            add(TraceKind::Lost, k);
        for (int s = 0; s <= int(ConnectStage::Stopped); ++s)
            add(TraceKind::Failed, s);
        add(TraceKind::Close);
        // 2^39 µs is far beyond 32 bits, so times must be printed and parsed as 64-bit values.
        ev.push_back({std::int64_t(1) << 39, TraceKind::EcuByte, 0xFF}); // twelve days in

        TraceHeader h;
        h.program = QStringLiteral("1.21");
        h.ecu = QStringLiteral("M1.5");
        h.baud = 9600;
        h.started = QStringLiteral("2026-12-13T02:45:00.123Z");
        // Also above 32 bits, so the dropped count in the header must round-trip as a 64-bit
        // number.
        h.dropped = 12345678901ull;
        const QByteArray text = formatTrace(h, ev);
        TraceHeader h2;
        std::vector<TraceEvent> ev2;
        QString err;
        QVERIFY2(parseTrace(text, &h2, &ev2, &err), qPrintable(err));
        QCOMPARE(h2, h);
        QCOMPARE(int(ev2.size()), int(ev.size()));
        for (std::size_t i = 0; i < ev.size(); ++i)
            QVERIFY2(ev2[i] == ev[i], qPrintable(QStringLiteral("event %1: %2").arg(i).arg(formatTraceEvent(ev[i]))));
        // Each event is one line after the header.
        QCOMPARE(text.count('\n'), int(ev.size()) + 1);
        // The second alternative matches the BadComplement line whatever time precedes it.
        QVERIFY(text.contains("\n1781 RC FA WANT FB\n") || text.contains(" RC FA WANT FB\n"));
    }

    void parserRefusesAndSkips_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<int>("events");
        // A well-formed header line that the rows below reuse. Each row gives the input, whether
        // parsing must succeed, and how many events must result.
        const QByteArray head = "KALVERIN-LINK-TRACE 1 program=1 ecu=ML4.1 baud=8861\n";
        QTest::newRow("comments and blank lines") << head + "# note\n\n10 RX 03\n" << true << 1;
        // An unknown event word is skipped, not refused. Only the TX line becomes an event.
        QTest::newRow("unknown event skipped") << head + "10 SPARKLE 3\n11 TX 09\n" << true << 1;
        // Header keys the parser does not know are ignored, and a header without program, ecu or
        // baud still parses.
        QTest::newRow("unknown header key") << QByteArray("KALVERIN-LINK-TRACE 1 colour=red\n5 PURGE\n") << true << 1;
        QTest::newRow("not a trace") << QByteArray("hello\n") << false << 0;
        QTest::newRow("unknown version") << QByteArray("KALVERIN-LINK-TRACE 2\n") << false << 0;
        QTest::newRow("bad byte") << head + "10 RX 3G\n" << false << 0;
        // A byte field is two hex digits. "103" is refused rather than truncated.
        QTest::newRow("three-digit byte") << head + "10 RX 103\n" << false << 0;
        QTest::newRow("bad time") << head + "-4 RX 03\n" << false << 0;
        QTest::newRow("bad break") << head + "10 BREAK MAYBE\n" << false << 0;
        QTest::newRow("bad loss") << head + "10 LOST bored\n" << false << 0;
        // Event values are 16-bit, and 70000 does not fit.
        QTest::newRow("baud too large") << head + "10 BAUD 70000\n" << false << 0;
        // WANT belongs to the mismatch kinds, so a TX line carrying it is refused.
        QTest::newRow("want on a TX") << head + "10 TX 03 WANT 04\n" << false << 0;
        // A field value with a control character: read as the writer
        // would write it, so it reads back the same.
        QTest::newRow("control character in a field") << head + "# site: bay\x03" "2 \xff\n10 RX 03\n" << true << 1;
    }
    void parserRefusesAndSkips()
    {
        QFETCH(QByteArray, text);
        QFETCH(bool, ok);
        QFETCH(int, events);
        std::vector<TraceEvent> ev;
        QString err;
        TraceHeader h;
        // Refusals must report where they happened: the error text starts with "line ".
        QCOMPARE(parseTrace(text, &h, &ev, &err), ok);
        if (!ok) {
            QVERIFY(err.startsWith(QStringLiteral("line ")));
            return;
        }
        QCOMPARE(int(ev.size()), events);
        // Whatever is read is written back as a trace that reads the same.
        const QByteArray written = formatTrace(h, ev);
        TraceHeader h2;
        std::vector<TraceEvent> ev2;
        QVERIFY2(parseTrace(written, &h2, &ev2, &err), qPrintable(err));
        QCOMPARE(h2, h);
        QVERIFY(ev2 == ev);
        // Formatting what was parsed must give the same bytes again, so format is a fixed point
        // after one parse.
        QCOMPARE(formatTrace(h2, ev2), written);
    }

    void fileWriteIsAtomic()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("session.trace"));
        TraceHeader h;
        h.program = programVersion();
        h.ecu = QStringLiteral("ML4.1");
        h.baud = 8861;
        std::vector<TraceEvent> ev{{5, TraceKind::Open, 8861}, {9, TraceKind::EcuByte, 0x55}};
        QString err;
        // Writes a two-event trace and reads it back. This checks header and events through the
        // file layer, not only the text form.
        QVERIFY2(writeTraceFile(path, h, ev, &err), qPrintable(err));
        TraceHeader h2;
        std::vector<TraceEvent> ev2;
        QVERIFY2(readTraceFile(path, &h2, &ev2, &err), qPrintable(err));
        QCOMPARE(h2, h);
        QVERIFY(ev2 == ev);
        // Replacing it leaves no temporary file behind.
        ev.push_back({12, TraceKind::Close, 0});
        QVERIFY(writeTraceFile(path, h, ev, &err));
        // After the second write replaces the file, the folder holds only the trace itself. No
        // temporary file is left from the replace.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("session.trace")});
        // A null header pointer is accepted when only the events are wanted.
        QVERIFY(readTraceFile(path, nullptr, &ev2, &err));
        QVERIFY(ev2 == ev);

        // A folder that does not exist: refused with the system's reason.
        err.clear();
        // The missing folders are not created; the write fails and err carries a reason.
        QVERIFY(!writeTraceFile(dir.filePath(QStringLiteral("no/such/folder/x.trace")), h, ev, &err));
        QVERIFY(!err.isEmpty());

        // A folder we may not write to: the old file stays as it was.
        if (::geteuid() != 0) {
            // Captures the file's bytes before the failing write, so they can be compared
            // afterwards.
            const QByteArray before = [&] {
                QFile f(path);
                f.open(QIODevice::ReadOnly);
                return f.readAll();
            }();
            // Without write permission on the folder no new file can be created there. The write
            // of an empty event list must fail and leave the old file untouched. The surrounding
            // geteuid check skips this as root, which ignores these permissions.
            QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner);
            err.clear();
            QVERIFY(!writeTraceFile(path, h, {}, &err));
            QVERIFY(!err.isEmpty());
            // Write permission is restored so that QTemporaryDir can remove the folder when it
            // goes out of scope.
            QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
            QFile f(path);
            QVERIFY(f.open(QIODevice::ReadOnly));
            QCOMPARE(f.readAll(), before);
        }
    }

    // A clean session: the connect steps in order, and each ECU block can
    // be read back from the trace byte by byte.
    void cleanSessionTrace()
    {
        Session s;
        s.start(defaultConfig(EcuML41));
        QTRY_VERIFY_WITH_TIMEOUT(s.connected, 20000);
        // Waiting for more than 400 events makes sure the dialogue has run through several blocks
        // before the link is stopped.
        QTRY_VERIFY_WITH_TIMEOUT(s.trace->snapshot().size() > 400, 20000);
        s.conn.disconnectFromEcu();
        QTRY_VERIFY_WITH_TIMEOUT(s.finished, 20000);
        const auto ev = s.trace->snapshot();
        const TraceHeader h = s.trace->header();
        // The header carries the ECU name and the baud rate of the configuration used.
        QCOMPARE(h.ecu, QStringLiteral("ML4.1"));
        QCOMPARE(h.baud, 8861);

        // The connect procedure, in order.
        QStringList steps;
        // Collects the connect steps until the dialogue mark, then stops. The bytes of the
        // dialogue are checked separately below.
        for (const TraceEvent &e : ev) {
            const QString line = formatTraceEvent(e);
            if (e.kind == TraceKind::Mark || e.kind == TraceKind::Open || e.kind == TraceKind::BreakOn ||
                e.kind == TraceKind::BreakOff || e.kind == TraceKind::Baud)
                steps << line;
            if (e.kind == TraceKind::Mark && e.value == int(LineMark::Dialogue))
                break;
        }
        // Two break pulses are expected before the sync mark: two BREAK ON and BREAK OFF pairs.
        QCOMPARE(steps, (QStringList{"BAUD 8861", "OPEN 8861", "MARK wake-up", "BREAK ON", "BREAK OFF", "BREAK ON",
                                     "BREAK OFF", "MARK sync", "MARK key-bytes", "MARK dialogue"}));
        QCOMPARE(countKind(ev, TraceKind::BadComplement), 0);
        QCOMPARE(countKind(ev, TraceKind::BadEcho), 0);
        QCOMPARE(countKind(ev, TraceKind::Timeout), 0);
        // Exactly one loss is recorded, and since the test stopped the link itself it is the last
        // event, "LOST stopped".
        QVERIFY(countKind(ev, TraceKind::Lost) == 1);
        QCOMPARE(formatTraceEvent(ev.back()), QStringLiteral("LOST stopped"));

        // The wake-up's space lasts 1000 ms, its mark 200 ms.
        std::vector<std::int64_t> edges;
        for (const TraceEvent &e : ev)
            if (e.kind == TraceKind::BreakOn || e.kind == TraceKind::BreakOff)
                edges.push_back(e.us);
        QVERIFY(edges.size() >= 4);
        // edges[0] to edges[1] is the first space, expected to last 1,000,000 µs within 50 ms.
        // edges[1] to edges[2] is the mark between the pulses, expected to last 200,000 µs.
        QVERIFY(std::abs(edges[1] - edges[0] - 1'000'000) < 50'000);
        QVERIFY(std::abs(edges[2] - edges[1] - 200'000) < 50'000);

        // ECU block 1 read back: L acknowledged bytes (RX, TC, EC), then
        // the end byte alone.
        const auto b1 = blockEvents(ev, TraceKind::EcuBlock, 1);
        QVERIFY(!b1.empty());
        QCOMPARE(b1[0].kind, TraceKind::EcuByte);
        // The block's first byte is its length and is itself among the acknowledged bytes. With
        // len 5 the block has 5 triples (15 events) plus the end byte, 16 in all.
        const int len = b1[0].value;
        QCOMPARE(int(b1.size()), 3 * len + 1);
        for (int i = 0; i < len; ++i) {
            const auto &rx = b1[std::size_t(3 * i)];
            QCOMPARE(rx.kind, TraceKind::EcuByte);
            QCOMPARE(b1[std::size_t(3 * i + 1)].kind, TraceKind::TesterComplement);
            // The tester answers each byte with its complement: RX 03 must be followed by TC FC.
            QCOMPARE(b1[std::size_t(3 * i + 1)].value, std::uint16_t(~rx.value & 0xFF));
            // The third event of each triple is the echo of the tester's own complement, read back
            // from the line.
            QCOMPARE(b1[std::size_t(3 * i + 2)].kind, TraceKind::Echo);
        }
        QCOMPARE(b1.back().kind, TraceKind::EcuByte);
        QCOMPARE(b1.back().value, std::uint16_t(0x03));
        // Our first block: qAck with the counter of ECU block 1 plus one.
        const auto t1 = blockEvents(ev, TraceKind::TesterBlock, 1);
        // Three bytes of our block take three events each, and the end byte takes two, 11 in all.
        // Positions 0, 3 and 6 are the bytes sent.
        QCOMPARE(int(t1.size()), 3 * 3 + 2);
        QCOMPARE(t1[0].value, std::uint16_t(0x03));
        // b1[3] is the ECU block's counter byte. Our counter is one more, wrapping at 256, so 0xFF
        // would give 0x00.
        QCOMPARE(t1[3].value, std::uint16_t((b1[3].value + 1) & 0xFF));
        QCOMPARE(t1[6].value, std::uint16_t(title::Ack));

        // Times never go back; the text round trip gives the recording.
        for (std::size_t i = 1; i < ev.size(); ++i)
            QVERIFY(ev[i].us >= ev[i - 1].us);
        std::vector<TraceEvent> back;
        TraceHeader h2;
        QString err;
        // The live recording, header included, survives the text round trip unchanged.
        QVERIFY2(parseTrace(formatTrace(h, ev), &h2, &back, &err), qPrintable(err));
        QCOMPARE(h2, h);
        QVERIFY(back == ev);
    }

    void faultsShowAtTheirPlace_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::newRow("ECU silent after 5 blocks") << "silent";
        QTest::newRow("wrong complements in tester block 2") << "complement";
        QTest::newRow("echo of tester block 2 dropped") << "echo";
        QTest::newRow("length byte above 35 in ECU block 5") << "long";
    }
    void faultsShowAtTheirPlace()
    {
        QFETCH(QString, fault);
        EmuConfig cfg = defaultConfig(EcuML41);
        // Each row sets exactly one emulator fault. The number says at which block it strikes.
        if (fault == "silent")
            cfg.silentAfter = 5;
        else if (fault == "complement")
            cfg.wrongComplement = 2;
        else if (fault == "echo")
            cfg.dropEcho = 2;
        else if (fault == "long")
            cfg.longBlock = 5;
        Session s;
        s.start(cfg);
        QTRY_VERIFY_WITH_TIMEOUT(s.connected, 20000);
        // Wrong complements alone do not end the link here. The test waits for at least 6 ECU
        // blocks, then stops the link itself, so the loss is Stopped.
        if (fault == "complement") {
            QTRY_VERIFY_WITH_TIMEOUT(s.conn.counters().ecuBlocks.load() >= 6, 20000);
            s.conn.disconnectFromEcu();
        }
        QTRY_VERIFY_WITH_TIMEOUT(s.finished, 30000);
        const auto ev = s.trace->snapshot();
        // Whatever the fault, exactly one loss is reported.
        QCOMPARE(s.losses.size(), 1);
        const LossReason loss = s.losses[0];

        if (fault == "silent") {
            // Five blocks came whole; block 6 never started.
            const auto b6 = blockEvents(ev, TraceKind::EcuBlock, 6);
            QVERIFY(!b6.empty());
            // Block 6 starts with the receive timeout, the only timeout in the trace. No seventh
            // block follows.
            QCOMPARE(formatTraceEvent(b6.front()), QStringLiteral("TIMEOUT RX"));
            QVERIFY(blockEvents(ev, TraceKind::EcuBlock, 7).empty());
            QCOMPARE(countKind(ev, TraceKind::Timeout), 1);
            QCOMPARE(loss.kind, LossKind::NoAnswer);
            // Five ECU blocks were complete when the answer stopped, and the loss lies at position
            // 0 of the next block.
            QCOMPARE(loss.ecuBlocks, 5);
            QCOMPARE(loss.position, 0);
        } else if (fault == "complement") {
            // Every complement of tester block 2 is wrong, and no other.
            const auto t2 = blockEvents(ev, TraceKind::TesterBlock, 2);
            QVERIFY(countKind(t2, TraceKind::BadComplement) >= 3);
            // Inside tester block 2 no correct ECU complement appears, and no bad complement
            // appears anywhere outside it.
            QCOMPARE(countKind(t2, TraceKind::EcuComplement), 0);
            QCOMPARE(countKind(ev, TraceKind::BadComplement), countKind(t2, TraceKind::BadComplement));
            for (const TraceEvent &e : t2)
                if (e.kind == TraceKind::BadComplement)
                    QCOMPARE((e.value & 0xFF) ^ (e.value >> 8), 0x01);
            QCOMPARE(loss.kind, LossKind::Stopped);
            // The connection's own counter agrees with the number of mismatches seen in the trace.
            QCOMPARE(s.conn.counters().wrongComplements.load(), std::uint64_t(countKind(t2, TraceKind::BadComplement)));
        } else if (fault == "echo") {
            // Nothing wrong before tester block 2; there the echo is missing
            // (the ECU's complement is read in its place).
            const auto t2 = blockEvents(ev, TraceKind::TesterBlock, 2);
            QVERIFY(!t2.empty());
            QCOMPARE(t2[0].kind, TraceKind::TesterByte);
            // The first byte of tester block 2 is sent, and the event right after it is the faulty
            // echo or its timeout.
            QVERIFY(t2[1].kind == TraceKind::BadEcho || formatTraceEvent(t2[1]) == QStringLiteral("TIMEOUT EC"));
            int firstBad = -1;
            // Finds the first fault of any kind in the whole trace. It must be t2[1], which proves
            // that nothing went wrong before tester block 2.
            for (std::size_t i = 0; i < ev.size() && firstBad < 0; ++i)
                if (ev[i].kind == TraceKind::BadEcho || ev[i].kind == TraceKind::BadComplement ||
                    ev[i].kind == TraceKind::Timeout)
                    firstBad = int(i);
            QVERIFY(firstBad >= 0);
            QCOMPARE(ev[std::size_t(firstBad)], t2[1]);
            QCOMPARE(loss.kind, LossKind::NoEcho);
            QCOMPARE(loss.testerBlocks, 1); // during our second block
            QCOMPARE(loss.position, 0);
            // The loss reports the byte whose echo was expected, the first byte of our second
            // block.
            QCOMPARE(loss.expected, int(t2[0].value));
        } else if (fault == "long") {
            const auto b5 = blockEvents(ev, TraceKind::EcuBlock, 5);
            QVERIFY(!b5.empty());
            QCOMPARE(b5[0].kind, TraceKind::EcuByte);
            // The length byte of ECU block 5 is above 35. The loss records that value as seen,
            // with four whole ECU blocks before it.
            QVERIFY(b5[0].value > 35);
            QCOMPARE(loss.kind, LossKind::LengthOutOfRange);
            QCOMPARE(loss.seen, int(b5[0].value));
            QCOMPARE(loss.ecuBlocks, 4);
        }
        // The trace ends with the reason of the loss, after the port closed.
        QCOMPARE(ev.back().kind, TraceKind::Lost);
        // The Lost event's value is the loss kind, the same reason the linkLost signal carried.
        QCOMPARE(ev.back().value, std::uint16_t(loss.kind));
        QCOMPARE(ev[ev.size() - 2].kind, TraceKind::Close);
        // And it reads back as recorded.
        std::vector<TraceEvent> back;
        QString err;
        // Only the events are compared, so no header is read.
        QVERIFY2(parseTrace(formatTrace(s.trace->header(), ev), nullptr, &back, &err), qPrintable(err));
        QVERIFY(back == ev);
    }

    // A failed connect leaves its stage in the trace.
    void failedConnectTrace()
    {
        // Connects with SettingML41 and its 8861 baud to an emulator that answers only at 9600. No
        // sync byte comes back.
        EmuConfig cfg = defaultConfig(EcuM15); // answers at 9600 only
        Session s;
        s.start(cfg);
        QTRY_VERIFY_WITH_TIMEOUT(s.finished, 30000);
        QVERIFY(s.noConnection);
        const auto ev = s.trace->snapshot();
        // The sync wait times out and the port closes, then the failure stage is written last:
        // TIMEOUT RX, CLOSE, FAIL no-sync.
        QCOMPARE(formatTraceEvent(ev.back()), QStringLiteral("FAIL no-sync"));
        QCOMPARE(formatTraceEvent(ev[ev.size() - 2]), QStringLiteral("CLOSE"));
        QCOMPARE(formatTraceEvent(ev[ev.size() - 3]), QStringLiteral("TIMEOUT RX"));
        // With no ECU identified, the header names none.
        QCOMPARE(s.trace->header().ecu, QStringLiteral("none"));
    }
};

// QTEST_GUILESS_MAIN provides a QCoreApplication event loop. The QTRY_ waits need it to deliver
// the connection's signals to Session's slots.
QTEST_GUILESS_MAIN(TstLinkTrace)
#include "tst_linktrace.moc"
