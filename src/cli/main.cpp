// kalverin-cli: the tester without a window.
#include "AdapterCheck.h"
#include "AdapterCheckTexts.h"
#include "CliOptions.h"
#include "CliRunner.h"
#include "PortCatalogue.h"
#include "Translations.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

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

int listPorts(bool json)
{
    QJsonArray a;
    for (const PortEntry &e : portcatalogue::list()) {
        const bool isVirtual = e.virtualEcu >= 0;
        const QString name = isVirtual ? QLatin1String(portcatalogue::kVirtualNames[e.virtualEcu]) : e.device;
        const QString description = isVirtual ? e.caption : QStringLiteral("serial port");
        if (json)
            a.append(QJsonObject{{QStringLiteral("name"), name},
                                 {QStringLiteral("description"), description},
                                 {QStringLiteral("virtual"), isVirtual}});
        else
            print(stdout, name + QLatin1Char('\t') + description + QLatin1Char('\n'));
    }
    if (json)
        print(stdout, QString::fromUtf8(QJsonDocument(a).toJson(QJsonDocument::Indented)));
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
    if (o.json) {
        QJsonArray list;
        for (const AdapterCheckItem &i : items)
            list.append(QJsonObject{{QStringLiteral("id"), i.id},
                                    {QStringLiteral("verdict"), adapterVerdictTag(i.verdict)},
                                    {QStringLiteral("found"), adapterText(i.found, o.lang)},
                                    {QStringLiteral("todo"), adapterText(i.todo, o.lang)},
                                    {QStringLiteral("values"), QJsonObject::fromVariantMap(i.values)}});
        print(stdout, QString::fromUtf8(QJsonDocument(list).toJson(QJsonDocument::Indented)));
    } else {
        print(stdout, formatAdapterReport(items, o.lang));
    }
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
    installTranslations(r.options.lang);
    if (r.options.command == QLatin1String("ports"))
        return listPorts(r.options.json);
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
