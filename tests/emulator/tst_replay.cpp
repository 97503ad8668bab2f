// kalverin-ecusim --replay: a session of the real tester against the
// emulator with faults injected is recorded with the tester's link trace,
// then played back by the program; the tester must show the same thing,
// lose the link at the same point, and read the same ECU bytes.
#include <AnswerInterpret.h>
#include <CommandLine.h>
#include <EcuEmulator.h>
#include <Connection.h>
#include <EcuSimProcess.h>
#include <LinkTrace.h>
#include <ReplayTrace.h>

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>

#include <sys/resource.h>

using namespace kalverin;

namespace {

constexpr int kLong = 60000;

TQueryRec times(TQueryRec q, int n)
{
    q.repeat = n;
    return q;
}

// The tester without its window: link, interpreter, and what the window
// would show.
struct Tester : QObject {
    TQueryContainer queries;
    TAnswerContainer answers;
    SharedFlags flags;
    Theater theater;
    QueryList list{queries};
    Connection conn{queries, answers, flags, theater};
    std::shared_ptr<LinkTrace> trace = std::make_shared<LinkTrace>();

    ParamSelection selection;
    IdentLists identLists;
    FaultDescriptions faultDesc;
    EpromDownload eprom;
    InterpretControl control;
    InterpretEvents events;
    Interpreter interp{Interpreter::Parts{flags, selection, identLists, faultDesc, eprom, control, events},
                       QLocale::c()};
    TAnswerInterpret worker{answers, interp, events, &theater};

    QMap<IdentField, QString> identFields;
    QStringList sweeps;     // one line of value texts per sweep
    QStringList faultRows;  // every fault set shown, row by row
    QList<LossReason> losses;
    bool finished = false;

    Tester()
    {
        conn.setTrace(trace);
        connect(&conn, &Connection::connected, this, [this](int) {
            control.requestConnectionReset();
            selection.resetSampleIndex();
        });
        connect(&conn, &Connection::linkLost, this, [this](const LossReason &r) { losses << r; });
        connect(&conn, &Connection::finished, this, [this] { finished = true; });
        connect(&events, &InterpretEvents::identUpdated, this, [this](const IdentUpdate &u) {
            for (const auto &[f, t] : u.fields)
                identFields[f] = t;
        });
        connect(&events, &InterpretEvents::sweepCompleted, this, [this](const Sweep &s) {
            QStringList texts;
            for (const SweepEntry &e : s.entries)
                texts << e.text;
            sweeps << texts.join(QLatin1Char(' '));
        });
        connect(&events, &InterpretEvents::faultRowsReplaced, this, [this](const QList<FaultRow> &rows) {
            faultRows << QStringLiteral("set of %1").arg(rows.size());
            for (const FaultRow &r : rows)
                faultRows << QStringLiteral("%1 picture %2 count %3").arg(r.caption).arg(r.picture).arg(r.counter);
        });
    }
    ~Tester() override
    {
        conn.disconnectFromEcu();
        conn.waitForEnd();
    }
};

// The tester's script, the same on every run: the identification
// acknowledged (the worker then waits for more queries), then the given
// queries, each a fixed number of times.
void drive(Tester &t, const QString &slave, EcuType type, const QList<TQueryRec> &queries)
{
    t.selection.replace({paramTable(Lang::English)[0], paramTable(Lang::English)[4]});
    t.list.QListAdd(times(qAck, 3));
    t.list.handOver();
    QVERIFY(t.conn.connectTo([slave] { return std::make_unique<DevicePathEndpoint>(slave); },
                             type == EcuM15 ? SettingM15 : SettingML41));
    // Three identification blocks and the acknowledge after them.
    QTRY_VERIFY_WITH_TIMEOUT(t.conn.counters().ecuBlocks.load() >= 4, kLong);
    t.list.QListClear();
    for (const TQueryRec &q : queries)
        t.list.QListAdd(q);
    t.selection.resetValueIndex();
    t.list.handOver();
}

// The ECU's side of a trace, without times: every byte the tester read
// (with what it wanted where it differed), time-outs, block starts, losses.
QStringList ecuSide(const std::vector<TraceEvent> &ev)
{
    QStringList out;
    for (const TraceEvent &e : ev) {
        switch (e.kind) {
        case TraceKind::EcuByte:
        case TraceKind::EcuComplement:
        case TraceKind::BadComplement:
        case TraceKind::BadEcho:
        case TraceKind::Timeout:
        case TraceKind::EcuBlock:
        case TraceKind::TesterBlock:
        case TraceKind::Lost:
        case TraceKind::Failed:
            out << formatTraceEvent(e);
            break;
        default:
            break;
        }
    }
    return out;
}

QString writeTrace(const QTemporaryDir &dir, const Tester &t, const QString &name)
{
    const QString path = dir.filePath(name);
    QString err;
    if (!writeTraceFile(path, t.trace->header(), t.trace->snapshot(), &err))
        qWarning("%s", qPrintable(err));
    return path;
}

} // namespace

class TstReplay : public QObject {
    Q_OBJECT
private slots:
    // faults: of the recorded ECU; lossAfter: whole ECU blocks before the
    // loss; readsFaults: the recording got as far as the fault memory.
    void replaySameSession_data()
    {
        QTest::addColumn<int>("ecu");
        QTest::addColumn<QStringList>("faults");
        QTest::addColumn<QStringList>("replayArgs");
        QTest::addColumn<int>("lossKind");
        QTest::addColumn<int>("lossAfter");
        QTest::addColumn<bool>("readsFaults");
        const QStringList ml41{"--wrong-complement", "6", "--silent-after", "13"};
        const QStringList fast{"--replay-timing", "fast"}, strict{"--replay-timing", "fast", "--replay-strict"};
        const int noAnswer = int(LossKind::NoAnswer);
        QTest::newRow("ML4.1, fast") << int(EcuML41) << ml41 << fast << noAnswer << 13 << true;
        QTest::newRow("ML4.1, recorded delays")
            << int(EcuML41) << ml41 << QStringList{"--replay-timing", "recorded"} << noAnswer << 13 << true;
        QTest::newRow("M1.5, faults in two blocks, cut block")
            << int(EcuM15) << QStringList{"--split-faults", "--wrong-complement", "5", "--cut-block", "9"} << fast
            << noAnswer << 8 << true;
        const QStringList longBlock{"--long-block", "10"};
        QTest::newRow("length byte out of range")
            << int(EcuML41) << longBlock << fast << int(LossKind::LengthOutOfRange) << 9 << false;
        QTest::newRow("length byte out of range, strict")
            << int(EcuML41) << longBlock << strict << int(LossKind::LengthOutOfRange) << 9 << false;
        QTest::newRow("length byte out of range, M1.5, recorded delays")
            << int(EcuM15) << longBlock << QStringList{"--replay-timing", "recorded"}
            << int(LossKind::LengthOutOfRange) << 9 << false;
        QTest::newRow("wrong complement, then silence")
            << int(EcuML41) << QStringList{"--wrong-complement", "6", "--silent-after", "6"} << strict
            << int(LossKind::WrongComplement) << 6 << false;
        QTest::newRow("missing echo, then silence")
            << int(EcuML41) << QStringList{"--drop-echo", "6", "--silent-after", "6"} << strict
            << int(LossKind::NoEcho) << 6 << false;
    }
    void replaySameSession()
    {
        QFETCH(int, ecu);
        QFETCH(QStringList, faults);
        QFETCH(QStringList, replayArgs);
        QFETCH(int, lossKind);
        QFETCH(int, lossAfter);
        QFETCH(bool, readsFaults);
        const auto type = static_cast<EcuType>(ecu);
        const QList<TQueryRec> queries = type == EcuML41
                                             ? QList<TQueryRec>{times(qMem003A, 5), times(qChannel1, 5), times(qFaultRead, 1)}
                                             : QList<TQueryRec>{times(qM15Frame12, 5), times(qFaultRead, 1)};
        QTemporaryDir dir;
        QVERIFY(dir.isValid());

        // The recording, against the model with faults and its own identification.
        QProcess rec;
        const QString recSlave =
            startSim(rec, QStringList{"--ecu", type == EcuM15 ? "m15" : "ml41", "--ident",
                                      "0261200520,1267357123,AB,90001234", "--faults", "12:0xE0:3,44:0x40:1,55:0x60:2"}
                              + faults);
        QVERIFY(!recSlave.isEmpty());
        Tester first;
        drive(first, recSlave, type, queries);
        QTRY_VERIFY_WITH_TIMEOUT(first.finished, kLong);
        stopSim(rec);
        QCOMPARE(first.losses.size(), 1);
        QCOMPARE(int(first.losses[0].kind), lossKind);
        QCOMPARE(first.losses[0].ecuBlocks, lossAfter);
        if (faults.contains("--wrong-complement"))
            QVERIFY(first.conn.counters().wrongComplements.load() > 0);
        QCOMPARE(first.identFields.value(IdentField::BoschN), QStringLiteral("0 261 200 520"));
        QCOMPARE(first.identFields.value(IdentField::GMN), QStringLiteral("90 001 234"));
        if (readsFaults) {
            QVERIFY(!first.sweeps.isEmpty());
            QVERIFY(first.faultRows.contains(QStringLiteral("44 picture 4 count 1")));
        }
        const QString path = writeTrace(dir, first, QStringLiteral("car.trace"));

        // The replay.
        QProcess play;
        const QString playSlave = startSim(play, QStringList{"--replay", path} + replayArgs);
        QVERIFY2(!playSlave.isEmpty(), qPrintable(play.readAllStandardError()));
        Tester second;
        drive(second, playSlave, type, queries);
        QTRY_VERIFY_WITH_TIMEOUT(second.finished, kLong);
        stopSim(play);

        QCOMPARE(second.identFields, first.identFields);
        QCOMPARE(second.sweeps, first.sweeps);
        QCOMPARE(second.faultRows, first.faultRows);
        QCOMPARE(second.losses, first.losses);
        QCOMPARE(second.conn.counters().wrongComplements.load(), first.conn.counters().wrongComplements.load());
        QCOMPARE(ecuSide(second.trace->snapshot()), ecuSide(first.trace->snapshot()));
    }

    // A request the recording never saw: the model answers it, or with
    // --replay-strict the ECU refuses it and falls silent.
    void unseenRequest_data()
    {
        QTest::addColumn<bool>("strict");
        QTest::newRow("model answers") << false;
        QTest::newRow("strict: silence") << true;
    }
    void unseenRequest()
    {
        QFETCH(bool, strict);
        QTemporaryDir dir;
        QProcess rec;
        const QString recSlave = startSim(rec, {"--ecu", "ml41"});
        QVERIFY(!recSlave.isEmpty());
        Tester first;
        drive(first, recSlave, EcuML41, {times(qMem003A, 2)});
        QTRY_VERIFY_WITH_TIMEOUT(first.conn.counters().ecuBlocks.load() >= 6, kLong);
        QTest::qWait(200);
        first.conn.disconnectFromEcu();
        QTRY_VERIFY_WITH_TIMEOUT(first.finished, kLong);
        stopSim(rec);
        const QString path = writeTrace(dir, first, QStringLiteral("short.trace"));

        QProcess play;
        QStringList args{"--replay", path, "--replay-timing", "fast"};
        if (strict)
            args << "--replay-strict";
        const QString playSlave = startSim(play, args);
        QVERIFY(!playSlave.isEmpty());
        Tester second;
        // Channel 2 was never asked in the recording.
        drive(second, playSlave, EcuML41, {times(qMem003A, 2), times(qChannel2, 1)});
        if (strict) {
            QTRY_VERIFY_WITH_TIMEOUT(second.finished, kLong);
            QCOMPARE(second.losses.size(), 1);
            QCOMPARE(second.losses[0].kind, LossKind::NoAnswer);
            QCOMPARE(second.losses[0].ecuBlocks, 5); // identification, acknowledge, first value
            QTRY_VERIFY_WITH_TIMEOUT(play.canReadLine(), 10000);
            const QString note = QString::fromLocal8Bit(play.readLine()).trimmed();
            QVERIFY2(note.contains("no recorded answer to tester block 5") && note.contains("08 02 03"),
                     qPrintable(note));
        } else {
            // Identification, acknowledge, value, channel 2 from the model, value.
            QTRY_VERIFY_WITH_TIMEOUT(second.conn.counters().ecuBlocks.load() >= 7, kLong);
            QTest::qWait(200);
            QVERIFY(second.losses.isEmpty());
            const QStringList side = ecuSide(second.trace->snapshot());
            const int b6 = side.indexOf(QStringLiteral("BLOCK ECU 6"));
            QVERIFY(b6 >= 0);
            // Length 5, counter, channel answer, channel 2.
            QVERIFY(side.size() > b6 + 4);
            QCOMPARE(side[b6 + 1], QStringLiteral("RX 05"));
            QCOMPARE(side[b6 + 3], QStringLiteral("RX FB"));
            QCOMPARE(side[b6 + 4], QStringLiteral("RX 02"));
            second.conn.disconnectFromEcu();
            QTRY_VERIFY_WITH_TIMEOUT(second.finished, kLong);
        }
        stopSim(play);
    }

    // Asked more often than recorded, a live value goes round the
    // recorded answers in their order.
    void liveValuesGoRound()
    {
        QTemporaryDir dir;
        QProcess rec;
        const QString recSlave = startSim(rec, {"--ecu", "ml41", "--seed", "7"});
        QVERIFY(!recSlave.isEmpty());
        Tester first;
        drive(first, recSlave, EcuML41, {times(qMem0062, 3)});
        QTRY_VERIFY_WITH_TIMEOUT(first.conn.counters().ecuBlocks.load() >= 7, kLong);
        QTest::qWait(200);
        first.conn.disconnectFromEcu();
        QTRY_VERIFY_WITH_TIMEOUT(first.finished, kLong);
        stopSim(rec);
        const QString path = writeTrace(dir, first, QStringLiteral("three.trace"));

        QProcess play;
        const QString playSlave = startSim(play, {"--replay", path, "--replay-timing", "fast", "--replay-strict"});
        QVERIFY(!playSlave.isEmpty());
        Tester second;
        drive(second, playSlave, EcuML41, {times(qMem0062, 8)});
        QTRY_VERIFY_WITH_TIMEOUT(second.conn.counters().ecuBlocks.load() >= 12, kLong);
        QTest::qWait(200);
        QVERIFY(second.losses.isEmpty());
        second.conn.disconnectFromEcu();
        QTRY_VERIFY_WITH_TIMEOUT(second.finished, kLong);
        stopSim(play);

        // ECU blocks 5 onwards, without their counter bytes.
        auto values = [](const std::vector<TraceEvent> &ev) {
            QStringList out;
            const QStringList side = ecuSide(ev);
            for (int i = 0; i < side.size(); ++i) {
                if (!side[i].startsWith(QLatin1String("BLOCK ECU ")) || side[i].mid(10).toInt() < 5)
                    continue;
                QStringList bytes;
                for (int j = i + 1; j < side.size() && side[j].startsWith(QLatin1String("RX ")); ++j)
                    bytes << side[j].mid(3);
                if (bytes.size() > 1)
                    bytes.removeAt(1);
                out << bytes.join(QLatin1Char(' '));
            }
            return out;
        };
        const QStringList recorded = values(first.trace->snapshot());
        QCOMPARE(recorded.size(), 3);
        QVERIFY2(recorded[0] != recorded[1] || recorded[1] != recorded[2], qPrintable(recorded.join(", ")));
        const QStringList replayed = values(second.trace->snapshot());
        QCOMPARE(replayed, recorded + recorded + recorded.mid(0, 2));
    }

    // More idle acknowledges than recorded: each is answered with what
    // followed an acknowledge of the same block, never with a later
    // identification block that happened to answer an acknowledge too.
    void acknowledgesFollowTheirBlock()
    {
        QTemporaryDir dir;
        QProcess rec;
        const QString recSlave = startSim(rec, {"--ecu", "ml41"});
        QVERIFY(!recSlave.isEmpty());
        Tester first;
        drive(first, recSlave, EcuML41, {times(qAck, 2)});
        QTRY_VERIFY_WITH_TIMEOUT(first.conn.counters().ecuBlocks.load() >= 6, kLong);
        QTest::qWait(200);
        first.conn.disconnectFromEcu();
        QTRY_VERIFY_WITH_TIMEOUT(first.finished, kLong);
        stopSim(rec);
        const QString path = writeTrace(dir, first, QStringLiteral("idle.trace"));

        QProcess play;
        const QString playSlave = startSim(play, {"--replay", path, "--replay-timing", "fast", "--replay-strict"});
        QVERIFY(!playSlave.isEmpty());
        Tester second;
        drive(second, playSlave, EcuML41, {times(qAck, 6)});
        QTRY_VERIFY_WITH_TIMEOUT(second.conn.counters().ecuBlocks.load() >= 10, kLong);
        QTest::qWait(200);
        QVERIFY(second.losses.isEmpty());
        second.conn.disconnectFromEcu();
        QTRY_VERIFY_WITH_TIMEOUT(second.finished, kLong);
        stopSim(play);

        // The title of every ECU block: three identification blocks, then
        // acknowledges only.
        QStringList titles;
        const QStringList side = ecuSide(second.trace->snapshot());
        for (int i = 0; i + 3 < side.size(); ++i)
            if (side[i].startsWith(QLatin1String("BLOCK ECU ")))
                titles << side[i + 3];
        QCOMPARE(titles.size(), 10);
        QCOMPARE(titles, QStringList(3, QStringLiteral("RX F6")) + QStringList(7, QStringLiteral("RX 09")));
    }

    // A recorded ECU block that stopped short or began with a length no
    // block can have: its bytes go out, then nothing but the adapter's
    // echo, even where the request before it has no recorded answer; the
    // tester's complement of the last byte is not taken for the start of
    // its own block.
    void cutBlockThenSilence_data()
    {
        QTest::addColumn<QByteArray>("block"); // ECU block 1 onwards
        QTest::addColumn<QList<int>>("sent");
        QTest::addColumn<bool>("strict");
        const QByteArray stops = "8 RX 03\n8 TC FC\n9 EC FC\n10 RX 01\n10 TC FE\n11 EC FE\n"
                                 "500000 TIMEOUT RX\n500001 CLOSE\n500001 LOST no-answer\n";
        // As the tester records it: the close and the loss come after a purge.
        const QByteArray tooLong = "8 RX 40\n8 TC BF\n9 EC BF\n9 BREAK OFF\n9 PURGE\n10 CLOSE\n"
                                   "10 LOST length-out-of-range\n";
        for (bool strict : {false, true}) {
            const char *mode = strict ? ", strict" : "";
            QTest::addRow("stops after the counter byte%s", mode) << stops << QList<int>{0x03, 0x01} << strict;
            QTest::addRow("length byte out of range%s", mode) << tooLong << QList<int>{0x40} << strict;
        }
    }
    void cutBlockThenSilence()
    {
        QFETCH(QByteArray, block);
        QFETCH(QList<int>, sent);
        QFETCH(bool, strict);
        auto script = std::make_shared<emu::ReplayScript>();
        QString err;
        QVERIFY2(emu::parseReplayTrace("KALVERIN-LINK-TRACE 1 ecu=ML4.1 baud=8861\n"
                                       "1 OPEN 8861\n2 PURGE\n3 RX 55\n3 RX 01\n4 TC FE\n5 EC FE\n"
                                       "6 RX 8A\n6 TC 75\n7 EC 75\n7 MARK dialogue\n7 BLOCK ECU 1\n"
                                           + block,
                                       script.get(), &err),
                 qPrintable(err));
        QCOMPARE(int(script->cuts.size()), 1);
        QCOMPARE((QList<int>{script->cuts[0].session, script->cuts[0].block}), (QList<int>{1, 1}));
        QCOMPARE(QList<int>(script->cuts[0].bytes.bytes.begin(), script->cuts[0].bytes.bytes.end()), sent);
        QVERIFY(script->answers.empty());
        emu::EmuConfig cfg = emu::defaultConfig(EcuML41);
        cfg.replay = script;
        cfg.replayStrict = strict;
        emu::EcuEmulator e(cfg);
        auto step = [&e](int tester) {
            if (tester >= 0)
                e.receive(std::uint8_t(tester), 0);
            QList<int> out;
            for (const emu::LineOut &o : e.takeOutput())
                out << (o.echo ? 0x100 | o.byte : o.byte);
            return out;
        };
        auto comp = [](int b) { return ~b & 0xFF; };
        e.wake(0);
        QCOMPARE(step(-1), (QList<int>{0x55, 0x01}));
        QCOMPARE(step(0xFE), (QList<int>{0x1FE, 0x8A}));
        QCOMPARE(step(0x75), (QList<int>{0x175, sent[0]}));
        for (int i = 1; i < sent.size(); ++i)
            QCOMPARE(step(comp(sent[i - 1])), (QList<int>{0x100 | comp(sent[i - 1]), sent[i]}));
        QCOMPARE(step(comp(sent.last())), (QList<int>{0x100 | comp(sent.last())}));
        QCOMPARE(e.phase(), emu::EcuEmulator::Phase::Silent);
        QCOMPARE(step(0x03), (QList<int>{0x103}));
        QCOMPARE(e.stats().protocolErrors, 0);
    }

    // What the emulator keeps of a hand-made trace: wake-ups at the ECU's
    // rate only, whole blocks keyed by their request, faults where they
    // came, and the delays less the wire time (8861 baud: 1.1286 ms).
    void scriptOfATrace()
    {
        const QByteArray text = "KALVERIN-LINK-TRACE 1 program=1 ecu=ML4.1 baud=8861 future=yes\n"
                                "0 OPEN 9600\n10 PURGE\n20 CLOSE\n"                     // another rate
                                "100 OPEN 8861\n110 PURGE\n1000 MARK wake-up\n"       // purged again unread
                                "1500 BREAK OFF\n1600 PURGE\n31600 MARK sync\n31600 RX 55\n"
                                "31600 MARK key-bytes\n31700 RX 01\n31700 TC FE\n32900 EC FE\n"
                                "35000 RX 8A\n35000 TC 75\n36200 EC 75\n36200 MARK dialogue\n"
                                "36200 BLOCK ECU 1\n46200 RX 03\n46200 TC FC\n47400 EC FC\n"
                                "48400 RX 01\n48400 TC FE\n49600 EC FE\n50600 RX 09\n50600 TC F6\n"
                                "51800 EC F6\n52800 RX 03\n"
                                "52800 BLOCK TESTER 1\n52800 TX 03\n54000 EC 03\n56000 RC FC\n"
                                "56000 TX 02\n57200 EC 02\n59200 RC F2 WANT FD\n"
                                "59200 TX 09\n60400 EC 09\n62400 RC F6\n62400 TX 03\n63600 EC 03\n"
                                "63600 BLOCK ECU 2\n70600 RX 03\n70600 TC FC\n71800 EC FC\n"
                                "72800 RX 03\n72800 TC FC\n74000 EC FC\n75000 RX 09\n75000 TC F6\n"
                                "76200 EC F6\n77200 RX 03\n"
                                "77200 BLOCK TESTER 2\n77200 TX 03\n78400 EC 03\n80400 RC FC\n"
                                "80400 TX 04\n81600 EC 04\n83600 RC FB\n83600 TX 07\n84800 EC 07\n"
                                "584800 TIMEOUT RC\n585000 CLOSE\n585000 LOST no-answer\n"
                                "600000 OPEN 8861\n600100 PURGE\n700000 MARK sync\n700000 RX 55\n"
                                "700000 MARK key-bytes\n1200000 TIMEOUT RX\n1200100 CLOSE\n1200100 FAIL key-bytes\n"
                                "1300000 OPEN 8861\n1300100 PURGE\n1400000 MARK sync\n1400000 RX 55\n"
                                "1400000 MARK key-bytes\n1400000 RX 01\n1400000 TC FE\n1401200 EC FE\n"
                                "1402000 RX 8A\n1402000 TC 75\n1403200 EC 75\n1403200 MARK dialogue\n"
                                "1403200 BLOCK ECU 1\n1413200 RX 03\n1413200 TC FC\n1414400 EC FC\n"
                                "1415400 RX 01\n1415400 TC FE\n1416600 EC FE\n1916600 TIMEOUT RX\n"
                                "1916700 CLOSE\n1916700 LOST no-answer\n";
        emu::ReplayScript s;
        QString err;
        QVERIFY2(emu::parseReplayTrace(text, &s, &err), qPrintable(err));
        const double wire = 10000.0 / 8861;
        auto near = [](double a, double b) { return std::abs(a - b) < 1e-6; };
        using Bytes = std::vector<std::uint8_t>;

        QCOMPARE(s.ecu, EcuML41);
        QCOMPARE(s.baud, 8861);
        QCOMPARE(s.sessions, 2);
        QCOMPARE(int(s.wakes.size()), 4);
        QVERIFY(!s.wakes[0].observed);
        QVERIFY(s.wakes[1].observed && s.wakes[1].complete);
        QVERIFY(s.wakes[1].first.bytes == (Bytes{0x55, 0x01}));
        QVERIFY(s.wakes[1].second.bytes == (Bytes{0x8A}));
        QVERIFY(near(s.wakes[1].first.gapsMs[0], 30.0 - wire));
        QCOMPARE(s.wakes[1].first.gapsMs[1], 0.0); // sooner than a byte's time
        QVERIFY(near(s.wakes[1].second.gapsMs[0], 2.1 - wire));
        QVERIFY(s.wakes[2].observed && !s.wakes[2].complete);
        QVERIFY(s.wakes[2].first.bytes == (Bytes{0x55}));
        QVERIFY(s.wakes[2].second.bytes.empty());
        QVERIFY(s.wakes[3].complete);

        QCOMPARE(int(s.answers.size()), 2);
        const Bytes first{0x03, 0x01, 0x09, 0x03}, ack{0x03, 0x02, 0x09, 0x03};
        QVERIFY(s.answers[0].bytes == first);
        QVERIFY(near(s.answers[0].gapsMs[0], 10.0 - wire));
        QCOMPARE(s.answers[0].gapsMs[1], 0.0);
        QVERIFY(s.answers[1].bytes == (Bytes{0x03, 0x03, 0x09, 0x03}));
        QVERIFY(s.byKey.at(emu::replayKey(0, {}, {})) == std::vector<int>{0});
        // Counter bytes take no part in the keys.
        QVERIFY(s.byKey.at(emu::replayKey(0, {0x03, 0x77, 0x09, 0x03}, {0x03, 0x55, 0x09, 0x03})) ==
                std::vector<int>{1});
        QVERIFY(s.byKey.at(emu::replayKey(2, {}, ack)) == std::vector<int>{1});
        QVERIFY(!s.byKey.count(emu::replayKey(2, {}, {0x03, 0x04, 0x07, 0x03}))); // never answered

        QCOMPARE(int(s.testerFaults.size()), 2);
        const emu::ReplayTesterFault &wrong = s.testerFaults[0], &none = s.testerFaults[1];
        QCOMPARE(wrong.kind, emu::ReplayTesterFault::WrongComplement);
        QCOMPARE((QList<int>{wrong.session, wrong.block, wrong.position, wrong.byte}), (QList<int>{1, 1, 1, 0xF2}));
        QCOMPARE(none.kind, emu::ReplayTesterFault::NoComplement);
        QCOMPARE((QList<int>{none.session, none.block, none.position}), (QList<int>{1, 2, 2}));
        QCOMPARE(int(s.cuts.size()), 1);
        QCOMPARE((QList<int>{s.cuts[0].session, s.cuts[0].block}), (QList<int>{2, 1}));
        QVERIFY(s.cuts[0].bytes.bytes == (Bytes{0x03, 0x01}));
        QVERIFY(near(s.complementGapMs, 2.0 - wire));
    }

    void replayOptions_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("errorPart");
        QTest::addColumn<bool>("paced");
        QTest::newRow("type from the trace, recorded delays") << QStringList{"--replay", "ML"} << QString() << true;
        QTest::newRow("fast") << QStringList{"--replay", "ML", "--replay-timing", "fast"} << QString() << false;
        QTest::newRow("fast but paced") << QStringList{"--replay", "ML", "--replay-timing=fast", "--realtime"}
                                        << QString() << true;
        QTest::newRow("same type given") << QStringList{"--ecu", "ML41", "--replay", "ML", "--replay-strict"}
                                         << QString() << true;
        QTest::newRow("other type given") << QStringList{"--ecu", "m15", "--replay", "ML"} << "records ML4.1" << false;
        QTest::newRow("no connection, no type") << QStringList{"--replay", "NONE"} << "--ecu" << false;
        QTest::newRow("no connection, type given") << QStringList{"--replay", "NONE", "--ecu", "ml41"} << QString()
                                                   << true;
        QTest::newRow("bad timing") << QStringList{"--replay", "ML", "--replay-timing", "slow"} << "slow" << false;
        QTest::newRow("strict without a trace") << QStringList{"--ecu", "ml41", "--replay-strict"} << "--replay"
                                                << false;
        QTest::newRow("missing file") << QStringList{"--replay", "/nonexistent/car.trace"} << "car.trace" << false;
    }
    void replayOptions()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, errorPart);
        QFETCH(bool, paced);
        QTemporaryDir dir;
        const QString ml = dir.filePath("ml.trace"), none = dir.filePath("none.trace");
        for (const auto &[path, text] : {std::pair{ml, QByteArray("KALVERIN-LINK-TRACE 1 ecu=ML4.1 baud=8861\n")},
                                         std::pair{none, QByteArray("KALVERIN-LINK-TRACE 1 ecu=none baud=0\n")}}) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(text);
        }
        args.replaceInStrings(QRegularExpression("^ML$"), ml);
        args.replaceInStrings(QRegularExpression("^NONE$"), none);
        const emu::CommandLine cl = emu::parseCommandLine(args);
        if (!errorPart.isEmpty()) {
            QVERIFY2(cl.error.contains(errorPart), qPrintable(cl.error));
            return;
        }
        QVERIFY2(cl.error.isEmpty(), qPrintable(cl.error));
        QVERIFY(cl.config.replay != nullptr);
        QCOMPARE(cl.config.ecu, EcuML41);
        QCOMPARE(cl.config.realtime, paced);
        QCOMPARE(cl.config.replayRecordedTiming, !args.join(' ').contains("fast"));
        QCOMPARE(cl.config.replayStrict, args.contains("--replay-strict"));
    }

    void malformedTrace_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("line");
        const QByteArray head = "KALVERIN-LINK-TRACE 1 program=1 ecu=ML4.1 baud=8861\n";
        QTest::newRow("not a trace") << QByteArray("hello\n10 RX 55\n") << 1;
        QTest::newRow("empty file") << QByteArray() << 1;
        QTest::newRow("unknown version") << QByteArray("KALVERIN-LINK-TRACE 2 ecu=ML4.1\n") << 1;
        QTest::newRow("unknown ECU type") << QByteArray("KALVERIN-LINK-TRACE 1 ecu=M2.1 baud=8861\n") << 1;
        QTest::newRow("bad byte") << head + "10 OPEN 8861\n20 RX 5G\n" << 3;
        QTest::newRow("three-digit byte") << head + "10 OPEN 8861\n20 TX 103\n" << 3;
        QTest::newRow("time goes back") << head + "10 PURGE\n5 RX 55\n" << 3;
        QTest::newRow("negative time") << head + "-4 RX 55\n" << 2;
        QTest::newRow("bad block side after comments") << head + "# note\n\n10 BLOCK PCM 1\n" << 4;
        QTest::newRow("want on a TX") << head + "10 TX 03 WANT 04\n" << 2;
        QTest::newRow("missing argument") << head + "10 RX 55\n11 MARK\n" << 3;
        QTest::newRow("bad loss") << head + "10 LOST bored\n" << 2;
        QTest::newRow("rate too large") << head + "10 OPEN 70000\n" << 2;
        QTest::newRow("double space") << head + "10  RX 55\n" << 2;
        QTest::newRow("a time of a hundred digits") << head + QByteArray(100, '9') + " RX 55\n" << 2;
        QTest::newRow("long header field without a value") << "KALVERIN-LINK-TRACE 1 " + QByteArray(100, 'k') + "\n"
                                                           << 1;
    }
    void malformedTrace()
    {
        QFETCH(QByteArray, text);
        QFETCH(int, line);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("bad.trace"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(text);
        f.close();
        QProcess p;
        p.start(simProgram(), {"--replay", path});
        QVERIFY(p.waitForFinished(10000));
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        QCOMPARE(p.exitCode(), 2);
        QCOMPARE(p.readAllStandardOutput(), QByteArray()); // no pseudo-terminal opened
        const QString err = QString::fromLocal8Bit(p.readAllStandardError());
        QCOMPARE(err.count(QLatin1Char('\n')), 1);
        QVERIFY2(err.contains(QStringLiteral("%1: line %2: ").arg(path).arg(line)), qPrintable(err));
    }

    // Files the format allows, however odd, are read: a later version's
    // events and header keys, blanks around the header, CR LF line ends, a
    // long line, a zero-padded time.
    void laterVersionsAccepted_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("unknown event and header key")
            << QByteArray("KALVERIN-LINK-TRACE 1 program=9 ecu=M1.5 baud=9600 colour=red\n10 OPEN 9600\n11 SPARKLE 3\n");
        QTest::newRow("blanks around the header, CR LF")
            << QByteArray(" \tKALVERIN-LINK-TRACE 1 ecu=M1.5 x=y\t baud=9600 \t\r\n\r\n# note\r\n10 OPEN 9600\r\n");
        QTest::newRow("a later event's megabyte line")
            << "KALVERIN-LINK-TRACE 1 ecu=M1.5 baud=9600 " + QByteArray(100000, 'k') + "=v\n10 OPEN 9600\n11 SPARKLE "
                   + QByteArray(1 << 20, 'x') + " y\n12 PURGE";
        QTest::newRow("zero-padded time")
            << "KALVERIN-LINK-TRACE 1 ecu=M1.5 baud=9600\n" + QByteArray(1000, '0') + "10 OPEN 9600\n";
    }
    void laterVersionsAccepted()
    {
        QFETCH(QByteArray, text);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("later.trace"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(text);
        f.close();
        QProcess p;
        QVERIFY2(!startSim(p, {"--replay", path, "--replay-timing", "fast"}).isEmpty(),
                 qPrintable(p.readAllStandardError()));
        stopSim(p);
    }

    // A trace is read a piece at a time: what is skipped costs no memory,
    // and a file above the bound is refused with its size before it is
    // read.  The files are made quickly: a comment line of zeros as a
    // sparse file, or lines of a later version's event.
    void largeTrace_data()
    {
        QTest::addColumn<qint64>("size");
        QTest::addColumn<QByteArray>("line"); // repeated to fill; empty: one comment of zeros
        QTest::addColumn<QString>("refusal");
        QTest::newRow("300 MB: refused with its size")
            << qint64(300'000'000) << QByteArray()
            << "trace too large: 300000000 bytes (287 MiB), at most 256 MiB";
        QTest::newRow("200 MB comment: read") << qint64(200'000'000) << QByteArray() << QString();
        QTest::newRow("100 MB of unknown events: read") << qint64(100'000'000) << QByteArray("10 SPARKLE 3\n")
                                                        << QString();
    }
    void largeTrace()
    {
        QFETCH(qint64, size);
        QFETCH(QByteArray, line);
        QFETCH(QString, refusal);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("large.trace"));
        {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            QVERIFY(f.write("KALVERIN-LINK-TRACE 1 ecu=ML4.1 baud=8861\n#") > 0);
            if (line.isEmpty()) {
                QVERIFY(f.resize(size));
            } else {
                QVERIFY(f.write("\n") == 1);
                const QByteArray chunk = line.repeated(int((1 << 20) / line.size()));
                while (f.size() + chunk.size() <= size)
                    QVERIFY(f.write(chunk) == chunk.size());
            }
        }
        QProcess p;
        if (refusal.isEmpty()) {
            QVERIFY2(!startSim(p, {"--replay", path, "--replay-timing", "fast"}).isEmpty(),
                     qPrintable(p.readAllStandardError()));
            stopSim(p);
        } else {
            p.start(simProgram(), {"--replay", path});
            QVERIFY(p.waitForFinished(kLong));
            QCOMPARE(p.exitCode(), 2);
            QCOMPARE(QString::fromLocal8Bit(p.readAllStandardError()).trimmed(),
                     QStringLiteral("kalverin-ecusim: %1: %2").arg(path, refusal));
        }
        // The largest peak of any child this test has waited for: every
        // other is a small emulator, so this bounds the one just ended.
        // Holding the file whole would take more than its size.
        rusage children{};
        QCOMPARE(getrusage(RUSAGE_CHILDREN, &children), 0);
        const long peakMb = children.ru_maxrss / 1024;
        QVERIFY2(peakMb < 160, qPrintable(QStringLiteral("peak %1 MB").arg(peakMb)));
        QVERIFY(dir.remove());
    }
};

QTEST_GUILESS_MAIN(TstReplay)
#include "tst_replay.moc"
