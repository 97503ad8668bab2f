// kalverin-dbstub: a stand-in for the workshop database application.  It
// offers the org.brevik.IBrevikDB interface on the session bus (or on the
// bus that activated it), records every call as one JSON line, and can be
// told to fail chosen calls.  See docs/workshop-database.md.
//
// It keeps its own copy of the contract's names and signatures on purpose:
// a mistake on the tester's side then shows up as a rejected call.

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QSocketNotifier>
#include <QTimer>

#include <csignal>
#include <cstdio>
#include <sys/socket.h>
#include <unistd.h>

namespace {

const QString kService = QStringLiteral("org.brevik.BrevikDB");
const QString kPath = QStringLiteral("/org/brevik/BrevikDB");
const QString kInterface = QStringLiteral("org.brevik.IBrevikDB");

struct Operation {
    const char *name;
    const char *signature;
    const char *introspection; // the <arg> elements
};

// In the order of the application's method table.
const Operation kOperations[] = {
    {"SetLanguage", "i", R"(<arg name="language" type="i" direction="in"/>)"},
    {"PutEcu", "sssvsvsv",
     R"(<arg name="ecu" type="s" direction="in"/>)"
     R"(<arg name="boschNumber" type="s" direction="in"/>)"
     R"(<arg name="eprom" type="s" direction="in"/>)"
     R"(<arg name="reserved1" type="v" direction="in"/>)"
     R"(<arg name="make" type="s" direction="in"/>)"
     R"(<arg name="reserved2" type="v" direction="in"/>)"
     R"(<arg name="engine" type="s" direction="in"/>)"
     R"(<arg name="reserved3" type="v" direction="in"/>)"},
    {"PutFaults", "s", R"(<arg name="faults" type="s" direction="in"/>)"},
    {"Open", "", ""},
    {"Close", "", ""},
    {"Show", "", ""},
};

QJsonValue toJson(const QVariant &value)
{
    if (value.canConvert<QDBusVariant>() && value.userType() == qMetaTypeId<QDBusVariant>())
        return QJsonObject{{QStringLiteral("variant"),
                            toJson(qvariant_cast<QDBusVariant>(value).variant())}};
    return QJsonValue::fromVariant(value);
}

class BrevikStub : public QDBusVirtualObject {
public:
    BrevikStub(QString interfaceName, QString logFile, QSet<QString> failing,
               QString failMessage)
        : m_interface(std::move(interfaceName)), m_logFile(std::move(logFile)),
          m_failing(std::move(failing)), m_failMessage(std::move(failMessage))
    {
    }

    QString introspect(const QString &path) const override
    {
        if (path != kPath)
            return {};
        QString xml = QStringLiteral("<interface name=\"%1\">").arg(m_interface);
        for (const Operation &op : kOperations)
            xml += QStringLiteral("<method name=\"%1\">%2</method>")
                       .arg(QLatin1String(op.name), QLatin1String(op.introspection));
        return xml + QStringLiteral("</interface>");
    }

    bool handleMessage(const QDBusMessage &message, const QDBusConnection &connection) override
    {
        if (message.interface() != m_interface && !message.interface().isEmpty())
            return false;
        const Operation *op = nullptr;
        for (const Operation &candidate : kOperations)
            if (message.member() == QLatin1String(candidate.name))
                op = &candidate;
        if (!op)
            return false;

        QJsonArray args;
        for (const QVariant &arg : message.arguments())
            args.append(toJson(arg));
        record(QJsonObject{{QStringLiteral("call"), message.member()},
                           {QStringLiteral("signature"), message.signature()},
                           {QStringLiteral("args"), args}});

        if (message.signature() != QLatin1String(op->signature)) {
            connection.send(message.createErrorReply(
                QStringLiteral("org.freedesktop.DBus.Error.InvalidArgs"),
                QStringLiteral("%1 expects (%2), got (%3)")
                    .arg(message.member(), QLatin1String(op->signature), message.signature())));
        } else if (m_failing.contains(message.member())) {
            connection.send(message.createErrorReply(
                QStringLiteral("org.brevik.BrevikDB.Error.Failed"),
                m_failMessage.isEmpty()
                    ? QStringLiteral("Brevik DB: %1 failed").arg(message.member())
                    : m_failMessage));
        } else {
            connection.send(message.createReply());
        }
        return true;
    }

private:
    void record(const QJsonObject &entry)
    {
        const QByteArray line = QJsonDocument(entry).toJson(QJsonDocument::Compact) + '\n';
        // Written before the reply goes out, so a caller that got its reply
        // finds the line in the file.
        if (!m_logFile.isEmpty()) {
            QFile file(m_logFile);
            if (file.open(QIODevice::WriteOnly | QIODevice::Append))
                file.write(line);
        }
        std::fwrite(line.constData(), 1, std::size_t(line.size()), stdout);
        std::fflush(stdout);
    }

    QString m_interface;
    QString m_logFile;
    QSet<QString> m_failing;
    QString m_failMessage;
};

int signalPipe[2] = {-1, -1};

void onSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] ssize_t ignored = ::write(signalPipe[1], &byte, 1);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("kalverin-dbstub"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Stand-in workshop database: offers org.brevik.IBrevikDB at /org/brevik/BrevikDB "
        "as org.brevik.BrevikDB and records every call as a JSON line."));
    parser.addHelpOption();
    const QCommandLineOption logOption(QStringLiteral("log"),
                                       QStringLiteral("Append each call to <file>."),
                                       QStringLiteral("file"));
    const QCommandLineOption failOption(
        QStringLiteral("fail"), QStringLiteral("Answer calls of <operation> with an error (repeatable)."),
        QStringLiteral("operation"));
    const QCommandLineOption messageOption(QStringLiteral("fail-message"),
                                           QStringLiteral("Error text of failed calls."),
                                           QStringLiteral("text"));
    const QCommandLineOption interfaceOption(
        QStringLiteral("interface"),
        QStringLiteral("Offer the operations under another interface name (to try a wrong "
                       "application)."),
        QStringLiteral("name"), kInterface);
    parser.addOptions({logOption, failOption, messageOption, interfaceOption});
    parser.process(app);

    // Started by bus activation: answer on the bus that started us.
    const QByteArray starter = qgetenv("DBUS_STARTER_ADDRESS");
    QDBusConnection bus = starter.isEmpty()
        ? QDBusConnection::sessionBus()
        : QDBusConnection::connectToBus(QString::fromLocal8Bit(starter),
                                        QStringLiteral("starter"));
    if (!bus.isConnected()) {
        std::fprintf(stderr, "kalverin-dbstub: no D-Bus connection: %s\n",
                     qPrintable(bus.lastError().message()));
        return 2;
    }

    const QStringList failing = parser.values(failOption);
    BrevikStub stub(parser.value(interfaceOption), parser.value(logOption),
                    QSet<QString>(failing.begin(), failing.end()), parser.value(messageOption));
    if (!bus.registerVirtualObject(kPath, &stub)) {
        std::fprintf(stderr, "kalverin-dbstub: cannot register %s\n", qPrintable(kPath));
        return 2;
    }
    if (!bus.registerService(kService)) {
        std::fprintf(stderr, "kalverin-dbstub: cannot own %s: %s\n", qPrintable(kService),
                     qPrintable(bus.lastError().message()));
        return 2;
    }

    // Quit cleanly on SIGTERM / SIGINT so the name is released at once.
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, signalPipe) == 0) {
        auto *notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, &app);
        QObject::connect(notifier, &QSocketNotifier::activated, &app, &QCoreApplication::quit);
        std::signal(SIGTERM, onSignal);
        std::signal(SIGINT, onSignal);
    }
    // A bus that goes away (a test's private bus daemon ending) ends the stub.
    QTimer busWatch;
    QObject::connect(&busWatch, &QTimer::timeout, &app, [&bus, &app] {
        if (!bus.isConnected())
            app.quit();
    });
    busWatch.start(500);
    std::fprintf(stderr, "kalverin-dbstub: ready\n");
    const int rc = app.exec();
    bus.unregisterService(kService);
    return rc;
}
