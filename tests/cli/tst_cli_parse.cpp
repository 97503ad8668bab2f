// kalverin-cli's command line read in process: what each accepted line
// sets, and the same refusals the program's own suite checks through the
// process (that one needs pseudo-terminals; this one also runs on Windows,
// where a port is "COM5" and a file name has drive letters and spaces).
#include "CliOptions.h"
#include "ParamSelection.h"
#include "UsageErrorRows.h"

#include <QtTest>

using namespace kalverin;
using namespace kalverin::cli;

namespace {

// The options a line set, as one comparable line.
QString summary(const Options &o)
{
    // The command comes first even when it is empty, so a line that names no subcommand starts
    // with a blank once joined, as the version row's expected " version ecu=auto lang=en" shows.
    QStringList s{o.command};
    if (o.help)
        s << "help";
    if (o.version)
        s << "version";
    if (!o.port.isEmpty())
        s << "port=" + o.port;
    // ECU and language are always printed, so every expected line carries them; any ECU setting
    // other than the two named prints "auto", and any language other than Russian or German prints
    // "en".
    s << QStringLiteral("ecu=%1").arg(o.ecu == SettingML41 ? "ml41" : o.ecu == SettingM15 ? "m15" : "auto");
    s << QStringLiteral("lang=%1").arg(o.lang == Lang::Russian ? "ru" : o.lang == Lang::German ? "de" : "en");
    if (o.json)
        s << "json";
    if (o.force)
        s << "force";
    if (o.erase)
        s << "erase";
    if (o.guide)
        s << "guide";
    if (o.noProvenance)
        s << "no-provenance";
    if (!o.params.isEmpty()) {
        QStringList names;
        // Each stored parameter code is turned back into its flag name, so the summary shows what
        // the parser stored and in its order: the row that gives "batt,ES" expects
        // "params=ES,BAT".
        for (int c : o.params)
            names << paramFlagName(c);
        s << "params=" + names.join(',');
    }
    // Zero sweeps and a time that is not above zero are left out, so a line that sets neither
    // shows no sweeps or seconds field.
    if (o.sweeps)
        s << QStringLiteral("sweeps=%1").arg(o.sweeps);
    if (o.seconds > 0)
        s << QStringLiteral("seconds=%1").arg(o.seconds);
    // This tests csvGiven rather than the text, so a CSV target that was given is printed even
    // when it is "-".
    if (o.csvGiven)
        s << "csv=" + o.csv;
    if (!o.out.isEmpty())
        s << "out=" + o.out;
    if (!o.trace.isEmpty())
        s << "trace=" + o.trace;
    // A negative actuator means none was chosen; the "iac" row expects 2.
    if (o.actuator >= 0)
        s << QStringLiteral("actuator=%1").arg(o.actuator);
    if (!o.check.isEmpty())
        s << "check=" + o.check;
    return s.join(' ');
}

} // namespace

// Runs the parser inside the test process and checks each accepted line as one summary string, and
// each refused line by its error and usage text.
class TstCliParse : public QObject {
    Q_OBJECT
private slots:
    void accepted_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("expected");
        QTest::newRow("ident, type and language in capitals")
            << QStringList{"ident", "--port", "COM5", "--ecu", "ML41", "--lang", "DE", "--json"}
            << "ident port=COM5 ecu=ml41 lang=de json";
        QTest::newRow("faults with guide and erase, Russian")
            << QStringList{"faults", "--port", "virtual:m15", "--lang", "ru", "--guide", "--erase"}
            << "faults port=virtual:m15 ecu=auto lang=ru erase guide";
        QTest::newRow("live: names and captions, in code order, to standard output")
            << QStringList{"live", "--port", "/dev/ttyUSB0", "--params", "batt,ES", "--sweeps", "5", "--csv", "-",
                           "--no-provenance"}
            << "live port=/dev/ttyUSB0 ecu=auto lang=en no-provenance params=ES,BAT sweeps=5 csv=-";
        QTest::newRow("live for a time, options after the subcommand's own")
            << QStringList{"live", "--seconds", "2.5", "--params", "ES", "--port", "COM12"}
            << "live port=COM12 ecu=auto lang=en params=ES seconds=2.5";
        QTest::newRow("eprom to a Windows path with spaces, replacing, traced")
            << QStringList{"eprom", "--port", "COM1", "--out", "C:\\Werkstatt\\Golf 2\\ecu.bin", "--force", "--trace",
                           "C:\\Werkstatt\\Golf 2\\link.txt"}
            << "eprom port=COM1 ecu=auto lang=en force out=C:\\Werkstatt\\Golf 2\\ecu.bin trace=C:\\Werkstatt\\Golf "
               "2\\link.txt";
        QTest::newRow("actuator at the longest run")
            << QStringList{"actuator", "iac", "--port", "COM3", "--seconds", "10"}
            << "actuator port=COM3 ecu=auto lang=en seconds=10 actuator=2";
        QTest::newRow("check with a window of its own")
            << QStringList{"check", "idle", "--port", "virtual:ml41", "--seconds", "30.5"}
            << "check port=virtual:ml41 ecu=auto lang=en seconds=30.5 check=idle";
        // The line still parses without error although "--bogus" is unknown, and help is the only
        // flag set beyond the defaults.
        QTest::newRow("help wins over a bad option") << QStringList{"ident", "--bogus", "--help"} << "ident help ecu=auto lang=en";
        QTest::newRow("version") << QStringList{"--version"} << " version ecu=auto lang=en";
    }
    void accepted()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, expected);
        const ParseResult r = parseCommandLine(args);
        // An accepted line must leave the error empty; on failure the parser's message is printed.
        QVERIFY2(r.error.isEmpty(), qPrintable(r.error));
        QCOMPARE(summary(r.options), expected);
    }

    // addUsageErrorRows must supply the args, errorPart and usagePart columns that usageErrors
    // fetches.
    void usageErrors_data() { addUsageErrorRows(); }
    // What the program prints on these: "kalverin-cli: ERROR" and the usage
    // of the subcommand (of the program when none was named).
    void usageErrors()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, errorPart);
        QFETCH(QString, usagePart);
        const ParseResult r = parseCommandLine(args);
        // Only fragments are matched: the error must contain errorPart, and the usage line of
        // whatever command the parser recorded must contain usagePart, so the wording around them
        // may change.
        QVERIFY2(r.error.contains(errorPart), qPrintable(r.error));
        QVERIFY2(usageLine(r.options.command).contains(usagePart), qPrintable(usageLine(r.options.command)));
    }
};

// Uses a core application without widgets, since nothing here needs them.
QTEST_GUILESS_MAIN(TstCliParse)
#include "tst_cli_parse.moc"
