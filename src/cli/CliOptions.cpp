/*
 * Turns the program's argument list into a checked Options record and builds the usage and help
 * texts. One table of option rows drives three things: the options the Qt parser accepts (each
 * name once), the options each subcommand allows, and the option lines of each subcommand's help,
 * so all three agree. parseCommandLine first lets QCommandLineParser read every known option and
 * takes the subcommand from the first positional argument. It then checks each given option
 * against that subcommand's list, converts and range-checks its value, and ends with rules that
 * join several options. The first problem found ends parsing, with its text in ParseResult.error;
 * --help and --version return early.
 */
#include "CliOptions.h"

#include "GuidedChecks.h"
#include "ParamSelection.h"

#include <QCommandLineOption>
#include <QCommandLineParser>

#include <algorithm>
#include <limits>

namespace kalverin::cli {

namespace {

// Only these words are taken as a subcommand, and only as the first positional argument; anything
// else stays in the positional list for the error message.
const QStringList kCommands = {QStringLiteral("ports"), QStringLiteral("ident"), QStringLiteral("faults"),
                               QStringLiteral("switches"), QStringLiteral("live"), QStringLiteral("eprom"),
                               QStringLiteral("actuator"), QStringLiteral("check"), QStringLiteral("adapter")};

// Every option: its value's name (empty for a switch), the subcommands
// that take it ("link" stands for the six that talk to an ECU), and its
// help line.  The parser and the help texts both read this table, so they
// cannot disagree.  An option may have a row per subcommand group where its
// meaning differs.
struct OptionDef {
    // The option's name without dashes, as the parser and optionNames know it.
    const char *name;
    // The value's name in help and usage; an empty string marks a switch, which parserOptions
    // tests through its first character.
    const char *value;
    // Space-separated subcommand names, or "link", which defCovers expands.
    const char *commands;
    // Help text whose lines are split on '\n'; the first goes beside the option and the rest are
    // indented under it.
    const char *help;
};

// Rows appear in help in this order. Rows sharing a name agree on whether a value is taken,
// because the parser is built from the first row of each name only.
const OptionDef kOptionDefs[] = {
    {"port", "PORT", "link",
     "a serial device (/dev/ttyUSB0, /dev/serial/by-id/..., a pseudo-terminal)\n"
     "or virtual:ml41 / virtual:m15 for the built-in virtual ECUs"},
    {"port", "PORT", "adapter", "the adapter's serial device (no virtual ECU)"},
    {"ecu", "TYPE", "link", "ml41, m15 or auto (default: auto, M1.5 first, then ML4.1)"},
    {"lang", "LANG", "link", "en, ru or de: language of descriptions, states and messages (default en)"},
    {"lang", "LANG", "adapter", "en, ru or de (default en)"},
    {"trace", "FILE", "link",
     "record every byte and line event of the run and write it to FILE at\n"
     "the end (also when interrupted or lost); format: docs/link-trace.md"},
    {"force", "", "link",
     "replace existing output files without asking; without it an existing\n"
     "file is replaced only after a 'y' on a terminal, and refused (status 3)\n"
     "otherwise.  Every output is checked before the ECU is woken."},
    {"json", "", "ident switches", "one JSON object instead of 'Name: value' lines"},
    {"erase", "", "faults", "erase the fault memory, then read it again and print what remains"},
    {"json", "", "faults", "a JSON array instead of one line per fault"},
    {"guide", "", "faults",
     "under each fault: when the ECU stores it and what to check, in order\n"
     "(from ChkE.lst / ChkR.lst / ChkD.lst, which a workshop can extend)"},
    {"params", "LIST", "live",
     "comma-separated parameter names, at most seven, any order:\n"
     "ES,IGN,INJ,AFS,BAT,AT,CT,CO,O2,TPS,EngPwr,TPSens,ADS\n"
     "(TPSens and ADS come from an M1.5 only); the CSV header's names\n"
     "work too: SPARK,INJP,BATT,ATS,CTS,COP,O2S,TVS,TC,FTVV (TPS is\n"
     "the throttle switch; the sensor of the header's 'TPS (V)' is TPSens)"},
    {"sweeps", "N", "live", "stop after N complete sweeps"},
    {"seconds", "S", "live", "stop after S seconds (default: run until Ctrl-C or SIGTERM)"},
    {"csv", "FILE|-", "live",
     "write CSV to FILE or standard output; without it a table on a\n"
     "terminal, CSV otherwise.  A device or pipe (/dev/stdout, a FIFO) is\n"
     "written as a stream, never asked about"},
    {"no-provenance", "", "live",
     "leave out the CSV's '#' lines (source, port, ECU, identification,\n"
     "program, start time, and the mark of a virtual ECU) for tools that\n"
     "cannot skip comments; the file then no longer says where its data\n"
     "came from"},
    {"json", "", "live", "one JSON object per sweep, one a line, instead of CSV or a table"},
    {"out", "FILE", "eprom",
     "the image file; the description goes to FILE with 'txt' for its\n"
     "last three characters.  Both are written through a temporary file;\n"
     "a failed run leaves neither behind."},
    {"seconds", "N", "actuator", "how long the actuator stays on: 1 to 10"},
    {"seconds", "S", "check",
     "length of each measuring window (default: the check's own, 30 s for\n"
     "idle and o2, 5 s for the others; the throttle's pedal step waits at\n"
     "least 10 s)"},
    {"wait", "S", "check", "how long each step waits for its conditions (default 600)"},
    {"json", "", "check", "one JSON object with the outcome and the figures"},
    {"json", "", "ports", "a JSON array of the ports instead of lines"},
    {"json", "", "adapter", "a JSON array of the findings instead of the report"},
    {"sysfs", "DIR", "adapter", "read the USB facts under DIR instead of /sys (for testing)"},
};

// Tells whether a row applies to a subcommand: an exact name in the row's list, or "link", which
// stands for every subcommand except ports and adapter. Example: a "link" row covers "check" but
// not "ports".
bool defCovers(const OptionDef &d, const QString &cmd)
{
    const QStringList cmds = QString::fromLatin1(d.commands).split(QLatin1Char(' '));
    if (cmds.contains(cmd))
        return true;
    // Reached only when the subcommand is not named outright, so an "adapter" row still covers
    // adapter through the earlier test.
    return cmds.contains(QLatin1String("link")) && cmd != QLatin1String("ports") && cmd != QLatin1String("adapter");
}

// Options each subcommand takes (besides --help), with their dashes.
QStringList optionsOf(const QString &cmd)
{
    // The contains test keeps each dashed name once, even if two rows of one name cover the same
    // subcommand.
    QStringList names;
    for (const OptionDef &d : kOptionDefs)
        if (defCovers(d, cmd) && !names.contains(QLatin1String("--") + QLatin1String(d.name)))
            names << QLatin1String("--") + QLatin1String(d.name);
    return names;
}

// The parser knows every option once, whatever subcommand takes it.
QList<QCommandLineOption> parserOptions()
{
    // Used by parseCommandLine to accept every name on the line; whether a name fits the
    // subcommand is checked afterwards against optionsOf.
    QList<QCommandLineOption> list;
    QStringList seen;
    for (const OptionDef &d : kOptionDefs) {
        const QString name = QLatin1String(d.name);
        // A name appears in several rows (port, lang, json, seconds); the parser is given it only
        // once, since it would refuse to add a name twice.
        if (seen.contains(name))
            continue;
        seen << name;
        // A non-empty value name makes an option that needs a value; otherwise it is a plain
        // switch.
        list << (*d.value ? QCommandLineOption(name, QString(), QLatin1String(d.value)) : QCommandLineOption(name));
    }
    // One option answering to both -h and --help, so isSet("help") sees either.
    list << QCommandLineOption(QStringList{QStringLiteral("h"), QStringLiteral("help")});
    list << QCommandLineOption(QStringLiteral("version"));
    return list;
}

// "  --name VALUE  help", continuation lines under the help's column.
QString optionHelpLines(const QString &cmd)
{
    // Returns an empty string when no row covers the subcommand.
    QString out;
    for (const OptionDef &d : kOptionDefs) {
        if (!defCovers(d, cmd))
            continue;
        QString head = QStringLiteral("  --") + QLatin1String(d.name);
        if (*d.value)
            head += QLatin1Char(' ') + QLatin1String(d.value);
        const QStringList lines = QString::fromLatin1(d.help).split(QLatin1Char('\n'));
        // The head is padded to 15 characters plus a space, so help text starts in column 16.
        // Example: "  --port PORT" is 13 characters and gets two spaces of padding. leftJustified
        // does not cut a longer head such as "  --no-provenance"; it just pushes that first line
        // to the right.
        out += head.leftJustified(15) + QLatin1Char(' ') + lines.first() + QLatin1Char('\n');
        for (qsizetype i = 1; i < lines.size(); ++i)
            out += QString(16, QLatin1Char(' ')) + lines[i] + QLatin1Char('\n');
    }
    return out;
}

} // namespace

// SkipEmptyParts lets "ES,,IGN" or a trailing comma pass, while "," alone leaves nothing and
// fails. *error is written only on failure, so the caller must start with an empty string to
// detect one.
QList<int> parseParamList(const QString &list, QString *error)
{
    QList<int> codes;
    const QStringList names = list.split(QLatin1Char(','), Qt::SkipEmptyParts);
    if (names.isEmpty()) {
        *error = QStringLiteral("--params needs at least one parameter name");
        return {};
    }
    for (const QString &raw : names) {
        // Spaces around a name are ignored, so "ES, IGN" works.
        const QString name = raw.trimmed();
        // The option's own names, or the strips' short captions as a CSV
        // header shows them ("BATT" of "BATT (V)"), so a name read off a
        // recording works.
        int code = -1;
        // Flag names are tried first across every code, and short captions only if none matched,
        // so a flag name wins over a caption spelled the same; both comparisons ignore case. The
        // loop condition stops at the first match.
        for (int c = 0; c < kParamCount && code < 0; ++c)
            if (paramFlagName(c).compare(name, Qt::CaseInsensitive) == 0)
                code = c;
        for (int c = 0; c < kParamCount && code < 0; ++c)
            if (paramShortCaption(c).compare(name, Qt::CaseInsensitive) == 0)
                code = c;
        if (code < 0) {
            QStringList known;
            for (int c = 0; c < kParamCount; ++c)
                known << paramFlagName(c);
            *error = QStringLiteral("unknown parameter '%1' (known: %2)").arg(name, known.join(QLatin1Char(',')));
            return {};
        }
        // Found by code, not spelling, so two different names that resolve to one parameter count
        // as a repeat.
        if (codes.contains(code)) {
            *error = QStringLiteral("parameter '%1' is listed twice").arg(name);
            return {};
        }
        codes.append(code);
    }
    // Checked after every name has resolved, so an unknown or repeated name is reported ahead of a
    // count that is too high.
    if (codes.size() > kMaxSelected) {
        *error = QStringLiteral("at most %1 parameters, %2 given").arg(kMaxSelected).arg(codes.size());
        return {};
    }
    // The window's strip order: by parameter code.
    std::sort(codes.begin(), codes.end());
    return codes;
}

ParseResult parseCommandLine(const QStringList &args)
{
    // On success, error stays empty and only the options are filled in.
    ParseResult r;
    Options &o = r.options;
    if (args.isEmpty()) {
        r.error = QStringLiteral("no subcommand given");
        return r;
    }
    QCommandLineParser parser;
    parser.setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsOptions);
    parser.addOptions(parserOptions());
    // QCommandLineParser takes the first element as the program name, so one is put in front of
    // the real arguments.
    const bool parsed = parser.parse(QStringList{QStringLiteral("kalverin-cli")} + args);
    QStringList positional = parser.positionalArguments();
    // takeFirst removes the subcommand, leaving only its own arguments (actuator or check name) in
    // positional.
    if (!positional.isEmpty() && kCommands.contains(positional.first()))
        o.command = positional.takeFirst();
    // Help is given whatever else the line holds.
    if (parser.isSet(QStringLiteral("help"))) {
        // Returned before the parse result is checked, so a line with a bad option still gets
        // help; command may already be set, which lets the caller show that subcommand's help.
        o.help = true;
        return r;
    }
    if (!parsed) {
        // Parser errors here include an unknown option name or a missing value.
        r.error = parser.errorText();
        return r;
    }
    if (parser.isSet(QStringLiteral("version"))) {
        // Any other positional word beside --version is not checked, because o.command is set only
        // for a known subcommand.
        if (!o.command.isEmpty()) {
            r.error = QStringLiteral("--version takes no subcommand");
            return r;
        }
        o.version = true;
        return r;
    }
    if (o.command.isEmpty()) {
        // Example: "--port x" alone gives "no subcommand given", and "foo --json" gives "unknown
        // subcommand 'foo'".
        r.error = positional.isEmpty() ? QStringLiteral("no subcommand given")
                                       : QStringLiteral("unknown subcommand '%1'").arg(positional.first());
        return r;
    }
    const QStringList allowed = optionsOf(o.command);
    QStringList seen;
    bool secondsGiven = false;
    // optionNames lists a name once for each time it was given, in order, so a repeated option
    // reaches the seen check. The help and version names never get here because both returned
    // earlier.
    for (const QString &name : parser.optionNames()) {
        const QString a = QLatin1String("--") + name;
        if (!allowed.contains(a)) {
            r.error = QStringLiteral("unknown option '%1' for %2").arg(a, o.command);
            return r;
        }
        if (seen.contains(a)) {
            r.error = QStringLiteral("option %1 given twice").arg(a);
            return r;
        }
        seen << a;
        // Safe to read a single value, since a repeat has just been rejected.
        const QString value = parser.value(name);

        if (a == QLatin1String("--force")) {
            o.force = true;
        } else if (a == QLatin1String("--port")) {
            // A port of only spaces is refused; the stored port is trimmed.
            if (value.trimmed().isEmpty()) {
                r.error = QStringLiteral("--port needs a device path or virtual:ml41 / virtual:m15");
                return r;
            }
            o.port = value.trimmed();
        } else if (a == QLatin1String("--ecu")) {
            // ECU and language names are matched without regard to case; the error repeats the
            // value as typed.
            const QString v = value.toLower();
            if (v == QLatin1String("ml41"))
                o.ecu = SettingML41;
            else if (v == QLatin1String("m15"))
                o.ecu = SettingM15;
            else if (v == QLatin1String("auto"))
                o.ecu = SettingAuto;
            else {
                r.error = QStringLiteral("--ecu must be ml41, m15 or auto, not '%1'").arg(value);
                return r;
            }
        } else if (a == QLatin1String("--lang")) {
            const QString v = value.toLower();
            if (v == QLatin1String("en"))
                o.lang = Lang::English;
            else if (v == QLatin1String("ru"))
                o.lang = Lang::Russian;
            else if (v == QLatin1String("de"))
                o.lang = Lang::German;
            else {
                r.error = QStringLiteral("--lang must be en, ru or de, not '%1'").arg(value);
                return r;
            }
        } else if (a == QLatin1String("--json")) {
            o.json = true;
        } else if (a == QLatin1String("--no-provenance")) {
            o.noProvenance = true;
        } else if (a == QLatin1String("--erase")) {
            o.erase = true;
        } else if (a == QLatin1String("--guide")) {
            o.guide = true;
        } else if (a == QLatin1String("--params")) {
            // A fresh string per call; parseParamList writes it only on failure, so an empty err
            // means the list was good.
            QString err;
            o.params = parseParamList(value, &err);
            if (!err.isEmpty()) {
                r.error = err;
                return r;
            }
        } else if (a == QLatin1String("--sweeps")) {
            bool ok = false;
            const qlonglong n = value.toLongLong(&ok);
            // Tells a large number apart from text that is not a number. Example: "99999999999" is
            // all digits but above INT_MAX and is "too large", as is a digit string too long for
            // toLongLong. "-5" or "abc" fails the digit test and falls through to the next
            // message.
            const bool digits = !value.isEmpty() && std::all_of(value.begin(), value.end(), [](QChar c) { return c.isDigit(); });
            if (digits && (!ok || n > std::numeric_limits<int>::max())) {
                r.error = QStringLiteral("--sweeps %1 is too large (at most %2)").arg(value).arg(std::numeric_limits<int>::max());
                return r;
            }
            // Also catches "0", which is all digits and parses but is below 1.
            if (!ok || n < 1) {
                r.error = QStringLiteral("--sweeps must be a whole number of at least 1, not '%1'").arg(value);
                return r;
            }
            o.sweeps = int(n);
        } else if (a == QLatin1String("--seconds")) {
            bool ok = false;
            // --seconds means something different per subcommand: a fractional window of at most
            // an hour for check, a whole 1 to 10 for actuator, and a run length of at most 1e7 s
            // for live.
            if (o.command == QLatin1String("check")) {
                const double v = value.toDouble(&ok);
                // Written as !(v > 0) so that a NaN value is refused along with zero and
                // negatives; infinity fails the upper bound.
                if (!ok || !(v > 0) || v > 3600) {
                    r.error = QStringLiteral("--seconds must be a number above 0 and at most 3600, not '%1'").arg(value);
                    return r;
                }
                o.seconds = v;
            } else if (o.command == QLatin1String("actuator")) {
                const int n = value.toInt(&ok);
                if (!ok || n < 1 || n > 10) {
                    r.error = QStringLiteral("--seconds must be a whole number from 1 to 10, not '%1'").arg(value);
                    return r;
                }
                o.seconds = n;
            } else {
                const double s = value.toDouble(&ok);
                if (!ok || !(s > 0) || s > 1e7) {
                    r.error = QStringLiteral("--seconds must be a number above 0 and at most 10000000, not '%1'").arg(value);
                    return r;
                }
                o.seconds = s;
            }
            // Recorded apart from o.seconds, because actuator requires the option and live forbids
            // it together with --sweeps.
            secondsGiven = true;
        } else if (a == QLatin1String("--csv")) {
            if (value.isEmpty()) {
                r.error = QStringLiteral("--csv needs a file name or -");
                return r;
            }
            // csvGiven records that the option was present, so the live checks below can tell "-"
            // (standard output) apart from no --csv at all.
            o.csvGiven = true;
            o.csv = value;
        } else if (a == QLatin1String("--trace")) {
            // Only a value of only spaces is refused; the stored name keeps its spaces as typed.
            if (value.trimmed().isEmpty()) {
                r.error = QStringLiteral("--trace needs a file name");
                return r;
            }
            o.trace = value;
        } else if (a == QLatin1String("--wait")) {
            bool ok = false;
            const double v = value.toDouble(&ok);
            // Same NaN-safe form as --seconds, capped at one day in seconds.
            if (!ok || !(v > 0) || v > 86400) {
                r.error = QStringLiteral("--wait must be a number above 0 and at most 86400, not '%1'").arg(value);
                return r;
            }
            o.wait = v;
        } else if (a == QLatin1String("--sysfs")) {
            if (value.isEmpty()) {
                r.error = QStringLiteral("--sysfs needs a folder");
                return r;
            }
            o.sysfsRoot = value;
        } else if (a == QLatin1String("--out")) {
            if (value.trimmed().isEmpty()) {
                r.error = QStringLiteral("--out needs a file name");
                return r;
            }
            o.out = value;
        }
    }

    if (o.command == QLatin1String("actuator")) {
        // Exactly one positional word names the actuator; none and several get different messages.
        if (positional.size() != 1) {
            r.error = positional.isEmpty() ? QStringLiteral("which actuator: injector, adsorber or iac")
                                           : QStringLiteral("one actuator only, not '%1'").arg(positional.join(' '));
            return r;
        }
        const QString v = positional[0].toLower();
        // Matched in lower case to indices 0, 1 and 2, with -1 for anything else. Example: "IAC"
        // gives 2.
        o.actuator = v == QLatin1String("injector") ? 0 : v == QLatin1String("adsorber") ? 1 : v == QLatin1String("iac") ? 2 : -1;
        if (o.actuator < 0) {
            r.error = QStringLiteral("unknown actuator '%1' (injector, adsorber or iac)").arg(positional[0]);
            return r;
        }
        if (!secondsGiven) {
            r.error = QStringLiteral("--seconds is required");
            return r;
        }
    } else if (o.command == QLatin1String("check")) {
        QStringList names;
        // The check names come from allChecks, so the messages list every known check.
        for (CheckKind k : allChecks())
            names << checkName(k);
        if (positional.size() != 1) {
            r.error = positional.isEmpty() ? QStringLiteral("which check: %1").arg(names.join(QStringLiteral(", ")))
                                           : QStringLiteral("one check only, not '%1'").arg(positional.join(' '));
            return r;
        }
        // Validity is left to checkFromName; the name is then stored in lower case.
        if (!checkFromName(positional[0])) {
            r.error = QStringLiteral("unknown check '%1' (%2)").arg(positional[0], names.join(QStringLiteral(", ")));
            return r;
        }
        o.check = positional[0].toLower();
    } else if (!positional.isEmpty()) {
        r.error = QStringLiteral("unexpected argument '%1'").arg(positional[0]);
        return r;
    }
    // Every subcommand except ports talks to a device; adapter also lands here without --port.
    if (o.command != QLatin1String("ports") && o.port.isEmpty()) {
        r.error = QStringLiteral("--port is required");
        return r;
    }
    if (o.command == QLatin1String("live")) {
        if (o.params.isEmpty()) {
            r.error = QStringLiteral("--params is required");
            return r;
        }
        // These live rules compare finished values, so they run after the loop whatever order the
        // options came in.
        if (o.noProvenance && o.json) {
            r.error = QStringLiteral("--no-provenance is for the CSV, not --json");
            return r;
        }
        // Only "--csv -" clashes with --json; --csv with a file name and --json together pass.
        if (o.json && o.csvGiven && o.csv == QLatin1String("-")) {
            r.error = QStringLiteral("give --csv - or --json, not both: both go to standard output");
            return r;
        }
        // The run's end must come from one of the two limits, not both.
        if (o.sweeps > 0 && secondsGiven) {
            r.error = QStringLiteral("give --sweeps or --seconds, not both");
            return r;
        }
    }
    if (o.command == QLatin1String("eprom") && o.out.isEmpty()) {
        r.error = QStringLiteral("--out is required");
        return r;
    }
    // A port starting with "virtual:" in any case must be exactly one of the two virtual names.
    // Example: "virtual:m1.5" is refused here. The adapter is left out so that it gets its own
    // message just below.
    if (o.port.startsWith(QLatin1String("virtual:"), Qt::CaseInsensitive) && o.command != QLatin1String("adapter")
        && o.port.compare(QLatin1String("virtual:ml41"), Qt::CaseInsensitive) != 0
        && o.port.compare(QLatin1String("virtual:m15"), Qt::CaseInsensitive) != 0) {
        r.error = QStringLiteral("unknown virtual ECU %1: the virtual ports are virtual:ml41 and virtual:m15").arg(o.port);
        return r;
    }
    // The adapter check works on a serial device only, so any virtual port is refused.
    if (o.command == QLatin1String("adapter") && o.port.startsWith(QLatin1String("virtual:"), Qt::CaseInsensitive)) {
        r.error = QStringLiteral("the adapter check needs a serial device, not %1").arg(o.port);
        return r;
    }
    return r;
}

// For a known subcommand, returns its one line after "Usage: ". For any other value, including an
// empty one, returns every line indented, plus a pointer to per-subcommand help.
QString usageLine(const QString &command)
{
    // Rows are kept in kCommands' order, which is the order of the general usage.
    static const char *const lines[][2] = {
        {"ports", "kalverin-cli ports    [--json]"},
        {"ident", "kalverin-cli ident    --port PORT [--ecu ml41|m15|auto] [--lang en|ru|de] [--json] [--trace FILE] [--force]"},
        {"faults", "kalverin-cli faults   --port PORT [--ecu ...] [--erase] [--guide] [--lang en|ru|de] [--json] [--trace FILE] [--force]"},
        {"switches", "kalverin-cli switches --port PORT [--ecu ...] [--lang en|ru|de] [--json] [--trace FILE] [--force]"},
        {"live", "kalverin-cli live     --port PORT [--ecu ...] [--lang en|ru|de] --params LIST [--sweeps N | --seconds S] [--csv FILE|-] "
                 "[--no-provenance] [--json] [--trace FILE] [--force]"},
        {"eprom", "kalverin-cli eprom    --port PORT [--ecu ...] [--lang en|ru|de] --out FILE [--trace FILE] [--force]"},
        {"actuator", "kalverin-cli actuator injector|adsorber|iac --port PORT [--ecu ...] [--lang en|ru|de] --seconds N [--trace FILE] [--force]"},
        {"check", "kalverin-cli check    idle|o2|coolant|supply|throttle --port PORT [--ecu ...] [--seconds S] [--wait S] "
                  "[--lang en|ru|de] [--json] [--trace FILE] [--force]"},
        {"adapter", "kalverin-cli adapter  --port PORT [--lang en|ru|de] [--json] [--sysfs DIR]"},
    };
    QString all;
    for (const auto &l : lines) {
        // Returns on the first match, so the full list is built only when nothing matches.
        if (command == QLatin1String(l[0]))
            return QStringLiteral("Usage: ") + QString::fromLatin1(l[1]);
        all += QStringLiteral("  ") + QString::fromLatin1(l[1]) + QLatin1Char('\n');
    }
    return QStringLiteral("Usage:\n") + all + QStringLiteral("  kalverin-cli SUBCOMMAND --help");
}

QString helpText(const QString &command)
{
    // The shared exit-status paragraph is added to the general help and to most subcommands';
    // ports ends without it, and adapter states its own statuses.
    const QString statuses = QStringLiteral(
        "\nExit status: 0 success, 1 no connection or connection lost (on standard error: the\n"
        "message, the stage where it stopped and what to check), 2 usage error, 3 a file or\n"
        "standard output cannot be written (with the system's reason), 4 check: not\n"
        "measured, 5 check: [DIFFERS], 129 SIGHUP, 130 Ctrl-C (SIGINT; a cancelled check),\n"
        "131 SIGQUIT, 143 SIGTERM: every signal ends the run cleanly first (actuator off,\n"
        "files written); a live run without --sweeps or --seconds ends so with 0.  141: the\n"
        "reader of standard output closed it (| head), nothing said, as when SIGPIPE ends\n"
        "a program.\n");
    // An empty command gives the general help: usage, one line per subcommand, the global options,
    // then the statuses.
    if (command.isEmpty()) {
        return QStringLiteral("kalverin-cli: the Kalverin tester without a window, for Bosch Motronic ML4.1 / M1.5.\n\n")
            + usageLine(QString()) + QStringLiteral("\n\n"
            "Subcommands:\n"
            "  ports     list the serial ports and the virtual ECUs\n"
            "  ident     read the identification (Bosch, EPROM, alpha code, GM number, ECU, engine)\n"
            "  faults    read the fault memory; --erase erases it and reads again\n"
            "  switches  read the switch states (additional parameters)\n"
            "  live      record live parameters as CSV, or a table on a terminal\n"
            "  eprom     download the 32 KB EPROM image and save it with its description file\n"
            "  actuator  switch an actuator on for N seconds, then off, and read the faults\n"
            "  check     a guided measurement on the live data: idle speed, oxygen sensor,\n"
            "            coolant sensor, supply voltage or throttle switch\n"
            "  adapter   check the serial adapter without an ECU: driver, latency, permission,\n"
            "            baud rates, echo, break\n"
            "\nOptions:\n"
            "  -h, --help    show this text, or a subcommand's after its name\n"
            "  --version     print the program's version\n")
            + statuses;
    }
    QString t = usageLine(command) + QStringLiteral("\n\n");
    // Built from the same table the parser checks against, so a subcommand's help lists exactly
    // the options it accepts.
    const QString options = optionHelpLines(command);
    // The heading is left out when no option row covers the command.
    if (!options.isEmpty())
        t += QStringLiteral("Options:\n") + options;
    // ports and adapter return here, so neither gets the shared status paragraph.
    if (command == QLatin1String("ports"))
        return t + QStringLiteral("\nLists the ports one per line: the name to give to --port, a tab, a description.\n");
    if (command == QLatin1String("adapter"))
        return t + QStringLiteral(
            "\nWithout a car, or with the ignition off: reports the USB driver and chip, the\n"
            "FTDI latency timer, permission to open the port, whether 8861 and 9600 baud are\n"
            "taken and what the driver set, whether our bytes are echoed, and how long the\n"
            "break takes; each with a verdict and what to do.  It sends a few bytes and a\n"
            "short break.  The verdict tags ([OK], [NOTE], [WARNING], [PROBLEM]) and the\n"
            "JSON keys are the same in every language.\n"
            "\nExit status: 0 nothing wrong or only notes, 1 a warning or a problem was found,\n"
            "2 usage error.\n");
    // The remaining subcommands may add a note of their own before the shared statuses; ident and
    // switches add none.
    if (command == QLatin1String("faults"))
        t += QStringLiteral("\nEach line: code, state (status byte, blinking or steady), counter, description;\n"
                            "'No faults stored' when the memory is empty.  With --guide, the lines under a\n"
                            "fault (indented) say when the ECU stores it and what to check, in order.\n");
    else if (command == QLatin1String("live"))
        t += QStringLiteral(
            "\nCSV: '# key: value' lines first (source, port, ecu_type, baud, the identification,\n"
            "program, started; 'source: virtual' marks a virtual ECU), then a header 'time_s'\n"
            "and the parameters' captions, then one row per sweep: seconds since the first\n"
            "sweep (three decimals) and the values as the window shows them, with '.' as\n"
            "decimal separator.  Readers skip the '#' lines with pandas.read_csv(f,\n"
            "comment='#') or R's read.csv(f, comment.char='#'); --no-provenance leaves them\n"
            "out.  Each row is written at once.  With --csv FILE on a terminal, the count of\n"
            "sweeps is shown every 10 seconds.  Cut short by a signal with --sweeps or\n"
            "--seconds, the run ends with 128 + the signal.\n");
    else if (command == QLatin1String("eprom"))
        t += QStringLiteral("\nOn a terminal a progress bar; otherwise a line every 10 % on standard error.\n");
    else if (command == QLatin1String("actuator"))
        t += QStringLiteral("\nOnly with the engine stopped.  Ctrl-C, SIGTERM, SIGHUP or SIGQUIT switches the\n"
                            "actuator off first.\n");
    else if (command == QLatin1String("check"))
        t += QStringLiteral(
            "\nSays what to do at each step (standard output), waits until the live data show the\n"
            "step's conditions, measures, and prints the figures, the reference they were held\n"
            "against and what follows, with a tag that is the same in every language: [AGREES],\n"
            "[DIFFERS] (exit status 5), [FIGURES] (no reference known), [NOT MEASURED] (the\n"
            "conditions never held: exit status 4), [CANCELLED] (Ctrl-C: 130).  Progress goes\n"
            "to standard error.\n"
            "  idle      warm engine idling, 30 s: against 800 +/- 80 rpm when the identification\n"
            "            names a 20NE, C20NE or 20SEH\n"
            "  o2        warm engine at about 2000 rpm, 30 s: crossings of 0.45 V, minimum, maximum\n"
            "  coolant   cold engine, ignition on: coolant against intake air, the ECU's limits\n"
            "  supply    engine stopped, idling, 2000 rpm: charging, fault 49's 17 V\n"
            "  throttle  pedal released, then pressed: the throttle switch's IDLE\n");
    // Every path other than ports and adapter ends with the shared status paragraph.
    return t + statuses;
}

} // namespace kalverin::cli
