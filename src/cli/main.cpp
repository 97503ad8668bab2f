// kalverin-cli: the tester without a window.
#include "AdapterCheck.h"
#include "CliOptions.h"
#include "CliRunner.h"
#include "PortCatalogue.h"

#include <QCoreApplication>

#include <csignal>
#include <cstdio>

using namespace kalverin;
using namespace kalverin::cli;

namespace {

void print(std::FILE *f, const QString &s)
{
    const QByteArray b = s.toUtf8();
    std::fwrite(b.constData(), 1, static_cast<std::size_t>(b.size()), f);
    std::fflush(f);
}

int listPorts()
{
    for (const PortEntry &e : portcatalogue::list()) {
        if (e.virtualEcu >= 0)
            print(stdout, QLatin1String(portcatalogue::kVirtualNames[e.virtualEcu]) + QLatin1Char('\t') + e.caption
                              + QLatin1Char('\n'));
        else
            print(stdout, e.device + QStringLiteral("\tserial port\n"));
    }
    return ExitOk;
}

// The adapter check needs no ECU and no session: it reports what it found
// and ends with 1 when something may keep the link from working.
int checkAdapterPort(const Options &o)
{
    AdapterCheckOptions a;
    a.port = o.port;
    a.sysfsRoot = o.sysfsRoot;
    const std::vector<AdapterCheckItem> items = checkAdapter(a);
    const QString language = o.lang == Lang::Russian ? QStringLiteral("RUS") : QStringLiteral("ENG");
    print(stdout, formatAdapterReport(items, language));
    return worstVerdict(items) >= CheckVerdict::Warning ? ExitLink : ExitOk;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("kalverin-cli"));
    // A closed pipe on standard output is a write error, not a kill.
    std::signal(SIGPIPE, SIG_IGN);
    QStringList args = QCoreApplication::arguments();
    args.removeFirst();
    const ParseResult r = parseCommandLine(args);
    if (r.options.version) {
        print(stdout, QStringLiteral("kalverin-cli %1\n").arg(programVersion()));
        return ExitOk;
    }
    if (r.options.help) {
        print(stdout, helpText(r.options.command));
        return ExitOk;
    }
    if (!r.error.isEmpty()) {
        print(stderr, QStringLiteral("kalverin-cli: %1\n%2\n").arg(r.error, usageLine(r.options.command)));
        return ExitUsage;
    }
    if (r.options.command == QLatin1String("ports"))
        return listPorts();
    if (r.options.command == QLatin1String("adapter"))
        return checkAdapterPort(r.options);

    SignalPipe signals_;
    Runner runner(r.options);
    QObject::connect(&signals_, &SignalPipe::signalled, &runner, [&runner](int signo) { runner.interrupt(signo); });
    const int pre = runner.prepare();
    if (pre >= 0)
        return pre;
    QMetaObject::invokeMethod(&runner, &Runner::start, Qt::QueuedConnection);
    return app.exec();
}
