// kalverin-cli as a user runs it: against the built-in virtual ECUs and
// against kalverin-ecusim on a pseudo-terminal.
#include "../session/CheckTable.h"
#include "CliOptions.h"
#include "EcuSimProcess.h"
#include "LinkReasons.h"
#include "LinkTrace.h"
#include "PortHistory.h"
#include "RecordingCsv.h"

#include <QDir>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <functional>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include "UsageErrorRows.h"

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <memory>
#include <vector>
#include <fcntl.h>
#include <unistd.h>

using namespace kalverin;
using namespace kalverin::cli;

namespace {

// The path is fixed when the suite is compiled from KALVERIN_BINARY_DIR, so every case runs the
// program just built, never one found on PATH.
QString cliProgram() { return QStringLiteral(KALVERIN_BINARY_DIR "/bin/kalverin-cli"); }

// The first line of what a virtual ECU answered, in English and Russian.
const QString kMark = QStringLiteral("VIRTUAL ECU: read from the emulator's model, not from a car");
// Compared whole against the first output line of --lang ru runs, as kMark is for English runs;
// any change to the program's wording breaks both.
const QString kMarkRu = QStringLiteral("ВИРТУАЛЬНЫЙ ЭБУ: данные из модели эмулятора, а не с автомобиля");

// code stays -1 when the program did not exit normally (a crash, or the kill after a timeout), so
// no status comparison can pass by accident. finished is false only when the timeout ran out.
struct Run {
    int code = -1;
    QString out, err;
    bool finished = false;
};

// configDir: the user's settings folder for this run; empty gives a fresh
// one, so no run inherits which ECU answered on a port in another.
void setUp(QProcess &p, const QString &workDir = QString(), const QString &configDir = QString())
{
    // Standard input is the null device, so any read from it ends at once and no run waits on a
    // keyboard.
    p.setStandardInputFile(QProcess::nullDevice());
    if (!workDir.isEmpty())
        p.setWorkingDirectory(workDir);
    // The CSV must use '.' whatever the user's locale says: numbers, dates
    // and the rest German.  The system's messages (strerror) stay English,
    // so the cases can compare them.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // LC_ALL overrides every LC_* variable, so it has to go before the split below (German
    // numbers, C messages) can take effect.
    env.remove(QStringLiteral("LC_ALL"));
    env.insert(QStringLiteral("LANG"), QStringLiteral("de_DE.UTF-8"));
    env.insert(QStringLiteral("LC_NUMERIC"), QStringLiteral("de_DE.UTF-8"));
    env.insert(QStringLiteral("LC_MESSAGES"), QStringLiteral("C"));
    // The program keeps which ECU answered on each port in the user's
    // settings: a folder of the suite's own, never the user's.
    static std::vector<std::unique_ptr<QTemporaryDir>> fresh;
    QString config = configDir;
    if (config.isEmpty()) {
        fresh.push_back(std::make_unique<QTemporaryDir>());
        config = fresh.back()->path();
    }
    // Qt's settings on Linux follow XDG_CONFIG_HOME, so the port history the program keeps lands
    // in this folder.
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), config);
    p.setProcessEnvironment(env);
}

// Two runs given the same configDir share the remembered ECU type per port, which
// repeatAutoTriesTheTypeThatAnswered relies on. workDir matters for outputs named by a relative
// path.
Run runCli(const QStringList &args, int timeoutMs = 120000, const QString &workDir = QString(),
           const QString &configDir = QString())
{
    QProcess p;
    setUp(p, workDir, configDir);
    p.start(cliProgram(), args);
    Run r;
    r.finished = p.waitForFinished(timeoutMs);
    if (!r.finished) {
        // A run that overran is killed and then reaped. Its exit then counts as a crash, and code
        // stays -1.
        p.kill();
        p.waitForFinished();
    }
    r.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    // Both streams are read only after the end, so a case sees the whole output of the run.
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

// Waits until the process's collected output (read so far into buf)
// contains what.
bool waitForOutput(QProcess &p, QByteArray &buf, const QByteArray &what, bool fromStderr, int timeoutMs)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < timeoutMs) {
        // Only the chosen stream is drained; the other one stays in the process's buffer for a
        // later read.
        buf += fromStderr ? p.readAllStandardError() : p.readAllStandardOutput();
        if (buf.contains(what))
            return true;
        // The match is tested before the state, so text printed just before the process exited
        // still counts.
        if (p.state() == QProcess::NotRunning)
            return false;
        p.waitForReadyRead(100);
    }
    return false;
}

// Lines "HH:mm:ss.zzz ECU <- L C T ..." of the tester's blocks: their titles.
QList<int> testerTitles(const QString &trace)
{
    QList<int> titles;
    static const QRegularExpression re(QStringLiteral("ECU <- ([0-9A-F]{2}) ([0-9A-F]{2}) ([0-9A-F]{2})"));
    for (const QString &l : trace.split('\n')) {
        const auto m = re.match(l);
        if (m.hasMatch())
            titles.append(m.captured(3).toInt(nullptr, 16));
    }
    return titles;
}

// Every block of an emulator trace in order: the title, negative for the
// ECU's blocks.
QList<int> wireTitles(const QString &trace)
{
    QList<int> titles;
    static const QRegularExpression re(QStringLiteral("ECU (<-|->) ([0-9A-F]{2}) ([0-9A-F]{2}) ([0-9A-F]{2})"));
    for (const QString &l : trace.split('\n')) {
        const auto m = re.match(l);
        if (m.hasMatch()) {
            const int t = m.captured(4).toInt(nullptr, 16);
            titles.append(m.captured(1) == QLatin1String("->") ? -t : t);
        }
    }
    return titles;
}

// A pseudo-terminal with nothing behind it: what the tester sees of an
// adapter with no car, or a car with the ignition off.
struct BarePty {
    // The master end stays open for the object's life, so the slave path stays valid. Nothing is
    // ever written on the master, so the tester meets silence. slave stays empty when
    // posix_openpt, grantpt or unlockpt fails, and callers check it before use. O_NOCTTY keeps the
    // suite from taking the terminal as its controlling one.
    int master = -1;
    QString slave;
    BarePty()
    {
        master = ::posix_openpt(O_RDWR | O_NOCTTY);
        if (master >= 0 && ::grantpt(master) == 0 && ::unlockpt(master) == 0)
            slave = QString::fromLocal8Bit(::ptsname(master));
    }
    // Closing the master at scope end releases the pseudo-terminal when the case is done.
    ~BarePty()
    {
        if (master >= 0)
            ::close(master);
    }
};

// The tester's blocks of a link trace: the bytes written after each
// "BLOCK TESTER" up to the next block.
QList<QByteArray> traceTesterBlocks(const std::vector<TraceEvent> &events)
{
    QList<QByteArray> blocks;
    bool inTester = false;
    for (const TraceEvent &e : events) {
        if (e.kind == TraceKind::TesterBlock) {
            blocks.append(QByteArray());
            inTester = true;
        } else if (e.kind == TraceKind::EcuBlock) {
            inTester = false;
        } else if (inTester && e.kind == TraceKind::TesterByte) {
            // blocks is never empty here, because inTester only turns true right after an append.
            blocks.last().append(char(e.value & 0xFF));
        }
    }
    return blocks;
}

int countKind(const std::vector<TraceEvent> &events, TraceKind kind)
{
    return int(std::count_if(events.begin(), events.end(), [kind](const TraceEvent &e) { return e.kind == kind; }));
}

// A sysfs tree that shows the tty `name` as a USB serial adapter.
void fakeSysfsTty(const QString &root, const QString &name, const QString &driver, const QString &vid,
                  const QString &pid, int latency)
{
    const QString usbDev = root + "/devices/pci0000:00/0000:00:14.0/usb1/1-1";
    const QString port = usbDev + "/1-1:1.0/" + name;
    QDir().mkpath(port);
    auto put = [](const QString &path, const QByteArray &text) {
        // Write failures are not reported here; they show up later as the adapter output lacking
        // what the case expects.
        QFile f(path);
        if (f.open(QIODevice::WriteOnly))
            f.write(text);
    };
    put(usbDev + "/idVendor", vid.toLatin1() + "\n");
    put(usbDev + "/idProduct", pid.toLatin1() + "\n");
    put(usbDev + "/product", "USB Serial\n");
    QDir().mkpath(root + "/bus/usb-serial/drivers/" + driver);
    // The link is resolved from the port folder: seven "../" climb past name, 1-1:1.0, 1-1, usb1,
    // 0000:00:14.0, pci0000:00 and devices, back to root.
    QFile::link("../../../../../../../bus/usb-serial/drivers/" + driver, port + "/driver");
    if (latency >= 0)
        put(port + "/latency_timer", QByteArray::number(latency) + "\n");
    QDir().mkpath(root + "/class/tty/" + name);
    // Resolved from class/tty/<name>, the three "../" reach root, and the rest names the same port
    // folder as above.
    QFile::link("../../../devices/pci0000:00/0000:00:14.0/usb1/1-1/1-1:1.0/" + name,
                root + "/class/tty/" + name + "/device");
}

// The CSV's lines after its provenance comments: the header, then rows.
QStringList csvLines(const QString &text)
{
    QStringList l = text.split('\n');
    if (!l.isEmpty() && l.last().isEmpty())
        l.removeLast();
    while (!l.isEmpty() && l.first().startsWith(QLatin1Char('#')))
        l.removeFirst();
    return l;
}

// Runs the program through bash with its standard output redirected as
// `redirect` says ("> /dev/full", ">&-", "| head -1 >/dev/null"); the
// program's status comes back as the run's standard output.
Run runCliRedirected(const QStringList &args, const QString &redirect, int timeoutMs = 120000)
{
    QProcess p;
    setUp(p);
    // Example: with ">&-" bash runs `exec 3>&1; "$0" "$@" >&-; echo ${PIPESTATUS[0]} >&3`, so the
    // program starts with standard output closed.
    p.start(QStringLiteral("/bin/bash"),
            QStringList{QStringLiteral("-c"),
                        QStringLiteral("exec 3>&1; \"$0\" \"$@\" %1; echo ${PIPESTATUS[0]} >&3").arg(redirect), cliProgram()}
                + args);
    Run r;
    r.finished = p.waitForFinished(timeoutMs);
    if (!r.finished) {
        p.kill();
        p.waitForFinished();
    }
    r.code = QString::fromUtf8(p.readAllStandardOutput()).trimmed().toInt();
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

} // namespace

// Each private slot is one case. A slot named with _data fills the rows its partner fetches by
// column name. Every run goes through setUp's environment.
class TstCli : public QObject {
    Q_OBJECT
private slots:
    // The virtual ECUs run at a car's pace unless asked for speed; these
    // tests check what is said on the wire, not how long it takes.
    void initTestCase() { qputenv("KALVERIN_VIRTUAL_ECU", "fast"); }
    // ---- command line --------------------------------------------------------------
    void usageErrors_data() { addUsageErrorRows(); }
    // A usage error must write nothing to standard output. The first error line carries the
    // "kalverin-cli: " prefix, and the "Usage:" line follows straight after it.
    void usageErrors()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, errorPart);
        QFETCH(QString, usagePart);
        const Run r = runCli(args, 10000);
        QVERIFY(r.finished);
        QCOMPARE(r.code, 2);
        QVERIFY(r.out.isEmpty());
        const QStringList lines = r.err.split('\n', Qt::SkipEmptyParts);
        QVERIFY2(lines.first().startsWith("kalverin-cli: ") && lines.first().contains(errorPart), qPrintable(r.err));
        QVERIFY2(lines.size() >= 2 && lines[1].startsWith("Usage:") && r.err.contains(usagePart), qPrintable(r.err));
    }

    void version_data()
    {
        QTest::addColumn<QString>("program");
        QTest::newRow("kalverin") << "kalverin";
        QTest::newRow("kalverin-cli") << "kalverin-cli";
        QTest::newRow("kalverin-ecusim") << "kalverin-ecusim";
    }
    // Answered without a display: a packaging script or a user on a
    // console asks it.
    void version()
    {
        QFETCH(QString, program);
        QProcess p;
        // With the display variables and QT_QPA_PLATFORM removed, a --version that needed a
        // display could not answer, so this run proves that it does not.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char *v : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            env.remove(QLatin1String(v));
        p.setProcessEnvironment(env);
        p.setStandardInputFile(QProcess::nullDevice());
        p.start(QStringLiteral(KALVERIN_BINARY_DIR "/bin/") + program, {"--version"});
        QVERIFY(p.waitForFinished(10000));
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        QCOMPARE(p.exitCode(), 0);
        // The whole output is compared, newline included, against programVersion() from the same
        // build, so all three programs must print the same version.
        QCOMPARE(QString::fromUtf8(p.readAllStandardOutput()), program + QLatin1Char(' ') + programVersion() + QLatin1Char('\n'));
    }

    // usageLine(c) supplies each subcommand's expected usage line. The last row gives an invalid
    // --params beside --help and still expects status 0 with the help text.
    void help_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("part");
        QTest::newRow("program") << QStringList{"--help"} << "Subcommands:";
        for (const char *c : {"ports", "ident", "faults", "switches", "live", "eprom", "actuator", "adapter"})
            QTest::newRow(c) << QStringList{c, "--help"} << usageLine(QString::fromLatin1(c));
        QTest::newRow("trace in every link subcommand") << QStringList{"actuator", "--help"} << "--trace FILE";
        QTest::newRow("adapter in the overview") << QStringList{"--help"} << "adapter   check the serial adapter";
        QTest::newRow("help wins over errors") << QStringList{"live", "--params", "XX", "--help"} << "--params LIST";
    }
    void help()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, part);
        const Run r = runCli(args, 10000);
        QCOMPARE(r.code, 0);
        QVERIFY2(r.out.contains(part), qPrintable(r.out));
        QVERIFY(r.err.isEmpty());
    }

    // Only the head of the list is fixed: the two virtual ports in this order, then whatever real
    // ports the machine has.
    void ports()
    {
        const Run r = runCli({"ports"}, 10000);
        QCOMPARE(r.code, 0);
        const QStringList lines = r.out.split('\n', Qt::SkipEmptyParts);
        QVERIFY(lines.size() >= 2);
        QVERIFY(lines[0].startsWith("virtual:ml41\t"));
        QVERIFY(lines[1].startsWith("virtual:m15\t"));
    }

    // Worked through: 1.23456 is written as "1.235" (three decimals). "b,c" is quoted for its
    // comma. The quotes in `say "x"` are doubled inside a quoted cell. The line ends in "\n". A
    // German "3,12" becomes "3.12".
    void csvFormat()
    {
        // The CLI writes through the shared recording module: its quoting,
        // time and value forms are the file's.
        QCOMPARE(recordingRowLine(1.23456, {"a", "b,c", "say \"x\""}),
                 QByteArray("1.235,a,\"b,c\",\"say \"\"x\"\"\"\n"));
        QCOMPARE(recordingValueText(QStringLiteral("3,12"), QLocale(QLocale::German)), QStringLiteral("3.12"));
    }

    // ---- identification --------------------------------------------------------------
    void ident_data()
    {
        QTest::addColumn<QString>("port");
        QTest::addColumn<QStringList>("extra");
        QTest::addColumn<QStringList>("expected");
        // Lines are compared in full and in order, the virtual mark first. The M1.5 row expects
        // "Engine: " with nothing after it, since its number gives no engine.
        QTest::newRow("virtual ML4.1") << "virtual:ml41" << QStringList{}
                                       << QStringList{kMark, "ECU: Motronic ML4.1", "Engine: Vauxhall Cavalier SRi 2.0 (1987)",
                                                      "Alpha code: XA", "Bosch number: 0 261 200 104",
                                                      "GM number: 90 000 001", "EPROM number: 1 267 357 001"};
        QTest::newRow("virtual M1.5, asked as M1.5") << "virtual:m15" << QStringList{"--ecu", "m15"}
                                                    << QStringList{kMark, "ECU: Motronic M1.5", "Engine: ", "Alpha code: XB",
                                                                   "Bosch number: 0 261 200 001", "GM number: 90 000 002",
                                                                   "EPROM number: 1 267 357 002"};
        QTest::newRow("Russian names") << "virtual:ml41" << QStringList{"--lang", "ru", "--ecu", "ml41"}
                                       << QStringList{kMarkRu, "ЭБУ: Motronic ML4.1", "Двигатель: Vauxhall Cavalier SRi 2.0 (1987)",
                                                      "Альфа-код: XA", "Номер Bosch: 0 261 200 104",
                                                      "Номер GM: 90 000 001", "Номер EPROM: 1 267 357 001"};
    }
    void ident()
    {
        QFETCH(QString, port);
        QFETCH(QStringList, extra);
        QFETCH(QStringList, expected);
        const Run r = runCli(QStringList{"ident", "--port", port} + extra);
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QCOMPARE(r.out.split('\n', Qt::SkipEmptyParts), expected);
    }

    // On Auto the second ident on a port opens first at the rate of the
    // type that answered there before; the order is read from the trace.
    void repeatAutoTriesTheTypeThatAnswered_data()
    {
        QTest::addColumn<QString>("ecu");
        QTest::addColumn<QStringList>("firstOpens");
        QTest::addColumn<QStringList>("repeatOpens");
        // An ML4.1 first run opens at 9600, then at 8861; the repeat opens at 8861 only. An M1.5
        // answers at the first rate, 9600, so both of its runs open once.
        QTest::newRow("ML4.1") << "ml41" << QStringList{"OPEN 9600", "OPEN 8861"} << QStringList{"OPEN 8861"};
        QTest::newRow("M1.5") << "m15" << QStringList{"OPEN 9600"} << QStringList{"OPEN 9600"};
    }
    // Both runs share one config folder, so the second can read what the first remembered. Each
    // writes its own trace, and the OPEN lines of each are compared.
    void repeatAutoTriesTheTypeThatAnswered()
    {
        QFETCH(QString, ecu);
        QFETCH(QStringList, firstOpens);
        QFETCH(QStringList, repeatOpens);
        QTemporaryDir config, out;
        QProcess sim;
        const QString pty = startSim(sim, {"--ecu", ecu});
        QVERIFY(!pty.isEmpty());
        // An unreadable trace yields {"no trace"}, so the comparison fails and shows why instead
        // of passing on an empty list.
        const auto opens = [&](const QString &trace) {
            QFile f(trace);
            if (!f.open(QIODevice::ReadOnly))
                return QStringList{QStringLiteral("no trace")};
            QStringList o;
            for (const QByteArray &line : f.readAll().split('\n'))
                if (const int at = line.indexOf("OPEN"); at >= 0)
                    o << QString::fromLatin1(line.mid(at)).trimmed();
            return o;
        };
        const Run first = runCli({"ident", "--port", pty, "--trace", out.filePath("1.trace")}, 120000, QString(),
                                 config.path());
        const Run repeat = runCli({"ident", "--port", pty, "--trace", out.filePath("2.trace")}, 120000, QString(),
                                  config.path());
        stopSim(sim);
        QVERIFY2(first.code == 0, qPrintable(first.err));
        QVERIFY2(repeat.code == 0, qPrintable(repeat.err));
        QCOMPARE(opens(out.filePath("1.trace")), firstOpens);
        QCOMPARE(opens(out.filePath("2.trace")), repeatOpens);
    }

    // --ident hands the emulator four comma-separated values. The JSON must return each one
    // unchanged under its own key, and virtual must be false since the port is a pseudo-terminal.
    void identJsonOnEmulator()
    {
        QProcess sim;
        const QString pty = startSim(sim, {"--ecu", "ml41", "--ident", "0 261 200 520,1 267 357 777,AB,90 123 456"});
        QVERIFY(!pty.isEmpty());
        const Run r = runCli({"ident", "--port", pty, "--json"});
        stopSim(sim);
        QVERIFY2(r.code == 0, qPrintable(r.err));
        const QJsonObject j = QJsonDocument::fromJson(r.out.toUtf8()).object();
        QCOMPARE(j.value("bosch_number").toString(), QStringLiteral("0 261 200 520"));
        QCOMPARE(j.value("eprom_number").toString(), QStringLiteral("1 267 357 777"));
        QCOMPARE(j.value("alpha_code").toString(), QStringLiteral("AB"));
        QCOMPARE(j.value("gm_number").toString(), QStringLiteral("90 123 456"));
        // The type that answered, and whether a car did.
        QCOMPARE(j.value("ecu").toString(), QStringLiteral("ML4.1"));
        QCOMPARE(j.value("virtual"), QJsonValue(false));
        // Only presence is checked for these two keys; their values depend on the program's list
        // of numbers.
        QVERIFY(j.contains("ecu_listed") && j.contains("engine"));
    }

    // An M1.5 whose Bosch number the list gives as an ML4.1: the answered
    // type decodes, and the difference is said, not hidden.
    void identTypeMismatchIsSaid_data()
    {
        QTest::addColumn<QString>("simEcu");
        QTest::addColumn<QStringList>("extra");
        QTest::addColumn<QString>("note");
        // The number given to the emulator is listed as an ML4.1 while the emulator answers as
        // M1.5. The note must be the last output line, naming both types and the rate.
        QTest::newRow("listed ML4.1, answers as M1.5")
            << "m15" << QStringList{} << "Note: listed as ML4.1, answered as M1.5 at 9600 baud";
        QTest::newRow("in Russian") << "m15" << QStringList{"--lang", "ru"}
                                    << QStringLiteral("Внимание: по списку ML4.1, ответил как M1.5 на 9600 бод");
        QTest::newRow("listed ML4.1, answers as ML4.1") << "ml41" << QStringList{} << "";
    }
    // Whatever the answered type, the listed name stays in the output; only when the types agree
    // does no "listed as" note appear.
    void identTypeMismatchIsSaid()
    {
        QFETCH(QString, simEcu);
        QFETCH(QStringList, extra);
        QFETCH(QString, note);
        QProcess sim;
        const QString pty = startSim(sim, {"--ecu", simEcu, "--ident", "0 261 200 104,1 267 357 777,AB,90 123 456"});
        QVERIFY(!pty.isEmpty());
        const Run r = runCli(QStringList{"ident", "--port", pty} + extra);
        stopSim(sim);
        QVERIFY2(r.code == 0, qPrintable(r.err));
        const QStringList lines = r.out.split('\n', Qt::SkipEmptyParts);
        QVERIFY(lines.join('\n').contains("ML4.1"));   // the list's ECU name stays as listed
        if (note.isEmpty())
            QVERIFY2(!r.out.contains("listed as"), qPrintable(r.out));
        else
            QCOMPARE(lines.last(), note);
    }

    // Empty simArgs starts no emulator, and cliArgs supplies the port. In the other rows the CLI
    // is asked for ML4.1 where an M1.5 answers. The system's reason follows a colon only when the
    // device could not be opened.
    void noConnection_data()
    {
        QTest::addColumn<QStringList>("simArgs");
        QTest::addColumn<QStringList>("cliArgs");
        QTest::addColumn<QString>("reason");
        QTest::newRow("no such device") << QStringList{} << QStringList{"--port", "/nonexistent/ttyUSB9"}
                                        << "No connection with ECU or unknown ECU: No such file or directory";
        QTest::newRow("ECU of the other type") << QStringList{"--ecu", "m15"} << QStringList{"--ecu", "ml41"}
                                               << "No connection with ECU or unknown ECU";
        QTest::newRow("in Russian") << QStringList{"--ecu", "m15"} << QStringList{"--ecu", "ml41", "--lang", "ru"}
                                    << "Нет связи с ЭБУ или неизвестный тип ЭБУ";
    }
    void noConnection()
    {
        QFETCH(QStringList, simArgs);
        QFETCH(QStringList, cliArgs);
        QFETCH(QString, reason);
        QProcess sim;
        QStringList args{"ident"};
        // --port is added only when an emulator runs; otherwise cliArgs holds the port itself.
        if (!simArgs.isEmpty()) {
            const QString pty = startSim(sim, simArgs);
            QVERIFY(!pty.isEmpty());
            args << "--port" << pty;
        }
        const Run r = runCli(args + cliArgs);
        stopSim(sim);
        QCOMPARE(r.code, 1);
        QVERIFY(r.out.isEmpty());
        QVERIFY2(r.err.contains("kalverin-cli: " + reason), qPrintable(r.err));
    }

    // Each expected entry is a substring of standard error. The first entry of some rows spans two
    // lines with their newlines, which fixes the order of the reason and the stage. --silent-after
    // makes the emulator fall silent mid-run, after the link is up.
    void reasonsByStage_data()
    {
        QTest::addColumn<QStringList>("simArgs");   // empty: a bare pseudo-terminal
        QTest::addColumn<QStringList>("cliArgs");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("nothing behind the port")
            << QStringList{} << QStringList{"ident", "--ecu", "ml41"}
            << QStringList{"kalverin-cli: No connection with ECU or unknown ECU\n"
                           "kalverin-cli: stage: no sync byte at 8861 baud\n",
                           "Check: ignition on"};
        QTest::newRow("nothing behind the port, Auto")
            << QStringList{} << QStringList{"ident"}
            << QStringList{"stage: no sync byte at", "Auto tried 9600 baud (M1.5): no answer; 8861 baud (ML4.1): no answer"};
        QTest::newRow("nothing behind the port, in Russian")
            << QStringList{} << QStringList{"ident", "--ecu", "m15", "--lang", "ru"}
            << QStringList{"kalverin-cli: Нет связи с ЭБУ или неизвестный тип ЭБУ\n"
                           "kalverin-cli: этап: нет байта синхронизации на 9600 бод\n",
                           "зажигание включено"};
        QTest::newRow("ECU of the other type")
            << QStringList{"--ecu", "m15"} << QStringList{"ident", "--ecu", "ml41"}
            << QStringList{"stage: no sync byte at 8861 baud", "the ECU type in the settings"};
        QTest::newRow("ECU of the other type, in Russian")
            << QStringList{"--ecu", "ml41"} << QStringList{"ident", "--ecu", "m15", "--lang", "ru"}
            << QStringList{"этап: нет байта синхронизации на 9600 бод", "тип блока в настройках"};
        QTest::newRow("silence mid-run")
            << QStringList{"--ecu", "ml41", "--silent-after", "30"} << QStringList{"live", "--params", "ES"}
            << QStringList{"kalverin-cli: Connection lost\nkalverin-cli: stage: no answer in time\n",
                           "Connection lost: after "};
        QTest::newRow("silence mid-run, in Russian")
            << QStringList{"--ecu", "m15", "--silent-after", "30"} << QStringList{"live", "--params", "ES", "--lang", "ru"}
            << QStringList{"этап: нет ответа вовремя", "Связь потеряна: после "};
    }
    // The bare pseudo-terminal is made on every row but used only when simArgs is empty. An empty
    // slave then fails the isEmpty check before any run.
    void reasonsByStage()
    {
        QFETCH(QStringList, simArgs);
        QFETCH(QStringList, cliArgs);
        QFETCH(QStringList, expected);
        QProcess sim;
        BarePty bare;
        QString port;
        if (simArgs.isEmpty()) {
            port = bare.slave;
        } else {
            port = startSim(sim, simArgs);
        }
        QVERIFY(!port.isEmpty());
        const Run r = runCli(cliArgs + QStringList{"--port", port});
        stopSim(sim);
        QCOMPARE(r.code, 1);
        for (const QString &e : expected)
            QVERIFY2(r.err.contains(e), qPrintable(r.err));
    }

    // ---- faults -------------------------------------------------------------------------
    void faults_data()
    {
        QTest::addColumn<QString>("port");
        QTest::addColumn<QStringList>("extra");
        QTest::addColumn<QStringList>("expected");
        // Columns in order: code, status byte in hex, blinking or steady, counter, description.
        // The virtual ML4.1 holds exactly these four faults.
        QTest::newRow("virtual ML4.1") << "virtual:ml41" << QStringList{}
                                       << QStringList{kMark, "  13  0xE0 blinking    3  Oxygen sensor: no signal or signal not switching",
                                                      "  22  0x60 blinking    1  Throttle switch / potentiometer: voltage low",
                                                      "  44  0xA0 steady      7  Mixture too lean",
                                                      "  73  0x40 steady      2  Air flow meter (load signal): voltage low"};
        QTest::newRow("virtual ML4.1, in Russian")
            << "virtual:ml41" << QStringList{"--lang", "ru"}
            << QStringList{kMarkRu, QStringLiteral("  13  0xE0 мигает      3  Лямбда-зонд: нет сигнала или сигнал не переключается"),
                           QStringLiteral("  22  0x60 мигает      1  Выключатель / потенциометр дроссельной заслонки: низкое напряжение"),
                           QStringLiteral("  44  0xA0 горит       7  Слишком бедная смесь"),
                           QStringLiteral("  73  0x40 горит       2  Расходомер воздуха (сигнал нагрузки): низкое напряжение")};
    }
    void faults()
    {
        QFETCH(QString, port);
        QFETCH(QStringList, extra);
        QFETCH(QStringList, expected);
        const Run r = runCli(QStringList{"faults", "--port", port} + extra);
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QCOMPARE(r.out.split('\n', Qt::SkipEmptyParts), expected);
    }

    // Counts, codes, statuses, blink flags and counters agree between English and Russian; only
    // the description text differs.
    void faultsRussianJson()
    {
        const Run en = runCli({"faults", "--port", "virtual:m15", "--json"});
        const Run ru = runCli({"faults", "--port", "virtual:m15", "--json", "--lang", "ru"});
        QVERIFY2(en.code == 0 && ru.code == 0, qPrintable(en.err + ru.err));
        const QJsonArray a = QJsonDocument::fromJson(en.out.toUtf8()).object().value("faults").toArray();
        const QJsonArray b = QJsonDocument::fromJson(ru.out.toUtf8()).object().value("faults").toArray();
        QCOMPARE(a.size(), 4);
        QCOMPARE(b.size(), 4);
        QCOMPARE(a[0].toObject().value("code").toInt(), 13);
        QCOMPARE(a[0].toObject().value("status").toString(), QStringLiteral("0xE0"));
        QCOMPARE(a[0].toObject().value("blinks").toBool(), true);
        QCOMPARE(a[0].toObject().value("counter").toInt(), 3);
        QCOMPARE(a[3].toObject().value("status").toString(), QStringLiteral("0x40"));
        QVERIFY(a[0].toObject().value("description").toString() != b[0].toObject().value("description").toString());
    }

    // In every language the JSON is the English JSON: the same keys and the
    // same values, but for the texts named (descriptions, findings), which
    // are the language's own.  The text form keeps its codes and columns.
    void jsonSameInEveryLanguage_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QStringList>("wordKeys");
        QTest::addColumn<QString>("lang");
        // Figures measured anew on each run: only their kind must agree.
        QTest::addColumn<QStringList>("measured");
        // Four rows per language. The adapter rows get the port and the sysfs folder when the case
        // runs. set_ms and clear_ms are timings measured anew each run, so only their type is
        // compared.
        for (const char *lang : {"ru", "de"}) {
            const QString l = QString::fromLatin1(lang);
            QTest::newRow(qPrintable("faults " + l)) << QStringList{"faults", "--port", "virtual:m15", "--json"}
                                                     << QStringList{"description"} << l << QStringList{};
            QTest::newRow(qPrintable("switches " + l)) << QStringList{"switches", "--port", "virtual:m15", "--json"}
                                                       << QStringList{} << l << QStringList{};
            QTest::newRow(qPrintable("ident " + l)) << QStringList{"ident", "--port", "virtual:ml41", "--json"}
                                                    << QStringList{} << l << QStringList{};
            QTest::newRow(qPrintable("adapter " + l)) << QStringList{"adapter", "--json"}
                                                      << QStringList{"found", "todo"} << l
                                                      << QStringList{"set_ms", "clear_ms"};
        }
    }
    void jsonSameInEveryLanguage()
    {
        QFETCH(QStringList, args);
        QFETCH(QStringList, wordKeys);
        QFETCH(QString, lang);
        QFETCH(QStringList, measured);
        QProcess sim;
        QTemporaryDir sysfs;
        // The adapter subcommand needs a device to open, so an emulator's pseudo-terminal and an
        // empty sysfs folder are added to the arguments.
        if (args.first() == QLatin1String("adapter")) {
            const QString pty = startSim(sim, {"--ecu", "ml41"});
            QVERIFY(!pty.isEmpty());
            args << "--port" << pty << "--sysfs" << sysfs.path();
        }
        const Run en = runCli(args, 60000);
        const Run other = runCli(args + QStringList{"--lang", lang}, 60000);
        if (sim.state() != QProcess::NotRunning)
            stopSim(sim);
        QCOMPARE(other.code, en.code);
        // The adapter prints an array and the others print an object; wrapping both in QJsonValue
        // lets one recursive walk compare them.
        const QJsonValue a = QJsonDocument::fromJson(en.out.toUtf8()).isArray()
                                 ? QJsonValue(QJsonDocument::fromJson(en.out.toUtf8()).array())
                                 : QJsonValue(QJsonDocument::fromJson(en.out.toUtf8()).object());
        const QJsonValue b = QJsonDocument::fromJson(other.out.toUtf8()).isArray()
                                 ? QJsonValue(QJsonDocument::fromJson(other.out.toUtf8()).array())
                                 : QJsonValue(QJsonDocument::fromJson(other.out.toUtf8()).object());
        int words = 0;
        // A lambda cannot name itself, so the recursion goes through a std::function declared
        // before the lambda is assigned to it.
        std::function<void(const QJsonValue &, const QJsonValue &, const QString &)> same;
        // key is the nearest object key, so array elements inherit their parent's key. Rules:
        // types equal; arrays of equal length; objects with the same key list. Measured leaves
        // need only be numbers. A non-empty English text under a word key must differ and is
        // counted. Every other leaf must be equal, e.g. "status": "0xE0" in both.
        same = [&](const QJsonValue &x, const QJsonValue &y, const QString &key) {
            QCOMPARE(y.type(), x.type());
            if (x.isArray()) {
                QCOMPARE(y.toArray().size(), x.toArray().size());
                for (qsizetype i = 0; i < x.toArray().size(); ++i)
                    same(x.toArray()[i], y.toArray()[i], key);
            } else if (x.isObject()) {
                QCOMPARE(y.toObject().keys(), x.toObject().keys());
                for (const QString &k : x.toObject().keys())
                    same(x.toObject()[k], y.toObject()[k], k);
            } else if (measured.contains(key)) {
                QVERIFY(x.isDouble());
            } else if (wordKeys.contains(key) && !x.toString().isEmpty()) {
                QVERIFY2(y.toString() != x.toString(), qPrintable(key + ": " + x.toString()));
                ++words;
            } else {
                QVERIFY2(y == x, qPrintable(key + ": " + x.toVariant().toString() + " / " + y.toVariant().toString()));
            }
        };
        // An unparsable output gives a null or empty value, which would make the walk compare
        // nothing; this stops that from passing.
        QVERIFY2(!a.isNull() && (a.isArray() ? !a.toArray().isEmpty() : !a.toObject().isEmpty()), qPrintable(en.out + en.err));
        same(a, b, QString());
        // At least one translated text was seen exactly when word keys were named, so a run left
        // in English fails the rows that expect words.
        QCOMPARE(words > 0, !wordKeys.isEmpty());
    }

    // --guide: what to check under each fault; weak facts say so; a
    // workshop's own entry in its copy of the file (current folder) shows.
    void faultsGuide_data()
    {
        QTest::addColumn<QStringList>("extra");
        QTest::addColumn<QByteArray>("workshopFile");   // ChkE.lst in the current folder, if any
        QTest::addColumn<QStringList>("expected");      // lines in this order
        QTest::addColumn<QStringList>("absent");
        const QString caution = QStringLiteral("        These facts come only from general lists or other systems: "
                                               "check against the workshop manual for your car.");
        // The emulator stores faults 13 and 25. Each expected line must appear after the one
        // before it, and the last is the caution for facts of low standing.
        QTest::newRow("weak facts worded as such")
            << QStringList{} << QByteArray()
            << QStringList{"  13  0x60 blinking    2  Oxygen sensor: no signal or signal not switching",
                           "        What to check, in order:", "        1. Sensor plug and signal lead for a break",
                           "  25  0xE0 blinking    1  Injector circuit fault (unconfirmed)", "        1. Injector plugs and leads",
                           caution}
            << QStringList{};
        QTest::newRow("in Russian")
            << QStringList{"--lang", "ru"} << QByteArray()
            << QStringList{QStringLiteral("        Что проверить, по порядку:"),
                           QStringLiteral("        1. Разъём и сигнальный провод зонда на обрыв"),
                           QStringLiteral("        Эти сведения взяты только из общих списков или других систем: "
                                          "сверьтесь с руководством по ремонту вашего автомобиля.")}
            << QStringList{caution};
        // With the shop's own file present, its entries replace the general advice for both codes.
        // So the caution line and the general first check must both be absent.
        QTest::newRow("workshop's own entry")
            << QStringList{}
            << QByteArray("* our own\n[25]\nInjector 3 lead chafes on the manifold\nLead at the manifold bracket\n"
                          "[13] H\nWarm engine\nOur first check\n")
            << QStringList{"        Stored when: Warm engine", "        1. Our first check",
                           "        Stored when: Injector 3 lead chafes on the manifold",
                           "        1. Lead at the manifold bracket"}
            << QStringList{caution, "        1. Sensor plug and signal lead for a break"};
    }
    void faultsGuide()
    {
        QFETCH(QStringList, extra);
        QFETCH(QByteArray, workshopFile);
        QFETCH(QStringList, expected);
        QFETCH(QStringList, absent);
        QTemporaryDir work;
        QVERIFY(work.isValid());
        if (!workshopFile.isEmpty()) {
            QFile f(work.filePath("ChkE.lst"));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(workshopFile);
        }
        QProcess sim;
        const QString pty = startSim(sim, {"--ecu", "ml41", "--faults", "13:0x60:2,25:0xE0:1"});
        QVERIFY(!pty.isEmpty());
        // The run's current folder is the temporary one, so the ChkE.lst written there is the copy
        // the program reads.
        const Run r = runCli(QStringList{"faults", "--port", pty, "--guide"} + extra, 120000, work.path());
        stopSim(sim);
        QVERIFY2(r.code == 0, qPrintable(r.err));
        const QStringList lines = r.out.split('\n', Qt::SkipEmptyParts);
        // at moves past each line found, so every expected line has to come later than the one
        // before it.
        qsizetype at = 0;
        for (const QString &e : expected) {
            const qsizetype i = lines.indexOf(e, at);
            QVERIFY2(i >= 0, qPrintable(e + "\n---\n" + r.out));
            at = i + 1;
        }
        for (const QString &a : absent)
            QVERIFY2(!lines.contains(a), qPrintable(a));
    }

    // Three faults in emulator order. The first has a low-confidence guide with checks. The second
    // is medium with a "when" text. Code 90 carries no guide key at all.
    void faultsGuideJson()
    {
        QProcess sim;
        const QString pty = startSim(sim, {"--ecu", "m15", "--faults", "25:0xE0:1,49:0x40:1,90:0x40:1"});
        QVERIFY(!pty.isEmpty());
        const Run r = runCli({"faults", "--port", pty, "--guide", "--json"});
        stopSim(sim);
        QVERIFY2(r.code == 0, qPrintable(r.err));
        const QJsonArray a = QJsonDocument::fromJson(r.out.toUtf8()).object().value("faults").toArray();
        QCOMPARE(a.size(), 3);
        const QJsonObject weak = a[0].toObject().value("guide").toObject();
        QCOMPARE(weak.value("confidence").toString(), QStringLiteral("low"));
        QVERIFY(!weak.value("checks").toArray().isEmpty());
        const QJsonObject charge = a[1].toObject().value("guide").toObject();
        QCOMPARE(charge.value("confidence").toString(), QStringLiteral("medium"));
        QCOMPARE(charge.value("when").toString(), QStringLiteral("Supply voltage above about 17 V"));
        QVERIFY(!a[2].toObject().contains("guide"));   // nothing known about 90
    }

    // ---- guided checks -------------------------------------------------------------------
    // Each check against the emulator driven into its good and its bad
    // outcome: the tag, the words and the figures of the JSON result.
    void check_data()
    {
        QTest::addColumn<int>("row");
        // Each row is named after its check and carries its index, and check() takes the row back
        // from checktable::rows().
        const auto rows = checktable::rows();
        for (int i = 0; i < rows.size(); ++i)
            QTest::newRow(rows[i].name) << i;
    }
    void check()
    {
        QFETCH(int, row);
        const checktable::Row c = checktable::rows().at(row);
        QTemporaryDir work;
        QVERIFY(work.isValid());
        // Rows that need the engine listed get a BN.lst in the run's folder holding checktable's
        // list.
        if (c.engineListed) {
            QFile f(work.filePath("BN.lst"));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(checktable::c20neList());
        }
        QProcess sim;
        const QString pty = startSim(sim, QStringList{"--ecu", c.ecu == EcuM15 ? "m15" : "ml41"} + c.simArgs);
        QVERIFY(!pty.isEmpty());
        // --seconds 1.5 bounds the measuring and --wait 60 the waiting for conditions; --json
        // makes the result readable here.
        const Run r = runCli({"check", c.check, "--port", pty, "--ecu", c.ecu == EcuM15 ? "m15" : "ml41", "--seconds",
                              "1.5", "--wait", "60", "--json"},
                             120000, work.path());
        stopSim(sim);
        // The outcome is the status: a script needs not parse the text.
        const int status = c.tag == QLatin1String("[DIFFERS]")        ? 5
            : c.tag == QLatin1String("[NOT MEASURED]")               ? 4
                                                                      : 0;
        QVERIFY2(r.code == status, qPrintable(QString::number(r.code) + ": " + r.err));
        const QJsonObject j = QJsonDocument::fromJson(r.out.toUtf8()).object();
        QCOMPARE(j.value("check").toString(), c.check);
        // The tag as the text gives it, without its brackets.
        QCOMPARE(QLatin1Char('[') + j.value("tag").toString() + QLatin1Char(']'), c.tag);
        QCOMPARE(j.value("virtual").toBool(), false);   // a pseudo-terminal, not the built-in ECU
        QCOMPARE(j.value("ecu").toString(), c.ecu == EcuM15 ? QStringLiteral("M1.5") : QStringLiteral("ML4.1"));
        // The three texts are joined, so each expected word may sit in any of them.
        const QString words = j.value("measured").toString() + "; " + j.value("reference").toString() + "; "
            + j.value("verdict").toString();
        for (const QString &t : c.texts)
            QVERIFY2(words.contains(t), qPrintable(t + " in: " + words));
        const QJsonObject figs = j.value("figures").toObject();
        // Each figure the row names must be present and inside its inclusive range lo to hi.
        for (const checktable::Range &f : c.figures) {
            QVERIFY2(figs.contains(f.key), qPrintable(f.key + " missing: " + r.out));
            const double v = figs.value(f.key).toDouble();
            QVERIFY2(v >= f.lo && v <= f.hi, qPrintable(QStringLiteral("%1 = %2: ").arg(f.key).arg(v) + words));
        }
        // Progress went to standard error.
        QVERIFY2(r.err.contains("100%"), qPrintable(r.err));
    }

    // The plain output: the steps, then the result in the language, the
    // tag the same in both; the built-in virtual ECU says it is one.
    void checkPlainText_data()
    {
        QTest::addColumn<QStringList>("extra");
        QTest::addColumn<QStringList>("lines");
        // Each entry must start some output line. The tag stays "[NOT MEASURED]" in Russian too,
        // since only the words are translated.
        QTest::newRow("English") << QStringList{}
                                 << QStringList{"Supply voltage", "Step 1 of 3: Ignition on, engine stopped.",
                                                "Supply voltage [NOT MEASURED]",
                                                "Measured: the conditions were not met within 2 s: the engine runs ("};
        QTest::newRow("Russian") << QStringList{"--lang", "ru"}
                                 << QStringList{QStringLiteral("Напряжение питания"),
                                                QStringLiteral("Шаг 1 из 3: Зажигание включено, двигатель не работает."),
                                                QStringLiteral("Напряжение питания [NOT MEASURED]")};
    }
    // With --wait 2 the stopped engine never comes, so the first step gives up and the run ends
    // with status 4.
    void checkPlainText()
    {
        QFETCH(QStringList, extra);
        QFETCH(QStringList, lines);
        // The built-in virtual ECU idles: the stopped engine never comes,
        // and the step gives up after --wait.
        const Run r = runCli(QStringList{"check", "supply", "--port", "virtual:ml41", "--seconds", "1", "--wait", "2"} + extra);
        QCOMPARE(r.code, 4);
        const QStringList out = r.out.split('\n', Qt::SkipEmptyParts);
        // Each expected line starts a line of the output.
        for (const QString &l : lines)
            QVERIFY2(std::any_of(out.begin(), out.end(), [&l](const QString &o) { return o.startsWith(l); }),
                     qPrintable(l + "\n---\n" + r.out));
        // The check stops at its first step, so no "2 of 3" line appears in either language.
        QVERIFY2(!r.out.contains("2 of 3") && !r.out.contains(QStringLiteral("2 из 3")), qPrintable(r.out));
        QVERIFY2(out.last().contains(extra.isEmpty() ? "virtual ECU" : QStringLiteral("виртуальн")), qPrintable(r.out));
    }

    // --split-faults serves the emulator's faults split across answers. Status 0x47 is outside the
    // status table, so it is shown as "?". After erase, both the text and the JSON report none,
    // and the emulator's own output says it erased.
    void faultsEraseOnEmulator()
    {
        QProcess sim;
        const QString pty = startSim(sim, {"--ecu", "m15", "--faults", "12:0xE0:3,44:0x47:2", "--split-faults"});
        QVERIFY(!pty.isEmpty());
        const Run before = runCli({"faults", "--port", pty});
        QVERIFY2(before.code == 0, qPrintable(before.err));
        const QStringList rows = before.out.split('\n', Qt::SkipEmptyParts);
        QCOMPARE(rows.size(), 2);
        QVERIFY(rows[0].startsWith("  12  0xE0 blinking    3  "));
        QVERIFY(rows[1].startsWith("  44  ? blinking"));   // a status outside the table
        const Run erase = runCli({"faults", "--port", pty, "--erase"});
        QVERIFY2(erase.code == 0, qPrintable(erase.err));
        QCOMPARE(erase.out, QStringLiteral("No faults stored\n"));   // nothing remains
        const Run after = runCli({"faults", "--port", pty, "--json"});
        stopSim(sim);
        QCOMPARE(after.code, 0);
        const QJsonObject afterJ = QJsonDocument::fromJson(after.out.toUtf8()).object();
        QVERIFY2(afterJ.value("faults").isArray(), qPrintable(after.out));
        QCOMPARE(afterJ.value("faults").toArray().size(), 0);
        QVERIFY(QString::fromUtf8(sim.readAllStandardOutput()).contains("erased"));
    }

    // ---- switch states -------------------------------------------------------------------
    void switches_data()
    {
        QTest::addColumn<QString>("port");
        QTest::addColumn<QStringList>("present");
        QTest::addColumn<QStringList>("absent");
        // Which switch keys a type delivers: ML4.1 has tank_vent and no ignition_coding, M1.5 the
        // reverse.
        QTest::newRow("ML4.1") << "virtual:ml41" << QStringList{"oxygen_sensor", "tank_vent", "transmission", "fuel_pump"}
                               << QStringList{"ignition_coding"};
        QTest::newRow("M1.5") << "virtual:m15" << QStringList{"oxygen_sensor", "ignition_coding", "fuel_pump"}
                              << QStringList{"tank_vent"};
    }
    // The text form must show the same values the JSON gave, under the English labels, for two of
    // the keys.
    void switches()
    {
        QFETCH(QString, port);
        QFETCH(QStringList, present);
        QFETCH(QStringList, absent);
        const Run json = runCli({"switches", "--port", port, "--json"});
        QVERIFY2(json.code == 0, qPrintable(json.err));
        const QJsonObject j = QJsonDocument::fromJson(json.out.toUtf8()).object().value("switches").toObject();
        for (const QString &k : present)
            QVERIFY2(!j.value(k).toString().isEmpty(), qPrintable(k + " in " + json.out));
        for (const QString &k : absent)
            QVERIFY2(!j.contains(k), qPrintable(k));
        const Run text = runCli({"switches", "--port", port});
        QCOMPARE(text.code, 0);
        QVERIFY2(text.out.contains("Oxygen sensor: " + j.value("oxygen_sensor").toString()), qPrintable(text.out));
        QVERIFY(text.out.contains("Fuel pump relay: " + j.value("fuel_pump").toString()));
    }

    // ---- live ------------------------------------------------------------------------------
    void liveCsv_data()
    {
        QTest::addColumn<QString>("port");
        QTest::addColumn<QString>("params");
        QTest::addColumn<QString>("header");
        QTest::addColumn<QString>("rowPattern");
        // An optional minus, digits, and optional decimals: used for the cells whose value can be
        // negative or whole.
        const QString num = QStringLiteral("-?\\d+(\\.\\d+)?");
        // The header follows the ECU type's column order, not the order of --params.
        // CT,ES,INJ,BAT,TPS,AFS,O2 becomes ES, INJP, AFS, BATT, CTS, O2S, TVS pos. On ML4.1 TPS is
        // a text column, one of IDLE, MID or FULL.
        QTest::newRow("ML4.1")
            << "virtual:ml41" << "CT,ES,INJ,BAT,TPS,AFS,O2"
            << "time_s,ES (rpm),INJP (ms),AFS (V),BATT (V),CTS (C),O2S (mV),TVS pos."
            << QStringLiteral("\\d+\\.\\d{3},\\d{3,4},\\d+\\.\\d{2},\\d\\.\\d{2},1\\d\\.\\d,%1,%1,(IDLE|MID|FULL)").arg(num);
        QTest::newRow("M1.5 both frames")
            << "virtual:m15" << "ES,IGN,INJ,AFS,TPSens,ADS,O2"
            << "time_s,ES (rpm),SPARK (deg),INJP (ms),AFS (V),O2S (mV),TPS (V),FTVV (%)"
            << QStringLiteral("\\d+\\.\\d{3},\\d{3,4},%1,\\d+\\.\\d{2},\\d\\.\\d{2},%1,\\d\\.\\d{2},%1").arg(num);
        // One parameter still gives the time column first, here with a battery value from 10.0 to
        // 19.9.
        QTest::newRow("M1.5 battery only") << "virtual:m15" << "BAT" << "time_s,BATT (V)"
                                           << QStringLiteral("\\d+\\.\\d{3},1\\d\\.\\d");
    }
    // The cases run under a German locale only where it exists (the test
    // command makes it): without it the locale falls back to C and the
    // separator checks below prove nothing.
    void germanLocaleInEffect()
    {
        // locale -k decimal_point reports under the same environment the runs get, so "," shows
        // that the German locale exists.
        QProcess p;
        setUp(p);
        p.start(QStringLiteral("locale"), {QStringLiteral("-k"), QStringLiteral("decimal_point")});
        QVERIFY(p.waitForFinished(10000));
        const QString out = QString::fromUtf8(p.readAllStandardOutput()).trimmed();
        // QSKIP ends only this case; the others still run, and this skip in the report shows that
        // their separator checks proved nothing.
        if (out != QLatin1String("decimal_point=\",\""))
            QSKIP("de_DE.UTF-8 is not installed here (scripts/deps.sh makes it)");
        // German numbers, English system messages: what the cases compare.
        QProcess sh;
        setUp(sh);
        // A failing cat under the same environment has to give the English system message that
        // other cases compare.
        sh.start(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("cat /nonexistent/kalverin")});
        QVERIFY(sh.waitForFinished(10000));
        const QString err = QString::fromLocal8Bit(sh.readAllStandardError());
        QVERIFY2(err.contains(QStringLiteral("No such file or directory")), qPrintable(err));
    }
    // Four sweeps give a header and four rows, so five lines. The first row's time is 0.000 and
    // later times never go back. The provenance lines come first, starting with source and port.
    void liveCsv()
    {
        QFETCH(QString, port);
        QFETCH(QString, params);
        QFETCH(QString, header);
        QFETCH(QString, rowPattern);
        QTemporaryDir dir;
        const QString file = dir.filePath("live.csv");
        const Run toFile = runCli({"live", "--port", port, "--params", params, "--sweeps", "4", "--csv", file});
        QVERIFY2(toFile.code == 0, qPrintable(toFile.err));
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QString whole = QString::fromUtf8(f.readAll());
        // Where the data came from comes first, in comment lines.
        QVERIFY2(whole.startsWith(QStringLiteral("# source: virtual\n# port: %1\n").arg(port)), qPrintable(whole.left(200)));
        QVERIFY(whole.contains(QStringLiteral("\n# bosch: ")));
        QVERIFY(whole.contains(QStringLiteral("\n# started: ")));
        const QStringList lines = csvLines(whole);
        QCOMPARE(lines.size(), 5);
        QCOMPARE(lines[0], header);
        const QRegularExpression re(QStringLiteral("^") + rowPattern + QStringLiteral("$"));
        double last = -1;
        for (int i = 1; i < lines.size(); ++i) {
            QVERIFY2(re.match(lines[i]).hasMatch(), qPrintable(lines[i]));
            const double t = lines[i].section(',', 0, 0).toDouble();
            QVERIFY(t >= last);
            last = t;
        }
        QCOMPARE(lines[1].section(',', 0, 0), QStringLiteral("0.000"));

        // The same to standard output.
        const Run toStdout = runCli({"live", "--port", port, "--params", params, "--sweeps", "2", "--csv", "-"});
        QVERIFY2(toStdout.code == 0, qPrintable(toStdout.err));
        const QStringList out = csvLines(toStdout.out);
        QCOMPARE(out.size(), 3);
        QCOMPARE(out[0], header);
        QVERIFY2(re.match(out[2]).hasMatch(), qPrintable(out[2]));
    }

    void liveCsvOpensAsRecording_data()
    {
        QTest::addColumn<QString>("port");
        QTest::addColumn<QString>("params");
        QTest::newRow("ML4.1") << "virtual:ml41" << "CT,ES,INJ,BAT,TPS,AFS,O2";
        QTest::newRow("M1.5 both frames") << "virtual:m15" << "ES,IGN,INJ,AFS,TPSens,ADS,O2";
    }
    // The file must load with no notes and write back byte for byte. The printed copy must also
    // give each caption as its header cell after time_s and each cell as its text.
    void liveCsvOpensAsRecording()
    {
        QFETCH(QString, port);
        QFETCH(QString, params);
        QTemporaryDir dir;
        // To a file: it opens without a single note and holds every sweep.
        const QString file = dir.filePath("live.csv");
        const Run toFile = runCli({"live", "--port", port, "--params", params, "--sweeps", "5", "--csv", file});
        QVERIFY2(toFile.code == 0, qPrintable(toFile.err));
        const RecordingLoad fromFile = loadRecordingCsv(file);
        QVERIFY2(fromFile.ok, qPrintable(fromFile.errorText(Lang::English)));
        QVERIFY2(fromFile.notes.isEmpty(), qPrintable(fromFile.notesText(Lang::English)));
        QCOMPARE(fromFile.recording.rowCount(), 5);
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(recordingCsvBytes(fromFile.recording), f.readAll());

        // To standard output: what was printed, opened, is written back
        // byte for byte, every cell filled.
        const Run printed = runCli({"live", "--port", port, "--params", params, "--sweeps", "4", "--csv", "-"});
        QVERIFY2(printed.code == 0, qPrintable(printed.err));
        const QString copy = dir.filePath("printed.csv");
        QFile c(copy);
        QVERIFY(c.open(QIODevice::WriteOnly));
        c.write(printed.out.toUtf8());
        c.close();
        const RecordingLoad load = loadRecordingCsv(copy);
        QVERIFY2(load.ok, qPrintable(load.errorText(Lang::English)));
        QVERIFY2(load.notes.isEmpty(), qPrintable(load.notesText(Lang::English)));
        const Recording &rec = load.recording;
        // Seven parameters give seven columns; time is kept apart from the columns.
        QCOMPARE(rec.columnCount(), 7);
        QCOMPARE(rec.rowCount(), 4);
        QCOMPARE(QString::fromUtf8(recordingCsvBytes(rec)), printed.out);
        const QStringList lines = csvLines(printed.out);
        const QStringList header = lines[0].split(',');
        for (int col = 0; col < rec.columnCount(); ++col)
            QCOMPARE(rec.caption(col), header[col + 1]);
        for (qsizetype r = 0; r < rec.rowCount(); ++r) {
            const QStringList fields = lines[r + 1].split(',');
            QCOMPARE(rec.timeSeconds(r), fields[0].toDouble());
            for (int col = 0; col < rec.columnCount(); ++col) {
                QVERIFY(rec.hasValue(r, col));
                QCOMPARE(rec.text(r, col), fields[col + 1]);
            }
        }
    }

    // Codes are matched case-insensitively against header captions ("batt", "Es", "spark"), and
    // the columns still follow the type's order.
    void liveParamsByCaption()
    {
        // The names a CSV header shows work as well, in any case.
        const Run r = runCli({"live", "--port", "virtual:m15", "--params", "batt,Es,spark", "--sweeps", "1", "--csv", "-"});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QVERIFY2(r.out.contains("time_s,ES (rpm),SPARK"), qPrintable(r.out));
        QVERIFY(r.out.contains(",BATT (V)"));
    }

    // A code the type does not deliver is dropped with a warning while others remain (status 0).
    // When the only code is dropped, nothing is left to record and the status is 2.
    void liveMl41DropsM15Codes()
    {
        const Run r = runCli({"live", "--port", "virtual:ml41", "--params", "ES,TPSens", "--sweeps", "2"});
        QCOMPARE(r.code, 0);
        QVERIFY2(r.err.contains("does not deliver TPSens"), qPrintable(r.err));
        QCOMPARE(csvLines(r.out).first(), QStringLiteral("time_s,ES (rpm)"));
        const Run none = runCli({"live", "--port", "virtual:ml41", "--params", "ADS", "--sweeps", "2"});
        QCOMPARE(none.code, 2);
    }

    // --seconds 1.5 gives more than one row, and the wall-clock limit of 45 s catches a run that
    // ignores its bound.
    void liveSeconds()
    {
        QElapsedTimer t;
        t.start();
        const Run r = runCli({"live", "--port", "virtual:m15", "--params", "ES", "--seconds", "1.5"}, 60000);
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QVERIFY(csvLines(r.out).size() > 2);
        QVERIFY(t.elapsed() < 45000);
    }

    // An output file that cannot be made gives status 3, with the path and the system's reason.
    void liveFileNotWritable()
    {
        const Run r = runCli({"live", "--port", "virtual:ml41", "--params", "ES", "--csv", "/nonexistent/dir/x.csv"});
        QCOMPARE(r.code, 3);
        QVERIFY2(r.err.contains("/nonexistent/dir/x.csv") && r.err.contains("No such file or directory"), qPrintable(r.err));
    }

    // A run that never connects leaves an earlier file byte for byte, even with --force, and
    // removes a file it made itself.
    void liveWithoutConnectionKeepsAnEarlierFile()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath("earlier.csv");
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("time_s,ES (rpm)\n0.000,900\n");
        f.close();
        // Even when told to replace it, a run that never connects leaves it.
        const Run r = runCli({"live", "--port", "/nonexistent/tty", "--params", "ES", "--csv", file, "--force"});
        QCOMPARE(r.code, 1);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("time_s,ES (rpm)\n0.000,900\n"));
        // A file the run made for nothing does not stay behind.
        const Run fresh = runCli({"live", "--port", "/nonexistent/tty", "--params", "ES", "--csv", dir.filePath("new.csv")});
        QCOMPARE(fresh.code, 1);
        QVERIFY(!QFileInfo::exists(dir.filePath("new.csv")));
    }

    // The CLI asks for ML4.1 where an M1.5 answers, so it is still trying to wake the ECU when
    // SIGTERM arrives 800 ms in. A normal exit with status 143 shows the signal was caught and the
    // run ended on its own terms, within 10 s.
    void interruptWhileConnecting()
    {
        // An ECU of the other type: the tester keeps trying to wake it.
        QProcess sim;
        const QString pty = startSim(sim, {"--ecu", "m15"});
        QVERIFY(!pty.isEmpty());
        QProcess p;
        setUp(p);
        p.start(cliProgram(), {"ident", "--port", pty, "--ecu", "ml41"});
        QVERIFY(p.waitForStarted());
        QTest::qWait(800);
        QElapsedTimer t;
        t.start();
        ::kill(pid_t(p.processId()), SIGTERM);
        QVERIFY(p.waitForFinished(20000));
        stopSim(sim);
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        QCOMPARE(p.exitCode(), 143);   // 128 + SIGTERM, after a clean end
        QVERIFY(t.elapsed() < 10000);
        QVERIFY(QString::fromUtf8(p.readAllStandardError()).contains("Interrupted"));
    }

    // With no bound the run ends only by the loss. Status 1, a file ending in "\n", and rows of
    // exactly three cells show that no row was cut in half.
    void liveLinkFaultKeepsRows()
    {
        QProcess sim;
        // Keep-alive blocks count too and come fast while a loaded machine
        // is slow to start the sweeps: room for a few rows whatever the load.
        const QString pty = startSim(sim, {"--ecu", "ml41", "--silent-after", "80"});
        QVERIFY(!pty.isEmpty());
        QTemporaryDir dir;
        const QString file = dir.filePath("lost.csv");
        const Run r = runCli({"live", "--port", pty, "--params", "ES,BAT", "--csv", file});
        stopSim(sim);
        QCOMPARE(r.code, 1);
        QVERIFY2(r.err.contains("Connection lost"), qPrintable(r.err));
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray all = f.readAll();
        QVERIFY(all.endsWith('\n'));
        const QStringList lines = csvLines(QString::fromUtf8(all));
        QVERIFY2(lines.size() >= 3, all.constData());
        QCOMPARE(lines[0], QStringLiteral("time_s,ES (rpm),BATT (V)"));
        for (int i = 1; i < lines.size(); ++i)
            QCOMPARE(lines[i].count(','), 2);
    }

    // The signal is sent only once the file has grown past 60 bytes. An unbounded recording ended
    // by SIGINT exits with 0, and every row has two commas.
    void liveInterruptedEndsCleanly()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath("int.csv");
        QProcess p;
        setUp(p);
        p.start(cliProgram(), {"live", "--port", "virtual:ml41", "--params", "ES,CT", "--csv", file});
        QVERIFY(p.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(file).size() > 60, 60000);
        ::kill(pid_t(p.processId()), SIGINT);
        QVERIFY(p.waitForFinished(20000));
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        QCOMPARE(p.exitCode(), 0);
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray all = f.readAll();
        QVERIFY(all.endsWith('\n'));
        for (const QString &l : csvLines(QString::fromUtf8(all)).mid(1))
            QCOMPARE(l.count(','), 2);
    }

    // script -qec runs the command on a pseudo-terminal: -q for quiet, -e to return the child's
    // status, -c for the command, with the typescript thrown away into /dev/null. The terminal
    // adds '\r', which is removed before comparing.
    void terminalGetsTableAndProgressBar()
    {
        // script(1) gives the program a terminal for both output streams.
        if (QStandardPaths::findExecutable(QStringLiteral("script")).isEmpty())
            QSKIP("script(1) is not installed");
        QTemporaryDir dir;
        auto underTerminal = [](const QString &cmd) {
            QProcess p;
            p.setStandardInputFile(QProcess::nullDevice());
            p.start(QStringLiteral("script"), {"-qec", cmd, "/dev/null"});
            p.waitForFinished(120000);
            return QString::fromUtf8(p.readAllStandardOutput()).remove('\r');
        };
        const QString table = underTerminal(cliProgram() + " live --port virtual:m15 --params ES,BAT --sweeps 2");
        const QStringList lines = table.split('\n', Qt::SkipEmptyParts);
        // The virtual ECU's mark, the header, two sweeps.
        QCOMPARE(lines.size(), 4);
        QCOMPARE(lines[0], kMark);
        // On a terminal the columns are padded and right-aligned, with no commas; the rows must
        // match the same layout.
        QCOMPARE(lines[1], QStringLiteral("   time_s  ES (rpm)  BATT (V)"));
        QVERIFY2(QRegularExpression("^ +0\\.000 +\\d+ +1\\d\\.\\d$").match(lines[2]).hasMatch(), qPrintable(lines[2]));
        QVERIFY(!lines.mid(1).join('\n').contains(','));   // a table, not CSV

        const QString eprom = underTerminal(cliProgram() + " eprom --port virtual:m15 --out " + dir.filePath("t.bin"));
        // The progress bar's last state shows 100% and the byte count of a 32 KB image, and the
        // file holds exactly 32768 bytes.
        QVERIFY2(eprom.contains("] 100%  32768/32768"), qPrintable(eprom.right(300)));
        QVERIFY(QFileInfo(dir.filePath("t.bin")).size() == 32768);
    }

    // ---- EPROM ------------------------------------------------------------------------------
    void epromOnEmulator()
    {
        QTemporaryDir dir;
        QByteArray image(32768, '\0');
        // The low byte of i*7 repeats every 256 bytes; adding i>>8 shifts each 256-byte page, so a
        // misplaced or repeated page changes the image. Example: i=257 gives 1799+1=1800, low byte
        // 0x08.
        for (int i = 0; i < image.size(); ++i)
            image[i] = char((i * 7 + (i >> 8)) & 0xFF);
        QFile src(dir.filePath("src.img"));
        QVERIFY(src.open(QIODevice::WriteOnly));
        src.write(image);
        src.close();
        QProcess sim;
        const QString pty = startSim(sim, {"--ecu", "m15", "--eprom", src.fileName()});
        QVERIFY(!pty.isEmpty());
        // The image is named relatively, so it lands in the run's folder beside its dump.txt
        // description. The 300 s timeout covers a download at the emulator's pace.
        const Run r = runCli({"eprom", "--port", pty, "--out", "dump.bin"}, 300000, dir.path());
        stopSim(sim);
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QVERIFY2(r.out.contains("dump.bin"), qPrintable(r.out));
        QFile out(dir.filePath("dump.bin"));
        QVERIFY(out.open(QIODevice::ReadOnly));
        QCOMPARE(out.readAll(), image);
        QFile info(dir.filePath("dump.txt"));
        QVERIFY(info.open(QIODevice::ReadOnly));
        // The description's lines end in "\r\n", so each piece split at '\n' keeps its '\r', which
        // is why the compared lines end in "\r".
        const QList<QByteArray> lines = info.readAll().split('\n');
        QVERIFY(lines.size() >= 6);
        QVERIFY(lines[3].startsWith("Bosch#: \t\t0 261 200 001"));
        // Then where the image came from, as a recording's header says it.
        QVERIFY2(lines.contains("Port: \t\t" + pty.toUtf8() + "\r"), lines.join('|').constData());
        QVERIFY(lines.contains("Link: \t\tM1.5, 9600 baud\r"));
        QVERIFY(!lines.join('\n').contains("VIRTUAL"));
        // Not a terminal: no progress bar, and an existing image is kept.
        QVERIFY(!r.err.contains('\r'));
        // The second run targets the same name and, with no terminal to ask on, is refused with
        // status 3. The re-read from offset 0 shows the image unchanged.
        const Run again = runCli({"eprom", "--port", "virtual:m15", "--out", "dump.bin"}, 60000, dir.path());
        QCOMPARE(again.code, 3);
        QVERIFY2(again.err.contains("dump.bin: File exists"), qPrintable(again.err));
        QVERIFY(out.seek(0));
        QCOMPARE(out.readAll(), image);
    }

    // Every file of a run is checked before the ECU is woken: a refusal
    // comes before any byte on the line (the emulator sees no block), and
    // leaves no file behind.
    void outputsPlannedBeforeWakeUp_data()
    {
        QTest::addColumn<QStringList>("args");
        // Entries are made before the run: a trailing '/' makes a folder, any other name a file
        // holding "kept as it was".
        QTest::addColumn<QString>("existing");     // "name" a file, "name/" a folder, made first
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("errPart");
        QTest::addColumn<QStringList>("after");    // the folder's entries afterwards
        // 5000 letters plus ".bin" is far longer than a single file name may be on common Linux
        // file systems, so the system refuses it.
        const QString longName = QString(5000, QLatin1Char('a')) + QStringLiteral(".bin");
        // col2.bin gives the description col2.txt, and the trace is given that same name. The next
        // rows catch the clash again through case and through sub/.., which needs sub to exist.
        QTest::newRow("trace = description")
            << QStringList{"eprom", "--out", "col2.bin", "--trace", "col2.txt"} << "" << 3
            << "col2.txt: the same file as the ECU description (col2.txt)" << QStringList{};
        QTest::newRow("trace = description, other case")
            << QStringList{"eprom", "--out", "col2.bin", "--trace", "COL2.TXT"} << "" << 3 << "the same file as the ECU description"
            << QStringList{};
        QTest::newRow("trace = image by another path")
            << QStringList{"eprom", "--out", "a.bin", "--trace", "sub/../a.bin"} << "sub/" << 3 << "the same file as the EPROM image"
            << QStringList{"sub"};
        QTest::newRow("CSV = trace")
            << QStringList{"live", "--params", "ES", "--csv", "a.csv", "--trace", "./a.csv"} << "" << 3
            << "the same file as the recording" << QStringList{};
        QTest::newRow("folder as description")
            << QStringList{"eprom", "--out", "dd.bin"} << "dd.txt/" << 3 << "dd.txt: Is a directory" << QStringList{"dd.txt"};
        QTest::newRow("5000-character name")
            << QStringList{"eprom", "--out", longName} << "" << 3 << "File name too long" << QStringList{};
        QTest::newRow("trace in a missing folder")
            << QStringList{"faults", "--trace", "none/f.trace"} << "" << 3 << "none/f.trace: No such file or directory"
            << QStringList{};
        QTest::newRow("existing description, no terminal")
            << QStringList{"eprom", "--out", "dump.bin"} << "dump.txt" << 3 << "dump.txt: File exists" << QStringList{"dump.txt"};
        QTest::newRow("existing CSV, no terminal")
            << QStringList{"live", "--params", "ES", "--sweeps", "2", "--csv", "old.csv"} << "old.csv" << 3
            << "old.csv: File exists" << QStringList{"old.csv"};
        QTest::newRow("existing trace, no terminal")
            << QStringList{"ident", "--trace", "t.trace"} << "t.trace" << 3 << "t.trace: File exists" << QStringList{"t.trace"};
        QTest::newRow("existing description, --force")
            << QStringList{"eprom", "--out", "dump.bin", "--force"} << "dump.txt" << 0 << "" << QStringList{"dump.bin", "dump.txt"};
        QTest::newRow("existing CSV, --force")
            << QStringList{"live", "--params", "ES", "--sweeps", "2", "--csv", "old.csv", "--force"} << "old.csv" << 0 << ""
            << QStringList{"old.csv"};
    }
    void outputsPlannedBeforeWakeUp()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, existing);
        QFETCH(int, code);
        QFETCH(QString, errPart);
        QFETCH(QStringList, after);
        QTemporaryDir dir;
        const QByteArray old("kept as it was\n");
        if (existing.endsWith('/')) {
            QVERIFY(QDir(dir.path()).mkdir(existing.chopped(1)));
        } else if (!existing.isEmpty()) {
            QFile f(dir.filePath(existing));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(old);
        }
        // Refused runs are watched on the wire; the emulator's block log of
        // a whole download would fill its pipe while the run is waited for.
        QProcess sim;
        // Only refused runs start the emulator with its block log; a run that goes on to download
        // the whole image would fill that unread pipe.
        const QString pty = startSim(sim, code == 3 ? QStringList{"--ecu", "m15", "--trace"} : QStringList{"--ecu", "m15"});
        QVERIFY(!pty.isEmpty());
        const Run r = runCli(args + QStringList{"--port", pty}, 300000, dir.path());
        stopSim(sim);
        QVERIFY(r.finished);
        QVERIFY2(r.code == code, qPrintable(r.err));
        QVERIFY2(r.err.contains(errPart), qPrintable(r.err));
        const QString wire = QString::fromUtf8(sim.readAllStandardError());
        if (code == 3) {
            // No "ECU ->" line means the emulator never sent a block, so the ECU was never woken.
            QVERIFY2(!wire.contains("ECU ->"), "the ECU was woken before the outputs were refused");
            // An existing file, not a folder, must still hold its old text after the refusal.
            if (existing.contains('.') && !existing.endsWith('/')) {
                QFile f(dir.filePath(existing));
                QVERIFY(f.open(QIODevice::ReadOnly));
                QCOMPARE(f.readAll(), old);
            }
        } else {
            // The --force rows end with status 0, and the old text must have been replaced.
            QFile f(dir.filePath(existing));
            QVERIFY(f.open(QIODevice::ReadOnly));
            QVERIFY(f.readAll() != old);   // replaced, as --force asked
        }
        // Hidden entries count too, so a temporary file left behind by the run fails the
        // comparison.
        QStringList entries = QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        entries.sort();
        after.sort();
        QCOMPARE(entries, after);
    }

    // Both the image and its description already exist, yet one prompt names both. "n" leaves the
    // 3-byte file and gives status 3; "y" writes the 32768-byte image with status 0.
    void existingFilesAskedOnceOnATerminal()
    {
        // script(1) gives the program a terminal; the answer is typed into it.
        if (QStandardPaths::findExecutable(QStringLiteral("script")).isEmpty())
            QSKIP("script(1) is not installed");
        QTemporaryDir dir;
        for (const char *name : {"q.bin", "q.txt"}) {
            QFile f(dir.filePath(QLatin1String(name)));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("old");
        }
        // The answer is written only once "[y/N]" has appeared, and what the terminal echoes back
        // is gathered into the text returned.
        auto ask = [&dir](const QByteArray &answer) {
            QProcess p;
            p.setWorkingDirectory(dir.path());
            p.start(QStringLiteral("script"),
                    {"-qec", cliProgram() + " eprom --port virtual:m15 --out q.bin", "/dev/null"});
            p.waitForStarted();
            QByteArray seen;
            waitForOutput(p, seen, "[y/N]", false, 30000);
            p.write(answer);
            p.waitForFinished(120000);
            seen += p.readAllStandardOutput();
            return std::make_pair(p.exitCode(), QString::fromUtf8(seen));
        };
        const auto [no, noText] = ask("n\n");
        QVERIFY2(noText.count("[y/N]") == 1 && noText.contains("q.bin") && noText.contains("q.txt"), qPrintable(noText));
        QVERIFY2(no == 3, qPrintable(noText));
        QCOMPARE(QFileInfo(dir.filePath("q.bin")).size(), 3);
        const auto [yes, yesText] = ask("y\n");
        QVERIFY2(yes == 0, qPrintable(yesText));
        QCOMPARE(yesText.count("[y/N]"), 1);
        QCOMPARE(QFileInfo(dir.filePath("q.bin")).size(), 32768);
    }

    // The emulator falls silent during the download: status 1, the loss named, and no file, not
    // even a partial one, left in the folder.
    void epromLinkLostLeavesNoImage()
    {
        QProcess sim;
        const QString pty = startSim(sim, {"--ecu", "ml41", "--silent-after", "300"});
        QVERIFY(!pty.isEmpty());
        QTemporaryDir dir;
        const Run r = runCli({"eprom", "--port", pty, "--out", "lost.bin"}, 120000, dir.path());
        stopSim(sim);
        QCOMPARE(r.code, 1);
        QVERIFY2(r.err.contains("Connection lost"), qPrintable(r.err));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
    }

    // The refusal must come before the download starts, so no "EPROM downloading" line may appear.
    void epromFolderNotWritable()
    {
        QElapsedTimer t;
        t.start();
        const Run r = runCli({"eprom", "--port", "virtual:ml41", "--out", "/nonexistent/dir/e.bin"});
        QCOMPARE(r.code, 3);
        QVERIFY2(r.err.contains("/nonexistent/dir/e.bin") && r.err.contains("No such file"), qPrintable(r.err));
        QVERIFY(!r.err.contains("EPROM downloading"));   // found out before the download
    }

    // SIGTERM arrives about 1.5 s after the first "EPROM" text on standard error, while the
    // download runs. Status 143 and an empty folder show the partial image was removed.
    void epromInterruptedLeavesNoImage()
    {
        QTemporaryDir dir;
        QProcess p;
        setUp(p, dir.path());
        p.start(cliProgram(), {"eprom", "--port", "virtual:ml41", "--out", "part.bin"});
        QVERIFY(p.waitForStarted());
        QByteArray err;
        QVERIFY(waitForOutput(p, err, "EPROM", true, 60000));
        QTest::qWait(1500);
        QVERIFY(p.state() == QProcess::Running);
        ::kill(pid_t(p.processId()), SIGTERM);
        QVERIFY(p.waitForFinished(20000));
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        QCOMPARE(p.exitCode(), 143);   // 128 + SIGTERM
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
    }

    // ---- link trace ------------------------------------------------------------------------
    void traceOfFaultsRun()
    {
        QProcess sim;
        const QString pty = startSim(sim, {"--ecu", "ml41"});
        QVERIFY(!pty.isEmpty());
        QTemporaryDir dir;
        const QString file = dir.filePath("faults.trace");
        const Run r = runCli({"faults", "--port", pty, "--trace", file});
        stopSim(sim);
        QVERIFY2(r.code == 0, qPrintable(r.err));
        // A pseudo-terminal gives no virtual mark, so the four fault lines are the whole output.
        QCOMPARE(r.out.split('\n', Qt::SkipEmptyParts).size(), 4);
        TraceHeader h;
        std::vector<TraceEvent> events;
        QString error;
        QVERIFY2(readTraceFile(file, &h, &events, &error), qPrintable(error));
        QCOMPARE(h.ecu, QStringLiteral("ML4.1"));
        QCOMPARE(h.baud, 8861);
        QCOMPARE(h.dropped, quint64(0));
        // Where the bytes came from, in the fields a recording's header has.
        const auto field = [&h](const char *key) {
            for (const auto &kv : h.fields)
                if (kv.first == QLatin1String(key))
                    return kv.second;
            return QString();
        };
        QCOMPARE(field("source"), QStringLiteral("port"));
        QCOMPARE(field("port"), pty);
        QCOMPARE(field("ecu_type"), QStringLiteral("ML4.1"));
        QCOMPARE(field("baud"), QStringLiteral("8861"));
        QVERIFY(!field("bosch").isEmpty());
        QVERIFY(field("program").startsWith(QLatin1String("Kalverin ")));
        // The wake-up, the sync byte, then the dialogue's blocks both ways.
        QVERIFY(countKind(events, TraceKind::BreakOn) >= 1);
        QVERIFY(countKind(events, TraceKind::EcuBlock) >= 4);
        const QList<QByteArray> blocks = traceTesterBlocks(events);
        QVERIFY(blocks.size() >= 3);
        bool faultRead = false;
        // Every block but the last is whole (the run may close the port in
        // the middle of one): length, counter, title ... end byte 03.
        for (const QByteArray &b : blocks.first(blocks.size() - 1)) {
            QVERIFY2(b.size() >= 4, b.toHex(' ').constData());
            QCOMPARE(int(quint8(b.at(0))), b.size() - 1);
            QCOMPARE(b.back(), char(0x03));
            faultRead = faultRead || quint8(b.at(2)) == 0x07;
        }
        QVERIFY(faultRead);
        // The run ended by closing the port itself.
        QCOMPARE(events.back().kind, TraceKind::Lost);
        QCOMPARE(events.back().value, quint16(LossKind::Stopped));
        // Event times never go back, which a reader of the trace can rely on.
        for (std::size_t i = 1; i < events.size(); ++i)
            QVERIFY(events[i].us >= events[i - 1].us);
    }

    // Three runs: a silent ECU, an unbounded recording signalled four ways, and a bare port that
    // never answers.
    void traceKeptWhenLostOrInterrupted()
    {
        QTemporaryDir dir;
        // Lost: the ECU falls silent; the trace ends with the reason.
        {
            QProcess sim;
            const QString pty = startSim(sim, {"--ecu", "m15", "--silent-after", "30"});
            QVERIFY(!pty.isEmpty());
            const QString file = dir.filePath("lost.trace");
            const Run r = runCli({"live", "--port", pty, "--params", "ES", "--trace", file});
            stopSim(sim);
            QCOMPARE(r.code, 1);
            TraceHeader h;
            std::vector<TraceEvent> events;
            QString error;
            QVERIFY2(readTraceFile(file, &h, &events, &error), qPrintable(error));
            QCOMPARE(h.ecu, QStringLiteral("M1.5"));
            // At least one Timeout, then a Lost event whose kind is NoAnswer.
            QVERIFY(countKind(events, TraceKind::Timeout) >= 1);
            const auto lost = std::find_if(events.begin(), events.end(),
                                           [](const TraceEvent &e) { return e.kind == TraceKind::Lost; });
            QVERIFY(lost != events.end());
            QCOMPARE(lost->value, quint16(LossKind::NoAnswer));
        }
        // Interrupted: the file is complete and the run ends cleanly.
        for (const int signo : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
            QProcess sim;
            const QString pty = startSim(sim, {"--ecu", "ml41"});
            QVERIFY(!pty.isEmpty());
            const QString file = dir.filePath(QStringLiteral("int%1.trace").arg(signo));
            QProcess p;
            setUp(p);
            p.start(cliProgram(), {"live", "--port", pty, "--params", "ES", "--csv", "-", "--trace", file});
            QVERIFY(p.waitForStarted());
            QByteArray out;
            // The first row's time begins "0." on a fresh line, so the signal lands only after a
            // sweep was written.
            QVERIFY(waitForOutput(p, out, "\n0.", false, 60000));
            ::kill(pid_t(p.processId()), signo);
            QVERIFY(p.waitForFinished(20000));
            stopSim(sim);
            QCOMPARE(p.exitStatus(), QProcess::NormalExit);
            QCOMPARE(p.exitCode(), 0);
            TraceHeader h;
            std::vector<TraceEvent> events;
            QString error;
            QVERIFY2(readTraceFile(file, &h, &events, &error), qPrintable(error));
            QVERIFY(countKind(events, TraceKind::EcuBlock) >= 3);
            QCOMPARE(events.back().kind, TraceKind::Lost);
            QCOMPARE(events.back().value, quint16(LossKind::Stopped));
            // Nothing but the trace is left in the folder.
            QVERIFY(QDir(dir.path()).entryList({".*"}, QDir::Files | QDir::Hidden).isEmpty());
        }
        // A trace without a connection still shows the attempts.
        {
            BarePty bare;
            QVERIFY(!bare.slave.isEmpty());
            const QString file = dir.filePath("none.trace");
            const Run r = runCli({"ident", "--port", bare.slave, "--ecu", "m15", "--trace", file});
            QCOMPARE(r.code, 1);
            TraceHeader h;
            std::vector<TraceEvent> events;
            QString error;
            QVERIFY2(readTraceFile(file, &h, &events, &error), qPrintable(error));
            // With no ECU answering, the header's ECU is "none", and a Failed event records the
            // NoSync stage.
            QCOMPARE(h.ecu, QStringLiteral("none"));
            const auto failed = std::find_if(events.begin(), events.end(),
                                             [](const TraceEvent &e) { return e.kind == TraceKind::Failed; });
            QVERIFY(failed != events.end());
            QCOMPARE(failed->value, quint16(ConnectStage::NoSync));
        }
    }

    // Status 3 with the path and the system's reason, and nothing on standard output: the trace is
    // refused before anything is printed.
    void traceNotWritable()
    {
        const Run r = runCli({"ident", "--port", "virtual:ml41", "--trace", "/nonexistent/dir/run.trace"});
        QCOMPARE(r.code, 3);
        QVERIFY2(r.err.contains("/nonexistent/dir/run.trace") && r.err.contains("No such file or directory"),
                 qPrintable(r.err));
        QVERIFY(r.out.isEmpty());
    }

    // ---- adapter check ----------------------------------------------------------------------
    void adapter_data()
    {
        QTest::addColumn<QString>("driver");   // empty: no sysfs entry
        QTest::addColumn<int>("latency");
        QTest::addColumn<QString>("lang");
        QTest::addColumn<int>("status");
        QTest::addColumn<QStringList>("mustSay");
        // The pseudo-terminal row has no sysfs entry, so only notes and OKs appear and the status
        // is 0. A warning row ends with status 1.
        QTest::newRow("pseudo-terminal") << "" << -1 << "en" << 0
                                         << QStringList{"[NOTE]", "pseudo-terminal", "[OK] 8861 baud is accepted; the driver set 8861",
                                                        "9600 baud", "echo"};
        QTest::newRow("FTDI at 1 ms") << "ftdi_sio" << 1 << "en" << 0 << QStringList{"FTDI", "[OK]"};
        QTest::newRow("FTDI at 16 ms") << "ftdi_sio" << 16 << "en" << 1
                                       << QStringList{"[WARNING]", "16 ms", "latency_timer", "/etc/udev/rules.d/"};
        QTest::newRow("FTDI at 16 ms, in Russian") << "ftdi_sio" << 16 << "ru" << 1
                                                   << QStringList{QStringLiteral("[WARNING] Таймер задержки"), "latency_timer"};
        QTest::newRow("FTDI at 16 ms, in German") << "ftdi_sio" << 16 << "de" << 1
                                                  << QStringList{QStringLiteral("[WARNING] Der FTDI-Latency-Timer"), "latency_timer"};
        QTest::newRow("CH340") << "ch341-uart" << -1 << "en" << 1 << QStringList{"[WARNING]", "CH34"};
    }
    // The fake sysfs entry takes the pseudo-terminal's file name, so the program finds it the way
    // it would find a real device.
    void adapter()
    {
        QFETCH(QString, driver);
        QFETCH(int, latency);
        QFETCH(QString, lang);
        QFETCH(int, status);
        QFETCH(QStringList, mustSay);
        QProcess sim;
        const QString pty = startSim(sim, {"--ecu", "ml41"});
        QVERIFY(!pty.isEmpty());
        QTemporaryDir sysfs;
        if (!driver.isEmpty()) {
            const bool ftdi = driver == QLatin1String("ftdi_sio");
            fakeSysfsTty(sysfs.path(), QFileInfo(pty).fileName(), driver, ftdi ? "0403" : "1a86",
                         ftdi ? "6001" : "7523", latency);
        }
        const Run r = runCli({"adapter", "--port", pty, "--sysfs", sysfs.path(), "--lang", lang}, 60000);
        stopSim(sim);
        QCOMPARE(r.code, status);
        for (const QString &m : mustSay)
            QVERIFY2(r.out.contains(m), qPrintable(r.out));
        // The port part ran against the emulator (opened, both rates taken,
        // the echo there, the break quick); an FTDI chip is fine itself, its
        // timer only at 2 ms or less.  The tags are the same in every
        // language: scripts look for them.
        const bool ftdi = driver == QLatin1String("ftdi_sio");
        // Five OKs come from the port checks. The recognised chip adds one, and a timer of 2 ms or
        // less one more. Example: 1 ms gives 7, 16 ms gives 6, and the bare pseudo-terminal or the
        // other driver 5.
        QCOMPARE(r.out.count(QStringLiteral("[OK]")), 5 + (ftdi ? 1 : 0) + (ftdi && latency <= 2 ? 1 : 0));
    }

    // The JSON forms scripts read: keys and verdicts fixed in every language.
    void jsonForms()
    {
        // The port list is a JSON array whose first two entries are the virtual ports, marked as
        // virtual.
        const Run ports = runCli({"ports", "--json"}, 10000);
        QCOMPARE(ports.code, 0);
        const QJsonArray list = QJsonDocument::fromJson(ports.out.toUtf8()).array();
        QVERIFY(list.size() >= 2);
        QCOMPARE(list[0].toObject()[QStringLiteral("name")].toString(), QStringLiteral("virtual:ml41"));
        QCOMPARE(list[1].toObject()[QStringLiteral("name")].toString(), QStringLiteral("virtual:m15"));
        QVERIFY(list[0].toObject()[QStringLiteral("virtual")].toBool());

        // One JSON object per sweep and per line, so three sweeps give three lines.
        const Run live = runCli({"live", "--port", "virtual:m15", "--params", "BAT,ES,TPS", "--sweeps", "3", "--json"});
        QVERIFY2(live.code == 0, qPrintable(live.err));
        const QStringList lines = live.out.split('\n', Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 3);
        double last = -1;
        for (const QString &l : lines) {
            QJsonParseError e;
            const QJsonObject o = QJsonDocument::fromJson(l.toUtf8(), &e).object();
            QVERIFY2(e.error == QJsonParseError::NoError, qPrintable(l));
            // keys() comes back sorted, so the list is alphabetical, not the order the program
            // writes.
            QCOMPARE(o.keys(), (QStringList{"batt_V", "ecu", "es_rpm", "time_s", "tvs", "virtual"}));
            QVERIFY(o[QStringLiteral("time_s")].toDouble() >= last);
            last = o[QStringLiteral("time_s")].toDouble();
            QCOMPARE(o[QStringLiteral("tvs")].toString(), QStringLiteral("IDLE"));
            // Numbers as numbers, with the decimals the window shows.
            QVERIFY2(o[QStringLiteral("es_rpm")].isDouble() && o[QStringLiteral("batt_V")].isDouble(), qPrintable(l));
            const double batt = o[QStringLiteral("batt_V")].toDouble();
            QVERIFY2(batt > 5 && batt < 22, qPrintable(l));
            // No number has four or more decimals, matching the decimals the window shows.
            QVERIFY2(!l.contains(QRegularExpression(QStringLiteral("[0-9]\\.[0-9]{4,}"))), qPrintable(l));
            QCOMPARE(o[QStringLiteral("ecu")].toString(), QStringLiteral("M1.5"));
            QCOMPARE(o[QStringLiteral("virtual")], QJsonValue(true));
        }
        // --json and a CSV to standard output would share one stream, so asking for both is a
        // usage error.
        const Run both = runCli({"live", "--port", "virtual:m15", "--params", "ES", "--json", "--csv", "-"}, 10000);
        QCOMPARE(both.code, 2);

        QProcess sim;
        const QString pty = startSim(sim, {"--ecu", "ml41"});
        QVERIFY(!pty.isEmpty());
        QTemporaryDir sysfs;
        // Even with --lang ru, each verdict is one of the four English words scripts look for.
        const Run adapter = runCli({"adapter", "--port", pty, "--sysfs", sysfs.path(), "--lang", "ru", "--json"}, 60000);
        stopSim(sim);
        QCOMPARE(adapter.code, 0);
        const QJsonArray items = QJsonDocument::fromJson(adapter.out.toUtf8()).array();
        QVERIFY2(items.size() >= 5, qPrintable(adapter.out));
        QStringList verdicts;
        for (const QJsonValue &v : items)
            verdicts << v.toObject()[QStringLiteral("verdict")].toString();
        QVERIFY2(verdicts.contains("OK") && verdicts.contains("NOTE"), qPrintable(verdicts.join(',')));
        for (const QString &v : verdicts)
            QVERIFY((QStringList{"OK", "NOTE", "WARNING", "PROBLEM"}).contains(v));
    }

    // Off a terminal the download's progress comes as lines a log keeps.
    void epromProgressLinesOffATerminal()
    {
        // Off a terminal, progress comes as whole lines with no '\r'. Each "EPROM: " line gives
        // its percent. Example: "EPROM: 30% ..." yields "30". There must be exactly ten, from 10
        // to 100.
        QTemporaryDir dir;
        const Run r = runCli({"eprom", "--port", "virtual:ml41", "--out", "p.bin"}, 120000, dir.path());
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QVERIFY(!r.err.contains('\r'));
        QStringList steps;
        for (const QString &l : r.err.split('\n'))
            if (l.startsWith("EPROM: "))
                steps << l.section(QLatin1Char('%'), 0, 0).mid(7);
        QCOMPARE(steps, (QStringList{"10", "20", "30", "40", "50", "60", "70", "80", "90", "100"}));
    }

    // A device that does not exist gives a [PROBLEM] line and status 1.
    void adapterMissingPort()
    {
        QTemporaryDir sysfs;
        const Run r = runCli({"adapter", "--port", "/dev/ttyUSB_no_such_adapter", "--sysfs", sysfs.path()}, 30000);
        QCOMPARE(r.code, 1);
        QVERIFY2(r.out.contains("[PROBLEM]"), qPrintable(r.out));
    }

    // ---- actuator ---------------------------------------------------------------------------
    void actuatorRunsAndReadsFaults()
    {
        QProcess sim;
        // The emulator's block log goes to a file: nothing reads a pipe
        // while the tester runs, and a full pipe would stall the emulator.
        QTemporaryDir dir;
        // The emulator's standard error goes to a file, which is read back after the emulator
        // stops.
        const QString simLog = dir.filePath("sim.log");
        sim.setStandardErrorFile(simLog);
        const QString pty = startSim(sim, {"--ecu", "ml41", "--trace"});
        QVERIFY(!pty.isEmpty());
        const Run r = runCli({"actuator", "injector", "--port", pty, "--seconds", "1"});
        QTest::qWait(300);
        stopSim(sim);
        QVERIFY2(r.code == 0, qPrintable(r.err));
        // The two-line warning opens standard error, before any actuator line.
        QVERIFY(r.err.startsWith("Executive units turn On/Off\nTurn on available only on not running engine!\n"));
        QVERIFY2(r.err.contains("Injector: on, 1 s\n") && r.err.contains("Injector: off\n"), qPrintable(r.err));
        QCOMPARE(r.out.split('\n', Qt::SkipEmptyParts).size(), 4);   // the faults
        QVERIFY(QString::fromUtf8(sim.readAllStandardOutput()).contains("actuator driven: injector"));
        QFile log(simLog);
        QVERIFY(log.open(QIODevice::ReadOnly));
        const QList<int> titles = testerTitles(QString::fromUtf8(log.readAll()));
        // After the last actuator block, titled 04, a faults query titled 07 has to follow.
        const int lastOn = titles.lastIndexOf(0x04);
        QVERIFY(lastOn >= 0);
        QVERIFY(titles.indexOf(0x07, lastOn) > lastOn);
    }

    void actuatorOffOnSignal_data()
    {
        QTest::addColumn<int>("signo");
        QTest::newRow("SIGTERM") << int(SIGTERM);
        QTest::newRow("SIGINT") << int(SIGINT);
        QTest::newRow("SIGHUP") << int(SIGHUP);
        QTest::newRow("SIGQUIT") << int(SIGQUIT);
    }
    // The actuator is asked to run for 10 s, and the signal comes once the emulator reports it
    // driven. An end within 9 s with status 128 + signo shows the run did not sit out the time and
    // still switched the actuator off.
    void actuatorOffOnSignal()
    {
        QFETCH(int, signo);
        QProcess sim;
        const QString pty = startSim(sim, {"--ecu", "m15", "--trace"});
        QVERIFY(!pty.isEmpty());
        QProcess cli;
        setUp(cli);
        cli.start(cliProgram(), {"actuator", "adsorber", "--port", pty, "--seconds", "10"});
        QVERIFY(cli.waitForStarted());
        QByteArray simOut;
        QVERIFY(waitForOutput(sim, simOut, "actuator driven", false, 60000));
        QElapsedTimer t;
        t.start();
        ::kill(pid_t(cli.processId()), signo);
        QVERIFY(cli.waitForFinished(20000));
        QVERIFY(t.elapsed() < 9000);   // it did not sit out the ten seconds
        QCOMPARE(cli.exitStatus(), QProcess::NormalExit);
        QCOMPARE(cli.exitCode(), 128 + signo);   // as a shell reports the signal
        const QString err = QString::fromUtf8(cli.readAllStandardError());
        QVERIFY2(err.contains("Adsorber: off"), qPrintable(err));
        QTest::qWait(300);
        stopSim(sim);
        const QList<int> titles = wireTitles(QString::fromUtf8(sim.readAllStandardError()));
        const int lastOn = titles.lastIndexOf(0x04);
        QVERIFY(lastOn >= 0);
        // The query after the actuator's went out: the ECU stopped driving
        // it, and answered before the port closed.
        const int off = titles.indexOf(0x07, lastOn);
        QVERIFY2(off > lastOn, qPrintable(QString::number(titles.size())));
        // After that query, an ECU block titled FC (kept as -0xFC) shows the ECU answered before
        // the port closed.
        QVERIFY(titles.indexOf(-0xFC, off) > off);
    }

    // ---- standard output -------------------------------------------------------------------
    // A full disk or a closed standard output is a failed run, said with
    // the system's reason; only a recording into a file has no use for it.
    void standardOutputFailures_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("redirect");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("reason");
        // /dev/full fails every write with "no space", and ">&-" starts the program with standard
        // output closed.
        const QString full = QStringLiteral(">/dev/full"), closed = QStringLiteral(">&-");
        const QString noSpace = QStringLiteral("No space left on device"), badFd = QStringLiteral("Bad file descriptor");
        const QStringList ident{"ident", "--port", "virtual:ml41"};
        const QStringList faultsJson{"faults", "--port", "virtual:ml41", "--json"};
        QTest::newRow("ident, full disk") << ident << full << 3 << noSpace;
        QTest::newRow("ident, closed") << ident << closed << 3 << badFd;
        QTest::newRow("ident --json, full disk") << ident + QStringList{"--json"} << full << 3 << noSpace;
        QTest::newRow("faults --json, full disk") << faultsJson << full << 3 << noSpace;
        QTest::newRow("faults --json, closed") << faultsJson << closed << 3 << badFd;
        QTest::newRow("switches, full disk") << QStringList{"switches", "--port", "virtual:m15"} << full << 3 << noSpace;
        QTest::newRow("live CSV, full disk")
            << QStringList{"live", "--port", "virtual:ml41", "--params", "ES", "--sweeps", "3", "--csv", "-"} << full << 3 << noSpace;
        QTest::newRow("live --json, closed")
            << QStringList{"live", "--port", "virtual:ml41", "--params", "ES", "--sweeps", "3", "--json"} << closed << 3 << badFd;
        QTest::newRow("ports, full disk") << QStringList{"ports"} << full << 3 << noSpace;
        QTest::newRow("help, closed") << QStringList{"--help"} << closed << 3 << badFd;
        // A recording into a file writes nothing to standard output, so a closed one gives status
        // 0 and no error.
        QTest::newRow("live into a file, closed")
            << QStringList{"live", "--port", "virtual:ml41", "--params", "ES", "--sweeps", "2", "--csv", "FILE"} << closed << 0
            << QString();
    }
    void standardOutputFailures()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, redirect);
        QFETCH(int, status);
        QFETCH(QString, reason);
        QTemporaryDir dir;
        // FILE stands for the temporary folder's rec.csv; no other row contains it.
        args.replaceInStrings(QStringLiteral("FILE"), dir.filePath("rec.csv"));
        const Run r = runCliRedirected(args, redirect);
        QVERIFY(r.finished);
        QCOMPARE(r.code, status);
        if (reason.isEmpty()) {
            QVERIFY2(r.err.isEmpty(), qPrintable(r.err));
            // The file holds the header and two rows.
            QVERIFY(csvLines(QString::fromUtf8([&] { QFile f(dir.filePath("rec.csv")); f.open(QIODevice::ReadOnly); return f.readAll(); }())).size() == 3);
        } else {
            QVERIFY2(r.err.contains("cannot write standard output: " + reason), qPrintable(r.err));
        }
    }

    // A reader that closes the pipe (`| head -1`) ends the run quietly,
    // with the status a shell shows for a program SIGPIPE ended.
    void closedPipeEndsQuietly_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::newRow("live CSV") << QStringList{"live", "--port", "virtual:ml41", "--params", "ES,CT"};
        QTest::newRow("live --json") << QStringList{"live", "--port", "virtual:m15", "--params", "ES", "--json"};
        QTest::newRow("live --seconds") << QStringList{"live", "--port", "virtual:ml41", "--params", "ES", "--seconds", "600"};
    }
    // head -1 exits after the first line, and the next write ends the program by SIGPIPE. A shell
    // reports that as 141 (128 + 13), with nothing on standard error. The 600 s row ends only this
    // way.
    void closedPipeEndsQuietly()
    {
        QFETCH(QStringList, args);
        const Run r = runCliRedirected(args, QStringLiteral("| head -1 >/dev/null"), 60000);
        QVERIFY(r.finished);
        QCOMPARE(r.code, 141);
        QVERIFY2(r.err.isEmpty(), qPrintable(r.err));
    }

    // A bounded recording cut short by a signal says so; an unbounded one
    // ends so by design.
    void liveCutShortBySignal_data()
    {
        QTest::addColumn<QStringList>("bound");
        QTest::addColumn<int>("signo");
        QTest::addColumn<int>("status");
        // Each status is 128 plus the signal's number: SIGINT 2 gives 130, SIGTERM 15 gives 143,
        // SIGHUP 1 gives 129, SIGQUIT 3 gives 131. The unbounded rows expect 0.
        QTest::newRow("--seconds, SIGINT") << QStringList{"--seconds", "600"} << int(SIGINT) << 130;
        QTest::newRow("--sweeps, SIGTERM") << QStringList{"--sweeps", "1000000"} << int(SIGTERM) << 143;
        QTest::newRow("--seconds, SIGHUP") << QStringList{"--seconds", "600"} << int(SIGHUP) << 129;
        QTest::newRow("--sweeps, SIGQUIT") << QStringList{"--sweeps", "1000000"} << int(SIGQUIT) << 131;
        QTest::newRow("no bound, SIGINT") << QStringList{} << int(SIGINT) << 0;
        QTest::newRow("no bound, SIGTERM") << QStringList{} << int(SIGTERM) << 0;
    }
    // "Interrupted" is printed exactly when the status is non-zero, and the output ends in a
    // newline whichever way the run stopped.
    void liveCutShortBySignal()
    {
        QFETCH(QStringList, bound);
        QFETCH(int, signo);
        QFETCH(int, status);
        QProcess p;
        setUp(p);
        p.start(cliProgram(), QStringList{"live", "--port", "virtual:ml41", "--params", "ES", "--csv", "-"} + bound);
        QVERIFY(p.waitForStarted());
        QByteArray out;
        QVERIFY(waitForOutput(p, out, "\n0.", false, 60000));
        ::kill(pid_t(p.processId()), signo);
        QVERIFY(p.waitForFinished(20000));
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        QCOMPARE(p.exitCode(), status);
        const QString err = QString::fromUtf8(p.readAllStandardError());
        QCOMPARE(err.contains("Interrupted"), status != 0);
        out += p.readAllStandardOutput();
        QVERIFY(out.endsWith('\n'));   // every row written is whole
    }

    // A signal the caller ignores (nohup) does not end the run.
    void ignoredHangupKeepsRecording()
    {
        QProcess p;
        setUp(p);
        // trap '' HUP makes bash ignore SIGHUP, and exec keeps that disposition for the program it
        // becomes. So the pid signalled is the program itself, which runs its 4 s and exits with
        // 0.
        p.start(QStringLiteral("/bin/bash"),
                {"-c", "trap '' HUP; exec \"$0\" \"$@\"", cliProgram(), "live", "--port", "virtual:ml41", "--params", "ES",
                 "--seconds", "4", "--csv", "-"});
        QVERIFY(p.waitForStarted());
        QByteArray out;
        QVERIFY(waitForOutput(p, out, "\n0.", false, 60000));
        ::kill(pid_t(p.processId()), SIGHUP);
        QVERIFY(p.waitForFinished(30000));
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        QCOMPARE(p.exitCode(), 0);
        QVERIFY(!QString::fromUtf8(p.readAllStandardError()).contains("Interrupted"));
    }

    // ---- what answered ---------------------------------------------------------------------
    // Every answer says whether a car or a virtual ECU gave it, and the
    // JSON names the type that answered.
    void virtualMarkOnEveryAnswer_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<bool>("isVirtual");
        // Three commands, each against the built-in ECU and against the emulator on a
        // pseudo-terminal: six rows.
        for (const char *c : {"ident", "faults", "switches"}) {
            QTest::newRow(qPrintable(QStringLiteral("%1, virtual").arg(c))) << QString::fromLatin1(c) << true;
            QTest::newRow(qPrintable(QStringLiteral("%1, emulator on a port").arg(c))) << QString::fromLatin1(c) << false;
        }
    }
    void virtualMarkOnEveryAnswer()
    {
        QFETCH(QString, command);
        QFETCH(bool, isVirtual);
        QProcess sim;
        QString port = QStringLiteral("virtual:ml41");
        if (!isVirtual) {
            port = startSim(sim, {"--ecu", "ml41"});
            QVERIFY(!port.isEmpty());
        }
        const Run text = runCli({command, "--port", port});
        const Run json = runCli({command, "--port", port, "--json"});
        if (!isVirtual)
            stopSim(sim);
        QVERIFY2(text.code == 0 && json.code == 0, qPrintable(text.err + json.err));
        const QStringList lines = text.out.split('\n', Qt::SkipEmptyParts);
        QVERIFY(!lines.isEmpty());
        // The mark is the first line only for the built-in ECU, and "VIRTUAL" appears nowhere else
        // in the output.
        QCOMPARE(lines.first() == kMark, isVirtual);
        QCOMPARE(text.out.contains("VIRTUAL"), isVirtual);
        const QJsonObject j = QJsonDocument::fromJson(json.out.toUtf8()).object();
        QCOMPARE(j.value("virtual"), QJsonValue(isVirtual));
        QCOMPARE(j.value("ecu").toString(), QStringLiteral("ML4.1"));
    }

    // A built-in virtual ECU's name says its type: Auto wakes that type
    // first, with no history of the port.
    void virtualPortTriesItsOwnTypeFirst_data()
    {
        QTest::addColumn<QString>("port");
        QTest::addColumn<QStringList>("opens");
        QTest::newRow("virtual:ml41") << "virtual:ml41" << QStringList{"OPEN 8861"};
        QTest::newRow("virtual:m15") << "virtual:m15" << QStringList{"OPEN 9600"};
    }
    // runCli gives each run a fresh settings folder, so the port has no history and only the type
    // its name gives is opened.
    void virtualPortTriesItsOwnTypeFirst()
    {
        QFETCH(QString, port);
        QFETCH(QStringList, opens);
        QTemporaryDir out;
        const QString trace = out.filePath("t.trace");
        const Run r = runCli({"ident", "--port", port, "--ecu", "auto", "--trace", trace});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QFile f(trace);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QStringList seen;
        for (const QByteArray &line : f.readAll().split('\n'))
            if (const int at = line.indexOf("OPEN"); at >= 0)
                seen << QString::fromLatin1(line.mid(at)).trimmed();
        QCOMPARE(seen, opens);
    }

    // ---- the remembered type per port ----------------------------------------------------------
    // One readable entry per port, the newest first, at most 32; the
    // entries earlier versions kept (the name percent-encoded twice) are
    // read once and moved.
    void portHistoryKeepsReadableBoundedEntries()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath("Kalverin.conf");
        {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            // The old group holds names encoded twice: %25 is an encoded '%', so "%252F" reads
            // back as "%2F" and then as '/'. Values 0 and 1 are the two types; "bogus=7" is
            // neither a port nor a type. With the 40 added, there are 42 entries.
            QByteArray old = "[PortEcuType]\n%252Fdev%252Fpts%252F2=0\n%252Fdev%252FttyUSB0=1\nbogus=7\n";
            for (int i = 0; i < 40; ++i)
                old += "%252Fdev%252Fpts%252F" + QByteArray::number(100 + i) + "=0\n";
            f.write(old);
        }
        // The old entries carry no order: any 32 of the 42 stay, each with
        // its type.
        const auto ports = [] {
            // Each port is paired with the type its old value stood for: 0 as EcuML41 and 1 as
            // EcuM15, as this list maps them.
            QList<QPair<QString, int>> p{{"/dev/pts/2", EcuML41}, {"/dev/ttyUSB0", EcuM15}};
            for (int i = 0; i < 40; ++i)
                p.append({QStringLiteral("/dev/pts/%1").arg(100 + i), EcuML41});
            return p;
        }();
        {
            QSettings s(file, QSettings::IniFormat);
            int kept = 0;
            for (const auto &p : ports) {
                const int t = porthistory::recall(s, p.first);
                // Every port recalls either its own type or EcuNone, and exactly 32 recall a type.
                QVERIFY2(t == p.second || t == EcuNone, qPrintable(p.first));
                kept += t != EcuNone;
            }
            QCOMPARE(kept, 32);
            QCOMPARE(int(porthistory::recall(s, "bogus")), int(EcuNone));
            // Each remember puts its port in front: /dev/pts/2, remembered last, is entry 1 and
            // /dev/ttyUSB1 entry 2, while the list stays capped at 32.
            porthistory::remember(s, "/dev/ttyUSB1", EcuM15);
            porthistory::remember(s, "/dev/pts/2", EcuM15);
        }
        const auto fileText = [&file] {
            QFile f(file);
            return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
        };
        QString text = fileText();
        QVERIFY2(!text.contains("%25") && !text.contains("[PortEcuType]"), qPrintable(text));
        QVERIFY2(text.contains("1\\port=/dev/pts/2\n1\\type=M1.5\n"), qPrintable(text));
        QVERIFY2(text.contains("2\\port=/dev/ttyUSB1\n2\\type=M1.5\n"), qPrintable(text));
        QVERIFY2(text.contains("size=32\n"), qPrintable(text));
        // A port used again moves to the front instead of a second entry.
        {
            QSettings s(file, QSettings::IniFormat);
            // Remembering /dev/ttyUSB1 again moves it to entry 1 with its new type, and it is
            // written only once.
            porthistory::remember(s, "/dev/ttyUSB1", EcuML41);
            QCOMPARE(int(porthistory::recall(s, "/dev/ttyUSB1")), int(EcuML41));
        }
        text = fileText();
        QVERIFY2(text.contains("1\\port=/dev/ttyUSB1\n1\\type=ML4.1\n"), qPrintable(text));
        QVERIFY2(text.contains("2\\port=/dev/pts/2\n2\\type=M1.5\n"), qPrintable(text));
        QCOMPARE(text.count("port=/dev/ttyUSB1"), 1);
        QVERIFY2(text.contains("size=32\n"), qPrintable(text));
    }

    // ---- --csv to a stream, --no-provenance ------------------------------------------------------
    void csvToStandardOutputByName_data()
    {
        QTest::addColumn<QString>("redirect");
        QTest::newRow("a pipe") << QString();
        QTest::newRow("an existing file") << QStringLiteral("> FILE");
    }
    void csvToStandardOutputByName()
    {
        QFETCH(QString, redirect);
        QTemporaryDir dir;
        const QString file = dir.filePath("out.csv");
        // The empty file stands where a shell's "> FILE" would have made it, so the program must
        // not refuse /dev/stdout as an existing file.
        QFile(file).open(QIODevice::WriteOnly);   // as the shell makes it before the program starts
        const QStringList args{"live", "--port", "virtual:ml41", "--params", "ES", "--sweeps", "2", "--csv", "/dev/stdout"};
        QString text;
        int code = -1;
        QString err;
        if (redirect.isEmpty()) {
            const Run r = runCli(args);
            code = r.code;
            err = r.err;
            text = r.out;
        } else {
            const Run r = runCliRedirected(args, QString(redirect).replace("FILE", file));
            code = r.code;
            err = r.err;
            QFile f(file);
            QVERIFY(f.open(QIODevice::ReadOnly));
            text = QString::fromUtf8(f.readAll());
        }
        QVERIFY2(code == 0, qPrintable(err));
        QVERIFY2(err.isEmpty(), qPrintable(err));
        QCOMPARE(csvLines(text).size(), 3);
        QCOMPARE(csvLines(text).first(), QStringLiteral("time_s,ES (rpm)"));
    }

    void noProvenance_data()
    {
        QTest::addColumn<bool>("isVirtual");
        QTest::newRow("virtual ECU") << true;
        QTest::newRow("emulator on a port") << false;
    }
    // Without provenance the header is the first line: three lines in all. The virtual note moves
    // to standard error only for the built-in ECU. With --json, --no-provenance is a usage error.
    void noProvenance()
    {
        QFETCH(bool, isVirtual);
        QProcess sim;
        QString port = QStringLiteral("virtual:m15");
        if (!isVirtual) {
            port = startSim(sim, {"--ecu", "m15"});
            QVERIFY(!port.isEmpty());
        }
        const Run with = runCli({"live", "--port", port, "--params", "ES", "--sweeps", "2", "--csv", "-"});
        const Run without = runCli({"live", "--port", port, "--params", "ES", "--sweeps", "2", "--csv", "-", "--no-provenance"});
        if (!isVirtual)
            stopSim(sim);
        QVERIFY2(with.code == 0 && without.code == 0, qPrintable(with.err + without.err));
        QCOMPARE(with.out.startsWith("# source: virtual\n"), isVirtual);
        QVERIFY(with.out.startsWith("# source: "));
        // The header is the first line, as a plain CSV reader expects it.
        QVERIFY2(without.out.startsWith("time_s,ES (rpm)\n"), qPrintable(without.out));
        QCOMPARE(without.out.split('\n', Qt::SkipEmptyParts).size(), 3);
        // What the file no longer says about a virtual ECU is said here.
        QCOMPARE(without.err.contains("virtual ECU"), isVirtual);
        const Run json = runCli({"live", "--port", "x", "--params", "ES", "--json", "--no-provenance"}, 10000);
        QCOMPARE(json.code, 2);
    }
};

// QTEST_GUILESS_MAIN starts a QCoreApplication, so the suite needs no display.
QTEST_GUILESS_MAIN(TstCli)
#include "tst_cli.moc"
