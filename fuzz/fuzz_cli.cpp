// The kalverin-cli command line on arbitrary arguments (the input split at
// NUL bytes).  An accepted line must hold what the run relies on, and the
// same options said in their plainest form must read back the same.
#include <CliOptions.h>
#include <ParamSelection.h>

#include <cmath>
#include <cstdlib>

using namespace kalverin;
using namespace kalverin::cli;

namespace {

bool same(const Options &a, const Options &b)
{
    return a.command == b.command && a.help == b.help && a.port == b.port && a.ecu == b.ecu && a.lang == b.lang
        && a.json == b.json && a.erase == b.erase && a.params == b.params && a.sweeps == b.sweeps
        && a.seconds == b.seconds && a.csvGiven == b.csvGiven && a.csv == b.csv && a.out == b.out
        && a.actuator == b.actuator;
}

QStringList plainForm(const Options &o)
{
    QStringList a{o.command};
    if (o.command == QLatin1String("actuator"))
        a << QStringList{QStringLiteral("injector"), QStringLiteral("adsorber"), QStringLiteral("iac")}[o.actuator];
    if (!o.port.isEmpty())
        a << QStringLiteral("--port=") + o.port;
    if (o.ecu != SettingAuto)
        a << QStringLiteral("--ecu=") + (o.ecu == SettingML41 ? QStringLiteral("ml41") : QStringLiteral("m15"));
    if (o.lang == Lang::Russian)
        a << QStringLiteral("--lang=ru");
    if (o.json)
        a << QStringLiteral("--json");
    if (o.erase)
        a << QStringLiteral("--erase");
    if (!o.params.isEmpty()) {
        QStringList names;
        for (int c : o.params)
            names << paramFlagName(c);
        a << QStringLiteral("--params=") + names.join(QLatin1Char(','));
    }
    if (o.sweeps > 0)
        a << QStringLiteral("--sweeps=%1").arg(o.sweeps);
    if (o.seconds > 0)
        a << QStringLiteral("--seconds=") + QString::number(o.seconds, 'g', 17);
    if (o.csvGiven)
        a << QStringLiteral("--csv=") + o.csv;
    if (!o.out.isEmpty())
        a << QStringLiteral("--out=") + o.out;
    return a;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    QStringList args;
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    if (!bytes.isEmpty())
        for (const QByteArray &part : bytes.split('\0'))
            args << QString::fromUtf8(part);
    const ParseResult r = parseCommandLine(args);
    const Options &o = r.options;
    if (!r.error.isEmpty()) {
        if (o.help)
            std::abort();
        return 0;
    }
    if (o.help) {
        if (helpText(o.command).isEmpty())
            std::abort();
        return 0;
    }
    static const QStringList commands = {QStringLiteral("ports"), QStringLiteral("ident"), QStringLiteral("faults"),
                                         QStringLiteral("switches"), QStringLiteral("live"), QStringLiteral("eprom"),
                                         QStringLiteral("actuator")};
    if (!commands.contains(o.command) || usageLine(o.command).isEmpty())
        std::abort();
    if (o.command != QLatin1String("ports") && (o.port.isEmpty() || o.port != o.port.trimmed()))
        std::abort();
    if (o.ecu != SettingAuto && o.ecu != SettingML41 && o.ecu != SettingM15)
        std::abort();
    if (o.command == QLatin1String("live")) {
        if (o.params.isEmpty() || o.params.size() > kMaxSelected || (o.sweeps > 0 && o.seconds > 0))
            std::abort();
        for (qsizetype i = 0; i < o.params.size(); ++i)
            if (o.params[i] < 0 || o.params[i] >= kParamCount || (i > 0 && o.params[i - 1] >= o.params[i]))
                std::abort();
        if (o.sweeps < 0 || o.seconds < 0 || !std::isfinite(o.seconds) || (o.csvGiven && o.csv.isEmpty()))
            std::abort();
    } else if (!o.params.isEmpty() || o.sweeps != 0 || o.csvGiven) {
        std::abort();
    }
    if (o.command == QLatin1String("actuator")
        && (o.actuator < 0 || o.actuator > 2 || o.seconds < 1 || o.seconds > 10 || o.seconds != std::floor(o.seconds)))
        std::abort();
    if (o.command != QLatin1String("actuator") && o.actuator != -1)
        std::abort();
    if (o.command == QLatin1String("eprom") && o.out.trimmed().isEmpty())
        std::abort();

    const ParseResult again = parseCommandLine(plainForm(o));
    if (!again.error.isEmpty() || !same(again.options, o))
        std::abort();
    return 0;
}
