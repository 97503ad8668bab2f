/*
 * Turns the emulator's argument list into a CommandLine holding an EmuConfig, or into one with its
 * error text set. Two tables map each option's spelling to a setter (for options with a value) or
 * to a bool (for flags). A QCommandLineParser is built from those tables, and each option it finds
 * is sent back through them. Settings that depend on each other are resolved afterwards in a fixed
 * order: the drive before the warm-up, the replay trace before the ECU type, and the type defaults
 * before ident, faults and EPROM. Parsing stops at the first problem and returns with error set.
 */
#include "CommandLine.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include "ReplayTrace.h"

#include <cmath>
#include <functional>
#include <map>

namespace kalverin::emu {

// The option list here is written by hand and is separate from the tables in parseCommandLine, so
// an option added there has to be described here as well.
QString usageText()
{
    return QStringLiteral(
        "Usage: kalverin-ecusim --ecu ml41|m15 [options]\n"
        "       kalverin-ecusim --replay TRACE [--replay-timing recorded|fast] [--replay-strict] [options]\n"
        "Emulates a Bosch Motronic ML4.1 or M1.5 ECU with its single-wire adapter on a\n"
        "pseudo-terminal. The first line printed is \"PTY <slave path>\"; open that path\n"
        "with the tester. Runs until interrupted (Ctrl+C, SIGTERM).\n"
        "\n"
        "  --ecu ml41|m15            ECU type (required without --replay): ML4.1 answers at 8861\n"
        "                            baud, M1.5 at 9600\n"
        "  --link PATH               also make a symbolic link PATH to the slave (removed on exit)\n"
        "  --ident BOSCH,EPROM,ALPHA,GM\n"
        "                            identification, e.g. \"0 261 200 104,1 267 357 001,XA,90 000 001\"\n"
        "  --faults LIST|none        fault memory, up to 5 entries CODE:STATUS:COUNT separated by\n"
        "                            commas (decimal, or hex with 0x), e.g. 13:0xE0:3,22:0x60:1\n"
        "  --split-faults            send the fault memory as 13 + 12 bytes in two blocks\n"
        "  --eprom FILE              EPROM image of exactly 32768 bytes (default: built-in pattern)\n"
        "  --realtime                pace every byte at 10 bit times and add ECU delays\n"
        "  --pace-baud N             bit rate used for pacing (default: the line's rate)\n"
        "  --byte-delay MS           ECU inter-byte time with --realtime (default 1)\n"
        "  --block-delay MS          ECU pause before each of its blocks with --realtime (default 15)\n"
        "  --sync-delay MS           pause before the sync byte with --realtime (default 30)\n"
        "  --idle-timeout MS         drop the link when the tester's next block does not start\n"
        "                            within MS after the ECU's block (0: never; default 3000,\n"
        "                            1100 with --realtime)\n"
        "  --trace                   log every block both ways with a timestamp to standard error\n"
        "  --seed N                  seed of the engine model's noise (default 1)\n"
        "\n"
        "The car (for the tester's guided checks):\n"
        "  --drive PHASES            what the mechanic does, from the start of each session:\n"
        "                            off, cold (stopped after standing overnight), idle, pedal\n"
        "                            (pressed and let go every 3 s) or an rpm held, each with\n"
        "                            :SECONDS, the last one lasting, e.g. off:5,idle:10,2000;\n"
        "                            a last word repeat starts the round over; tour: a round of\n"
        "                            about two minutes that meets every guided check (default:\n"
        "                            idling with a rev every 20 s)\n"
        "  --warm-up S               the coolant's warm-up time constant while the engine runs\n"
        "                            (default 90; 10 with --drive tour)\n"
        "  --car-clock N             the car acts N times as fast as the clock (default 1)\n"
        "  --ambient C               air temperature (default 20)\n"
        "  --coolant-start C         coolant temperature at the start (default: the air's)\n"
        "  --idle-rpm N              warm idle speed (default 850)\n"
        "  --o2 KIND                 oxygen sensor: switching (default), stuck (about 0.45 V),\n"
        "                            lean or rich\n"
        "  --coolant-sensor KIND     ok (default), open (reads very cold), short (very hot)\n"
        "  --coolant-offset C        the coolant sensor reads C degrees off (default 0)\n"
        "  --battery V               supply voltage with the engine stopped (default 12.6)\n"
        "  --charge V                supply voltage with the engine running (default 14.0)\n"
        "  --throttle-switch KIND    ok (default), stuck-idle or never-idle\n"
        "\n"
        "Line faults (blocks count from 1 in each session):\n"
        "  --silent-after N          answer nothing after N ECU blocks (the echo stays)\n"
        "  --cut-block N             stop ECU block N after its counter byte\n"
        "  --long-block N            send ECU block N with the length byte 40\n"
        "  --wrong-complement N      send wrong complements for tester block N\n"
        "  --drop-echo N             drop the echo of tester block N\n"
        "  --repeat-sync             send the sync byte twice\n"
        "\n"
        "Replay of a link trace recorded by the tester:\n"
        "  --replay TRACE            answer as the recorded ECU did (the type comes from the trace)\n"
        "  --replay-timing recorded|fast\n"
        "                            the recorded delays (default; implies --realtime) or the\n"
        "                            emulator's own\n"
        "  --replay-strict           a request the recording never saw is refused and the ECU\n"
        "                            falls silent (default: the emulator's model answers it)\n"
        "\n"
        "  -h, --help                show this text\n"
        "  --version                 print the program's version\n");
}

namespace {

// Reads decimal only, because base 10 is forced, so "0x10" fails; both bounds are inclusive and
// *out is left untouched on failure. For example, "70" with 50..4'000'000 stores 70, while "40"
// returns false.
bool toInt(const QString &s, int lo, int hi, int *out)
{
    bool ok = false;
    const int v = s.toInt(&ok, 10);
    if (!ok || v < lo || v > hi)
        return false;
    *out = v;
    return true;
}

// Rejects NaN and infinities as well as out-of-range values; the bounds are inclusive and *out is
// written only on success.
bool toReal(const QString &s, double lo, double hi, double *out)
{
    bool ok = false;
    const double v = s.toDouble(&ok);
    if (!ok || !std::isfinite(v) || v < lo || v > hi)
        return false;
    *out = v;
    return true;
}

// One of the words, by its index into the enum it names.
template <typename E>
bool toKind(const QString &s, std::initializer_list<const char *> words, E *out)
{
    // The index counts the words in order, so the list has to follow the enumerators from 0; for
    // example, "lean" in {"switching", "stuck", "lean", "rich"} gives E(2). Matching is
    // case-sensitive.
    int i = 0;
    for (const char *w : words) {
        if (s == QLatin1String(w)) {
            *out = E(i);
            return true;
        }
        ++i;
    }
    return false;
}

// Like toReal with a fixed inclusive range of 0 to 10000 ms; 0 is accepted, and --idle-timeout
// takes it to mean never.
bool toMs(const QString &s, double *out)
{
    bool ok = false;
    const double v = s.toDouble(&ok);
    if (!ok || !std::isfinite(v) || v < 0 || v > 10000)
        return false;
    *out = v;
    return true;
}

} // namespace

CommandLine parseCommandLine(const QStringList &args)
{
    CommandLine cl;
    QString ecu, ident, faults, eprom;
    bool haveFaults = false;
    // c and eng are references into cl, so every setter writes straight into the result that is
    // returned.
    EmuConfig &c = cl.config;

    using Setter = std::function<bool(const QString &)>;
    // intOpt, msOpt and realOpt bind a destination pointer and its bounds into a Setter; the
    // pointers aim into cl or into locals, and all of them live until this function returns, which
    // outlasts the tables.
    auto intOpt = [](int *dst, int lo, int hi) {
        return Setter([dst, lo, hi](const QString &v) { return toInt(v, lo, hi, dst); });
    };
    auto msOpt = [](double *dst) { return Setter([dst](const QString &v) { return toMs(v, dst); }); };
    // The seed is parsed into a plain int and copied into c.seed only after the type defaults are
    // applied; its range of 0..2e9 fits both int and uint32.
    int seed = 1;
    // Records an explicit --idle-timeout, so that the 1100 ms realtime default is applied only
    // when none was given.
    bool idleGiven = false;
    EngineOptions &eng = c.engine;
    bool coolantStartGiven = false;
    // Kept as text and parsed after all options, so --warm-up overrides the warm-up of --drive
    // tour whatever their order on the line; isNull tells an absent option from an empty one.
    QString driveText, warmUpText;
    auto realOpt = [](double *dst, double lo, double hi) {
        return Setter([dst, lo, hi](const QString &v) { return toReal(v, lo, hi, dst); });
    };
    QString replayTiming; // empty: recorded
    bool replayStrict = false;
    // Each setter returns false for a value it rejects. Some store first and check afterwards
    // (--link, --replay-timing), which is harmless because a rejection ends parsing.
    const std::map<QString, Setter> valued = {
        {QStringLiteral("--ecu"), [&](const QString &v) { ecu = v; return true; }},
        {QStringLiteral("--link"), [&](const QString &v) { cl.linkPath = v; return !v.isEmpty(); }},
        {QStringLiteral("--ident"), [&](const QString &v) { ident = v; return true; }},
        {QStringLiteral("--faults"), [&](const QString &v) { faults = v; haveFaults = true; return true; }},
        {QStringLiteral("--eprom"), [&](const QString &v) { eprom = v; return !v.isEmpty(); }},
        {QStringLiteral("--pace-baud"), intOpt(&c.paceBaud, 50, 4'000'000)},
        {QStringLiteral("--byte-delay"), msOpt(&c.byteDelayMs)},
        {QStringLiteral("--block-delay"), msOpt(&c.blockDelayMs)},
        {QStringLiteral("--sync-delay"), msOpt(&c.syncDelayMs)},
        {QStringLiteral("--idle-timeout"), [&](const QString &v) { idleGiven = true; return toMs(v, &c.idleTimeoutMs); }},
        {QStringLiteral("--seed"), intOpt(&seed, 0, 2'000'000'000)},
        {QStringLiteral("--drive"), [&](const QString &v) { driveText = v; return true; }},
        {QStringLiteral("--warm-up"), [&](const QString &v) { warmUpText = v; return true; }},
        {QStringLiteral("--car-clock"), realOpt(&eng.clockScale, 0.1, 100)},
        {QStringLiteral("--ambient"), realOpt(&eng.ambientC, -40, 60)},
        {QStringLiteral("--coolant-start"), [&](const QString &v) {
             coolantStartGiven = true;
             return toReal(v, -40, 130, &eng.coolantStartC);
         }},
        {QStringLiteral("--idle-rpm"), realOpt(&eng.idleRpm, 300, 3000)},
        {QStringLiteral("--o2"), [&](const QString &v) { return toKind(v, {"switching", "stuck", "lean", "rich"}, &eng.o2); }},
        {QStringLiteral("--coolant-sensor"), [&](const QString &v) {
             return toKind(v, {"ok", "open", "short"}, &eng.coolantSensor);
         }},
        {QStringLiteral("--coolant-offset"), realOpt(&eng.coolantOffsetC, -100, 100)},
        {QStringLiteral("--battery"), realOpt(&eng.batteryV, 5, 17.4)},
        {QStringLiteral("--charge"), realOpt(&eng.chargeV, 5, 17.4)},
        {QStringLiteral("--throttle-switch"), [&](const QString &v) {
             return toKind(v, {"ok", "stuck-idle", "never-idle"}, &eng.throttleSwitch);
         }},
        {QStringLiteral("--replay"), [&](const QString &v) { cl.replayPath = v; return !v.isEmpty(); }},
        {QStringLiteral("--replay-timing"), [&](const QString &v) {
             replayTiming = v;
             return v == QLatin1String("recorded") || v == QLatin1String("fast");
         }},
        {QStringLiteral("--silent-after"), intOpt(&c.silentAfter, 0, 1'000'000)},
        {QStringLiteral("--cut-block"), intOpt(&c.cutBlock, 1, 1'000'000)},
        {QStringLiteral("--long-block"), intOpt(&c.longBlock, 1, 1'000'000)},
        {QStringLiteral("--wrong-complement"), intOpt(&c.wrongComplement, 1, 1'000'000)},
        {QStringLiteral("--drop-echo"), intOpt(&c.dropEcho, 1, 1'000'000)},
    };
    // Both --help and -h point at cl.help; every other flag sets exactly one bool.
    const std::map<QString, bool *> flags = {
        {QStringLiteral("--split-faults"), &c.splitFaults},
        {QStringLiteral("--realtime"), &c.realtime},
        {QStringLiteral("--trace"), &cl.trace},
        {QStringLiteral("--repeat-sync"), &c.repeatSync},
        {QStringLiteral("--replay-strict"), &replayStrict},
        {QStringLiteral("--help"), &cl.help},
        {QStringLiteral("--version"), &cl.version},
        {QStringLiteral("-h"), &cl.help},
    };

    // The tables above name every option; the parser is made from them.
    QCommandLineParser parser;
    // Single-dash words are read as long options, so "-h" reaches the option named "h" that is
    // registered below.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    // QCommandLineOption takes bare names, so "--" is stripped; giving a value name makes each of
    // these options require a value.
    for (const auto &v : valued)
        parser.addOption(QCommandLineOption(v.first.mid(2), QString(), QStringLiteral("VALUE")));
    // Only the "--" flags are registered in this loop; "-h" is skipped here and added as "h" on
    // its own.
    for (const auto &f : flags)
        if (f.first.startsWith(QLatin1String("--")))
            parser.addOption(QCommandLineOption(f.first.mid(2)));
    parser.addOption(QCommandLineOption(QStringLiteral("h")));
    // parse expects the program name first, so one is put in front of args; unknown options and
    // missing values fail at this point.
    if (!parser.parse(QStringList{QStringLiteral("kalverin-ecusim")} + args)) {
        cl.error = parser.errorText();
        return cl;
    }
    if (!parser.positionalArguments().isEmpty()) {
        cl.error = QStringLiteral("unexpected argument: %1").arg(parser.positionalArguments().first());
        return cl;
    }
    // Every name the parser accepts came from the two tables, so mapping "h" back to "-h" and the
    // rest back to "--name" always finds a key, and valued.at cannot miss.
    for (const QString &n : parser.optionNames()) {
        const QString name = n == QLatin1String("h") ? QStringLiteral("-h") : QLatin1String("--") + n;
        if (auto f = flags.find(name); f != flags.end()) {
            *f->second = true;
            continue;
        }
        const QStringList values = parser.values(n);
        const QString value = values.last();   // the last one given counts, as before
        // The first rejected value ends parsing with the option's full spelling in the message.
        if (!valued.at(name)(value)) {
            cl.error = QStringLiteral("bad value for %1: \"%2\"").arg(name, value);
            return cl;
        }
    }
    // With help set, the later checks, such as the required --ecu, are skipped, so --help works on
    // its own.
    if (cl.help)
        return cl;
    // The drive first: "tour" brings its own warm-up, which --warm-up overrides.
    if (!driveText.isNull()) {
        QString why;
        // parseDrive fills the drive settings, and possibly the warm-up, into eng, and explains a
        // rejection in why.
        if (!parseDrive(driveText, &eng, &why)) {
            cl.error = QStringLiteral("bad value for --drive: \"%1\": %2").arg(driveText, why);
            return cl;
        }
    }
    // Applied after the drive, so an explicit warm-up of 1..3600 s wins over the one "tour" sets.
    if (!warmUpText.isNull() && !toReal(warmUpText, 1, 3600, &eng.warmUpS)) {
        cl.error = QStringLiteral("bad value for --warm-up: \"%1\"").arg(warmUpText);
        return cl;
    }

    std::shared_ptr<ReplayScript> script;
    if (!cl.replayPath.isEmpty()) {
        script = std::make_shared<ReplayScript>();
        QString why;
        // A trace that cannot be read sets badTrace as well as error.
        if (!loadReplayTrace(cl.replayPath, script.get(), &why)) {
            cl.error = QStringLiteral("%1: %2").arg(cl.replayPath, why);
            cl.badTrace = true;
            return cl;
        }
        // Any recorded type other than M1.5, EcuNone included, reads as "ml41" here; traced is
        // used only once the type is known.
        const QString traced = script->ecu == EcuM15 ? QStringLiteral("m15") : QStringLiteral("ml41");
        // A trace with no connection cannot name the type, so --ecu has to supply it.
        if (script->ecu == EcuNone) {
            if (ecu.isEmpty()) {
                cl.error = QStringLiteral("%1 records no connection: name the type with --ecu").arg(cl.replayPath);
                return cl;
            }
        } else if (ecu.isEmpty()) {
            ecu = traced;
        } else if (ecu.toLower() != traced) {
            cl.error = QStringLiteral("--ecu %1 but %2 records %3").arg(ecu, cl.replayPath,
                                                                        script->ecu == EcuM15 ? "M1.5" : "ML4.1");
            return cl;
        }
        c.replay = script;
        c.replayStrict = replayStrict;
        // Anything but "fast", including no --replay-timing at all, means recorded timing, and
        // recorded timing turns on realtime pacing.
        c.replayRecordedTiming = replayTiming != QLatin1String("fast");
        if (c.replayRecordedTiming)
            c.realtime = true;
    } else if (replayStrict || !replayTiming.isEmpty()) {
        cl.error = QStringLiteral("--replay-timing and --replay-strict need --replay TRACE");
        return cl;
    }

    // The type is matched without regard to case; an empty value means --ecu was neither given nor
    // taken from a trace.
    const QString e = ecu.toLower();
    if (e == QLatin1String("ml41"))
        c.ecu = EcuML41;
    else if (e == QLatin1String("m15"))
        c.ecu = EcuM15;
    else {
        cl.error = ecu.isEmpty() ? QStringLiteral("--ecu ml41|m15 is required")
                                 : QStringLiteral("bad value for --ecu: \"%1\" (use ml41 or m15)").arg(ecu);
        return cl;
    }
    // Type defaults first, then what was given.
    const EmuConfig d = defaultConfig(c.ecu);
    c.ident = d.ident;
    c.faults = d.faults;
    c.seed = std::uint32_t(seed);
    // Applied after all options, so the coolant starts at the given ambient temperature whatever
    // order --ambient came in.
    if (!coolantStartGiven)
        eng.coolantStartC = eng.ambientC;
    // realtime may have been set by --realtime or by recorded replay timing; an explicit
    // --idle-timeout, even 0, is kept.
    if (c.realtime && !idleGiven)
        c.idleTimeoutMs = 1100.0; // as a real unit
    // ident, faults and the EPROM file are parsed last, against the type's defaults; each may set
    // cl.error, and haveFaults lets an explicitly empty --faults reach parseFaults.
    if (!ident.isEmpty() && !parseIdent(ident, &c.ident, &cl.error))
        return cl;
    if (haveFaults && !parseFaults(faults, &c.faults, &cl.error))
        return cl;
    if (!eprom.isEmpty() && !loadEpromFile(eprom, &c.eprom, &cl.error))
        return cl;
    return cl;
}

} // namespace kalverin::emu
