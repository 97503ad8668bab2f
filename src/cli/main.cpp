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

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

using namespace kalverin;
using namespace kalverin::cli;

namespace {

// Standard error: what cannot be said there cannot be said anywhere.
void printError(const QString &s)
{
    const QByteArray b = s.toUtf8();
    std::fwrite(b.constData(), 1, static_cast<std::size_t>(b.size()), stderr);
    std::fflush(stderr);
}

// Standard output, with the status a failure ends the program with: 0,
// 3 with the system's reason said, or 141 quietly when the reader left.
int print(const QString &s)
{
    QString reason;
    switch (writeStandardOutput(s.toUtf8(), &reason)) {
    case OutputResult::Ok: return ExitOk;
    case OutputResult::ReaderGone: return ExitPipeClosed;
    case OutputResult::Failed: break;
    }
    printError(QStringLiteral("kalverin-cli: cannot write standard output: %1\n").arg(reason));
    return ExitFile;
}

// A standard stream the shell left closed (`>&-`) would be taken by the
// next file opened - the serial port - and messages meant for the user
// would go to the ECU.  It is held open on /dev/null instead; returns
// whether standard output was closed.
bool holdStandardStreams()
{
#ifdef _WIN32
    // Windows hands a console program its standard handles whatever the
    // shell did; a handle it cannot write is a write error like any other.
    return false;
#else
    bool outClosed = false;
    for (int fd = 0; fd <= 2; ++fd) {
        if (::fcntl(fd, F_GETFD) >= 0 || errno != EBADF)
            continue;
        outClosed = outClosed || fd == STDOUT_FILENO;
        const int n = ::open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
        if (n >= 0 && n != fd) {
            ::dup2(n, fd);
            ::close(n);
        }
    }
    return outClosed;
#endif
}

int listPorts(bool json)
{
    QJsonArray a;
    QString text;
    for (const PortEntry &e : portcatalogue::list()) {
        const bool isVirtual = e.virtualEcu >= 0;
        const QString name = isVirtual ? QLatin1String(portcatalogue::kVirtualNames[e.virtualEcu]) : e.device;
        const QString description = isVirtual ? e.caption : QStringLiteral("serial port");
        if (json)
            a.append(QJsonObject{{QStringLiteral("name"), name},
                                 {QStringLiteral("description"), description},
                                 {QStringLiteral("virtual"), isVirtual}});
        else
            text += name + QLatin1Char('\t') + description + QLatin1Char('\n');
    }
    return print(json ? QString::fromUtf8(QJsonDocument(a).toJson(QJsonDocument::Indented)) : text);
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
        if (const int s = print(QString::fromUtf8(QJsonDocument(list).toJson(QJsonDocument::Indented))))
            return s;
    } else if (const int s = print(formatAdapterReport(items, o.lang))) {
        return s;
    }
    return worstVerdict(items) >= CheckVerdict::Warning ? ExitLink : ExitOk;
}

} // namespace

int main(int argc, char **argv)
{
    const bool stdoutClosed = holdStandardStreams();
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("kalverin-cli"));
    // A closed pipe on standard output is a write error, not a kill.
#ifdef SIGPIPE
    std::signal(SIGPIPE, SIG_IGN);
#endif
    QStringList args = QCoreApplication::arguments();
    args.removeFirst();
    const ParseResult r = parseCommandLine(args);
    if (!r.error.isEmpty() && !r.options.help) {
        printError(QStringLiteral("kalverin-cli: %1\n%2\n").arg(r.error, usageLine(r.options.command)));
        return ExitUsage;
    }
    // Only a recording into a file has no use for standard output; the
    // check is made before the ECU is woken.
    const Options &o = r.options;
    const bool usesStdout = !(o.command == QLatin1String("live") && o.csvGiven && o.csv != QLatin1String("-"))
        || o.help || o.version;
    if (stdoutClosed && usesStdout) {
        printError(QStringLiteral("kalverin-cli: cannot write standard output: %1\n").arg(QString::fromLocal8Bit(std::strerror(EBADF))));
        return ExitFile;
    }
    if (r.options.version)
        return print(QStringLiteral("kalverin-cli %1\n").arg(programVersion()));
    if (r.options.help)
        return print(helpText(r.options.command));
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
