// The kalverin-ecusim program: command line, PTY line, symbolic link,
// trace, actuator log, clean exit on SIGTERM, and the real link on it.
#include "CommandLine.h"
#include "Connection.h"
#include "EcuSimProcess.h"

#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

using namespace kalverin;
using namespace kalverin::emu;

// Each private slot is a test; a slot ending in _data fills the rows that QFETCH reads in the slot
// of the same name without the suffix.
class TstEcusim : public QObject {
    Q_OBJECT
private slots:
    // Each row gives an argument list and a fragment that the parse error must contain; an empty
    // fragment marks the only row that must parse, and parse() then checks every field of it.
    void parse_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("errorPart");
        // With no arguments at all, the message must name --ecu, so the type is the one required
        // option.
        QTest::newRow("no type") << QStringList{} << "--ecu";
        QTest::newRow("bad type") << QStringList{"--ecu", "m21"} << "m21";
        QTest::newRow("unknown option") << QStringList{"--ecu", "m15", "--turbo"} << "turbo";
        QTest::newRow("missing value") << QStringList{"--ecu", "m15", "--faults"} << "Missing value";
        // --ident takes four comma-separated fields, and the third, the alpha code, must have two
        // characters: "AB" passes in the good row, "ABC" fails here.
        QTest::newRow("ident with three fields") << QStringList{"--ecu", "ml41", "--ident", "1,2,AB"} << "four fields";
        QTest::newRow("alpha of three") << QStringList{"--ecu", "ml41", "--ident", "1,2,ABC,3"} << "alpha";
        // A fault entry is code:status:count; the two-field form is refused and the message quotes
        // the entry back as written.
        QTest::newRow("fault without count") << QStringList{"--ecu", "ml41", "--faults", "13:0xE0"} << "13:0xE0";
        // Code 0 is refused as a fault, with a message calling it an empty slot.
        QTest::newRow("fault code 0") << QStringList{"--ecu", "ml41", "--faults", "0:0x40:1"} << "empty slot";
        // Six entries fail while two pass in the good row; the message states the limit of five.
        QTest::newRow("six faults") << QStringList{"--ecu", "ml41", "--faults", "1:1:1,2:1:1,3:1:1,4:1:1,5:1:1,6:1:1"}
                                    << "at most 5";
        // A status of 256 is refused, so the status must fit in one byte; the message quotes the
        // whole entry.
        QTest::newRow("status 256") << QStringList{"--ecu", "ml41", "--faults", "13:256:1"} << "13:256:1";
        QTest::newRow("negative count") << QStringList{"--ecu", "ml41", "--silent-after", "-3"} << "--silent-after";
        QTest::newRow("eprom missing") << QStringList{"--ecu", "ml41", "--eprom", "/nonexistent/x.bin"} << "cannot open";
        // --realtime is a flag, so the --name=value form is an error for it even though
        // --ident=... is accepted.
        QTest::newRow("flag with value") << QStringList{"--ecu", "ml41", "--realtime=1"} << "Unexpected value";
        // The type is given as "M15" in capitals and still maps to EcuM15, the ident uses the
        // --name=value form with spaces inside the numbers, and the fault statuses mix hex (0xE0)
        // and decimal (64).
        QTest::newRow("good") << QStringList{"--ecu", "M15", "--ident=0 261 200 520,1 267 357 777,AB,90 123 456",
                                             "--faults", "12:0xE0:3,44:64:2", "--realtime", "--block-delay", "20",
                                             "--cut-block", "4"}
                              << QString();
    }
    // The success branch checks each field of the "good" row only, so a new success row needs its
    // own expected values here.
    void parse()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, errorPart);
        const CommandLine cl = parseCommandLine(args);
        if (errorPart.isEmpty()) {
            QVERIFY2(cl.error.isEmpty(), qPrintable(cl.error));
            QCOMPARE(cl.config.ecu, EcuM15);
            // Spaces inside an ident field are dropped: "0 261 200 520" is stored as "0261200520".
            QCOMPARE(cl.config.ident.bosch, QStringLiteral("0261200520"));
            QCOMPARE(cl.config.ident.eprom, QStringLiteral("1267357777"));
            QCOMPARE(cl.config.ident.alpha, QStringLiteral("AB"));
            QCOMPARE(cl.config.ident.gm, QStringLiteral("90123456"));
            QCOMPARE(int(cl.config.faults.size()), 2);
            QCOMPARE(cl.config.faults[0], (FaultEntry{12, 0xE0, 3}));
            // The decimal 64 from the argument list is stored as 0x40, so decimal and hex statuses
            // end up the same.
            QCOMPARE(cl.config.faults[1], (FaultEntry{44, 0x40, 2}));
            QVERIFY(cl.config.realtime);
            QCOMPARE(cl.config.blockDelayMs, 20.0);
            QCOMPARE(cl.config.cutBlock, 4);
            QCOMPARE(cl.config.idleTimeoutMs, 1100.0); // a real unit's patience when paced
        } else {
            QVERIFY2(cl.error.contains(errorPart), qPrintable(cl.error));
        }
    }

    // The default idle timeout depends on --realtime: 3000 ms unpaced and 1100 ms paced, while an
    // explicit --idle-timeout wins, even 0, and even when --realtime comes after it.
    void idleTimeoutOption_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<double>("timeout");
        QTest::newRow("unpaced default") << QStringList{"--ecu", "ml41"} << 3000.0;
        QTest::newRow("paced default") << QStringList{"--ecu", "ml41", "--realtime"} << 1100.0;
        QTest::newRow("given") << QStringList{"--ecu", "ml41", "--idle-timeout", "0", "--realtime"} << 0.0;
    }
    void idleTimeoutOption()
    {
        QFETCH(QStringList, args);
        const CommandLine cl = parseCommandLine(args);
        QVERIFY2(cl.error.isEmpty(), qPrintable(cl.error));
        // QTEST compares the value with the "timeout" column of the current row.
        QTEST(cl.config.idleTimeoutMs, "timeout");
    }

    // Runs the real program: a bad option exits with code 2, the error names the problem and
    // points to --help, and nothing goes to standard output.
    void badOptionsExitWithTwo()
    {
        QProcess p;
        // "x" has none of the three colon-separated fields a fault needs.
        p.start(simProgram(), {"--ecu", "ml41", "--faults", "x"});
        QVERIFY(p.waitForFinished(10000));
        QCOMPARE(p.exitCode(), 2);
        const QString err = QString::fromLocal8Bit(p.readAllStandardError());
        QVERIFY2(err.contains("bad fault") && err.contains("--help"), qPrintable(err));
        QCOMPARE(p.readAllStandardOutput(), QByteArray());
    }

    // --help exits with 0, lists each option, and prints exactly usageText(), so the program and
    // the library share one text.
    void helpListsEveryOption()
    {
        QProcess p;
        p.start(simProgram(), {"--help"});
        QVERIFY(p.waitForFinished(10000));
        QCOMPARE(p.exitCode(), 0);
        const QString out = QString::fromLocal8Bit(p.readAllStandardOutput());
        for (const char *o : {"--ecu", "--link", "--ident", "--faults", "--split-faults", "--eprom", "--realtime",
                              "--pace-baud", "--byte-delay", "--block-delay", "--sync-delay", "--idle-timeout", "--trace", "--seed",
                              "--silent-after", "--cut-block", "--long-block", "--wrong-complement", "--drop-echo",
                              "--repeat-sync", "--help"})
            QVERIFY2(out.contains(QLatin1String(o)), o);
        // This compares the whole output, not just the options checked above.
        QCOMPARE(usageText(), out);
    }

    // The simulator makes a symbolic link to its pseudo-terminal slave; after stopSim the link
    // must be gone.
    void linkAndCleanExit()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString link = dir.filePath("ecu");
        QProcess p;
        const QString slave = startSim(p, {"--ecu", "m15", "--link", link});
        QVERIFY(slave.startsWith("/dev/pts/"));
        // The link points straight at the /dev/pts path that startSim returned.
        QCOMPARE(QFileInfo(link).symLinkTarget(), slave);
        stopSim(p);
        // exists() follows the link and would also be false for a dangling link, so isSymLink
        // checks that the link itself was removed.
        QVERIFY(!QFileInfo(link).exists());
        QVERIFY(!QFileInfo(link).isSymLink());
    }

    // --link given a regular file makes the program exit with 1 and a message, leaving the file's
    // contents untouched.
    void linkNeverReplacesAFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("precious.txt");
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("keep me");
        f.close();
        QProcess p;
        p.start(simProgram(), {"--ecu", "ml41", "--link", path});
        QVERIFY(p.waitForFinished(10000));
        QCOMPARE(p.exitCode(), 1);
        QVERIFY(QString::fromLocal8Bit(p.readAllStandardError()).contains("not a symbolic link"));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("keep me"));
    }

    void realLinkOnTheProgram()
    {
        // A custom identification, a fault list, trace and an actuator.
        QProcess p;
        const QString slave =
            startSim(p, {"--ecu", "ml41", "--ident", "0261200104,1267357123,QQ,90444555", "--faults", "25:0x60:9",
                         "--trace"});
        QVERIFY(!slave.isEmpty());

        // Queries and answers pass through these containers: QueryList writes into queries, and
        // Connection reads them and puts replies into answers.
        TQueryContainer queries;
        TAnswerContainer answers;
        SharedFlags flags;
        Theater theater;
        QueryList list(queries);
        Connection conn(queries, answers, flags, theater);
        int type = -1;
        bool finished = false;
        connect(&conn, &Connection::connected, this, [&](int t) { type = t; });
        connect(&conn, &Connection::finished, this, [&] { finished = true; });
        // The actuator query goes first and the acknowledge after it; handOver makes the list
        // visible to the connection.
        list.QListAdd(qActInjectorML41);
        list.QListAdd(qAck);
        list.handOver();
        // The endpoint factory captures the slave path by value and opens that device path through
        // the real serial link.
        QVERIFY(conn.connectTo([slave] { return std::make_unique<DevicePathEndpoint>(slave); }, SettingAuto));
        // type is set only by the connected signal, with the detected ECU type as its value.
        QTRY_COMPARE_WITH_TIMEOUT(type, int(EcuML41), 30000);
        // The actuator line appears on standard output.
        QTRY_VERIFY_WITH_TIMEOUT(p.canReadLine(), 10000);
        const QString line = QString::fromLocal8Bit(p.readLine());
        QVERIFY2(line.contains("actuator driven: injector (0x0e)"), qPrintable(line));
        QTest::qWait(300);
        conn.disconnectFromEcu();
        QTRY_VERIFY_WITH_TIMEOUT(finished, 20000);
        stopSim(p);
        // Stopping the simulator first ensures that all of its trace has been written before
        // standard error is read.
        const QStringList trace = QString::fromLocal8Bit(p.readAllStandardError()).split('\n', Qt::SkipEmptyParts);
        QVERIFY(trace.size() >= 6);
        // hh:mm:ss.zzz, direction, bytes
        const QRegularExpression re(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d\\.\\d\\d\\d ECU (->|<-)( [0-9A-F]{2})+$"));
        for (const QString &l : trace)
            QVERIFY2(re.match(l).hasMatch(), qPrintable(l));
        // Identification first: Bosch number reversed on the wire.
        QVERIFY2(trace[0].endsWith("0D 01 F6 34 30 31 30 30 32 31 36 32 30 03"), qPrintable(trace[0]));
        // The tester's first block carries the 0E that the actuator log names as the injector;
        // either counter value, 03 or 04, is accepted.
        QVERIFY(trace[1].contains("ECU <- 03 02 04 0E 03") || trace[1].contains("ECU <- 04 02 04 0E 03"));
    }
};

QTEST_GUILESS_MAIN(TstEcusim)
#include "tst_ecusim.moc"
