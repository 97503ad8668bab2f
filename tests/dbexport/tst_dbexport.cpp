// The workshop-database export against the reference service
// kalverin-dbstub on a real D-Bus session bus (run under dbus-run-session).

#include "DbExport.h"

#include <QDBusConnectionInterface>
#include <QDBusReply>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>


using namespace kalverin;

// Checks the database export against a stub service on the session bus. Each test row starts the
// stub with a fresh call log, runs one DbExport operation, and compares the calls the stub logged,
// read back as "Name [json args]" strings, with the texts captured by a message sink. init picks
// the log file and cleanup stops the stub and waits for its bus name to vanish, so every row
// begins with the name unowned. The text helpers are checked without any bus, and the last test
// runs its own dbus-daemon to cover starting the service on demand. The two metatype declarations
// let data tables carry identification values and fault-row lists.
Q_DECLARE_METATYPE(kalverin::DbIdent)
Q_DECLARE_METATYPE(QList<kalverin::DbFaultRow>)

namespace {

// Bus name the tests check on the session bus. It must match the Name= line written into the
// activation file in activatableServiceIsStarted.
const QString kService = QStringLiteral("org.brevik.BrevikDB");
// Path is fixed at compile time from the build directory macro. initTestCase fails at once if the
// binary is absent.
const QString kStub = QStringLiteral(KALVERIN_BINARY_DIR "/bin/kalverin-dbstub");

// Sink that records each shown text in order, so tests can compare exact lists. In these tests,
// not-installed notices arrive as messages and failed-call texts arrive as errors.
struct CapturedMessages : DbMessageSink {
    QStringList messages;
    QStringList errors;
    void showMessage(const QString &text) override { messages.append(text); }
    void showError(const QString &text) override { errors.append(text); }
};

// One recorded call as "Name" plus its arguments in JSON.
QString callText(const QString &name, const QJsonArray &args = {})
{
    // For example, callText("SetLanguage", {2}) gives "SetLanguage [2]" and callText("Open") gives
    // "Open []", because an empty array serializes compactly as []. Expected and logged calls are
    // both built here, so their formatting always matches.
    return name + QLatin1Char(' ') + QString::fromUtf8(QJsonDocument(args).toJson(QJsonDocument::Compact));
}

QJsonObject emptyPosition()
{
    // Placeholder passed where PutEcu takes a position: the object {"variant":0}, embedded
    // compactly inside the argument array.
    return QJsonObject{{QStringLiteral("variant"), 0}};
}

// Reads the stub's log, one JSON object per line with "call" and "args". A log that cannot be
// opened yields an empty list, which is how tests see that no call reached the stub.
QStringList readCalls(const QString &logFile)
{
    QStringList calls;
    QFile file(logFile);
    if (!file.open(QIODevice::ReadOnly))
        return calls;
    while (!file.atEnd()) {
        const QByteArray line = file.readLine().trimmed();
        // Lines are trimmed first, so a trailing newline or blank line adds no entry.
        if (line.isEmpty())
            continue;
        const QJsonObject entry = QJsonDocument::fromJson(line).object();
        calls.append(callText(entry.value(QStringLiteral("call")).toString(),
                              entry.value(QStringLiteral("args")).toArray()));
    }
    return calls;
}

// Gone, or ended and waiting to be reaped.
bool processEnded(qint64 pid)
{
    // Relies on the Linux /proc layout. A stat file that cannot be opened means the process no
    // longer exists.
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    const QByteArray text = stat.readAll();
    // The state letter follows ") " after the command name, which sits in parentheses and may
    // itself contain ')'. That is why the last ')' is used. For "4711 (kalverin-dbstub) Z 1 ..."
    // the character two past it is "Z", so the process counts as ended.
    const int close = text.lastIndexOf(')');
    return close < 0 || text.mid(close + 2, 1) == "Z";
}

// Keeps only the text before the first space, so "PutEcu [\"a\",...]" becomes "PutEcu". Used where
// only the order of calls matters, not their arguments.
QStringList callNames(const QStringList &calls)
{
    QStringList names;
    for (const QString &call : calls)
        names.append(call.section(QLatin1Char(' '), 0, 0));
    return names;
}

} // namespace

class TestDbExport : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void faultText_data();
    void faultText();
    void notInstalledText_data();
    void notInstalledText();

    void openDatabaseCallsFourOperations_data();
    void openDatabaseCallsFourOperations();
    void sendIdentificationPassesEightArguments_data();
    void sendIdentificationPassesEightArguments();
    void sendFaultsJoinsRows_data();
    void sendFaultsJoinsRows();

    void missingServiceShowsMessageOnly_data();
    void missingServiceShowsMessageOnly();
    void wrongInterfaceCountsAsMissing();
    void noBusCountsAsMissing();

    void failingCallSkipsTheRest_data();
    void failingCallSkipsTheRest();

    void linkIsKeptAndReplacedByNextPress();
    void activatableServiceIsStarted_data();
    void activatableServiceIsStarted();

private:
    void startStub(const QStringList &extraArgs = {});
    void stopStub();

    // Lives for the whole run, so every log file and activation directory of every row shares it.
    QTemporaryDir m_dir;
    // Log file for the current row, passed to the stub with --log.
    QString m_log;
    // Stub started by this test process. The bus-activated stub in the last test is not held here.
    QProcess m_stub;
};

void TestDbExport::initTestCase()
{
    QVERIFY2(QFile::exists(kStub), qPrintable(kStub));
    QVERIFY2(QDBusConnection::sessionBus().isConnected(),
             "needs a session bus: run under dbus-run-session");
    QVERIFY(m_dir.isValid());
}

void TestDbExport::init()
{
    // The counter gives each row its own file, calls-1.log, calls-2.log and so on, so calls logged
    // in an earlier row cannot show up in a later comparison.
    static int round = 0;
    m_log = m_dir.filePath(QStringLiteral("calls-%1.log").arg(++round));
}

void TestDbExport::cleanup()
{
    // Runs after every row, including rows that never started the stub. In those rows it only
    // waits for the name to be unowned on the session bus.
    stopStub();
}

void TestDbExport::startStub(const QStringList &extraArgs)
{
    m_stub.setProgram(kStub);
    // The stub's stderr is forwarded so its diagnostics appear in the test output.
    m_stub.setArguments(QStringList{QStringLiteral("--log"), m_log} + extraArgs);
    m_stub.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_stub.start();
    QVERIFY(m_stub.waitForStarted(20000));
    QDBusConnectionInterface *bus = QDBusConnection::sessionBus().interface();
    // Waits for the name to be registered, not just for the process to start. Otherwise the first
    // DbExport call could find no owner and return NotInstalled.
    QTRY_VERIFY_WITH_TIMEOUT(bus->isServiceRegistered(kService).value(), 30000);
}

void TestDbExport::stopStub()
{
    if (m_stub.state() != QProcess::NotRunning) {
        // Sends a polite termination first and kills the process only if it is still running after
        // 20 s.
        m_stub.terminate();
        if (!m_stub.waitForFinished(20000)) {
            m_stub.kill();
            m_stub.waitForFinished(20000);
        }
    }
    QDBusConnectionInterface *bus = QDBusConnection::sessionBus().interface();
    // Waits until the bus drops the name. The next row's "name is free" check, and the new-owner
    // comparison in linkIsKeptAndReplacedByNextPress, then cannot race the old process.
    QTRY_VERIFY_WITH_TIMEOUT(!bus->isServiceRegistered(kService).value(), 30000);
}

void TestDbExport::faultText_data()
{
    QTest::addColumn<QList<DbFaultRow>>("rows");
    QTest::addColumn<QString>("expected");
    // An empty list yields an empty string.
    QTest::newRow("none") << QList<DbFaultRow>{} << QString();
    QTest::newRow("one, no break") << QList<DbFaultRow>{{"21", "Idle switch"}}
                                   << QStringLiteral("21 Idle switch");
    // Rows are joined with LF followed by CR, and each row is the code, a space and the
    // description.
    QTest::newRow("two, LF CR between")
        << QList<DbFaultRow>{{"13", "Oxygen sensor"}, {"24", "Vehicle speed sensor"}}
        << QStringLiteral("13 Oxygen sensor\n\r24 Vehicle speed sensor");
    // An empty description keeps the separating space, giving "14 ".
    QTest::newRow("three, empty description")
        << QList<DbFaultRow>{{"13", "a"}, {"14", ""}, {"15", "c"}}
        << QStringLiteral("13 a\n\r14 \n\r15 c");
}

void TestDbExport::faultText()
{
    QFETCH(QList<DbFaultRow>, rows);
    QFETCH(QString, expected);
    QCOMPARE(DbExport::faultText(rows), expected);
}

void TestDbExport::notInstalledText_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("expected");
    // Only the exact uppercase "RUS" selects Russian. Lowercase and empty settings fall back to
    // English, as the next rows show.
    QTest::newRow("RUS") << "RUS" << QStringLiteral("Приложение Brevik DB не установлено");
    QTest::newRow("ENG") << "ENG" << "Application Brevik DB was not installed";
    QTest::newRow("rus is English") << "rus" << "Application Brevik DB was not installed";
    QTest::newRow("empty is English") << "" << "Application Brevik DB was not installed";
}

void TestDbExport::notInstalledText()
{
    QFETCH(QString, language);
    QFETCH(QString, expected);
    QCOMPARE(DbExport::notInstalledText(langFromSetting(language)), expected);
}

void TestDbExport::openDatabaseCallsFourOperations_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<int>("languageCode");
    // SetLanguage receives 1 for Russian and 2 for English. The "rus" row gets 2 because the
    // setting is matched case-sensitively.
    QTest::newRow("RUS") << "RUS" << 1;
    QTest::newRow("ENG") << "ENG" << 2;
    QTest::newRow("rus") << "rus" << 2;
}

void TestDbExport::openDatabaseCallsFourOperations()
{
    QFETCH(QString, language);
    QFETCH(int, languageCode);
    startStub();
    CapturedMessages shown;
    DbExport db(shown);
    QCOMPARE(db.openDatabase(langFromSetting(language)), DbExport::Result::Done);
    // Opening the database means exactly these four calls in this order, with no data call between
    // SetLanguage and Close.
    const QStringList expected{callText("Open"), callText("Show"),
                               callText("SetLanguage", {languageCode}), callText("Close")};
    QCOMPARE(readCalls(m_log), expected);
    QVERIFY(shown.messages.isEmpty());
    QVERIFY(shown.errors.isEmpty());
}

void TestDbExport::sendIdentificationPassesEightArguments_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<int>("languageCode");
    QTest::addColumn<DbIdent>("ident");
    QTest::newRow("English")
        << "ENG" << 2 << DbIdent{"Motronic ML4.1", "0261200520", "1267357069", "C20NE"};
    QTest::newRow("Russian, Cyrillic texts")
        << "RUS" << 1
        << DbIdent{QStringLiteral("Мотроник ML4.1"), "0261200520", "1267357069",
                   QStringLiteral("Двигатель C20NE")};
    // An empty identification is still sent as eight arguments, the text ones being empty strings.
    QTest::newRow("empty boxes") << "ENG" << 2 << DbIdent{};
}

void TestDbExport::sendIdentificationPassesEightArguments()
{
    QFETCH(QString, language);
    QFETCH(int, languageCode);
    QFETCH(DbIdent, ident);
    startStub();
    CapturedMessages shown;
    DbExport db(shown);
    QCOMPARE(db.sendIdentification(langFromSetting(language), ident), DbExport::Result::Done);
    // PutEcu takes, in order: ECU text, number, EPROM, empty position, a fixed make string, empty
    // position, engine, empty position.
    const QJsonArray eight{ident.ecu,       ident.boschNumber, ident.eprom,  emptyPosition(),
                           "Opel",          emptyPosition(),   ident.engine, emptyPosition()};
    const QStringList expected{callText("Open"), callText("Show"),
                               callText("SetLanguage", {languageCode}),
                               callText("PutEcu", eight), callText("Close")};
    QCOMPARE(readCalls(m_log), expected);
    QVERIFY(shown.messages.isEmpty());
    QVERIFY(shown.errors.isEmpty());
}

void TestDbExport::sendFaultsJoinsRows_data()
{
    QTest::addColumn<QList<DbFaultRow>>("rows");
    QTest::addColumn<QString>("sent");
    QTest::newRow("two rows")
        << QList<DbFaultRow>{{"13", "Oxygen sensor"}, {"24", QStringLiteral("Датчик скорости")}}
        << QStringLiteral("13 Oxygen sensor\n\r24 Датчик скорости");
    // An empty fault list still makes a PutFaults call, carrying an empty string.
    QTest::newRow("empty list") << QList<DbFaultRow>{} << QString();
}

void TestDbExport::sendFaultsJoinsRows()
{
    QFETCH(QList<DbFaultRow>, rows);
    QFETCH(QString, sent);
    startStub();
    CapturedMessages shown;
    DbExport db(shown);
    QCOMPARE(db.sendFaults(Lang::English, rows), DbExport::Result::Done);
    const QStringList expected{callText("Open"), callText("Show"), callText("SetLanguage", {2}),
                               callText("PutFaults", {sent}), callText("Close")};
    QCOMPARE(readCalls(m_log), expected);
    QVERIFY(shown.errors.isEmpty());
}

void TestDbExport::missingServiceShowsMessageOnly_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<int>("button");
    QTest::addColumn<QString>("message");
    const QString english = QStringLiteral("Application Brevik DB was not installed");
    const QString russian = QStringLiteral("Приложение Brevik DB не установлено");
    QTest::newRow("btDB ENG") << "ENG" << 0 << english;
    QTest::newRow("btSendEPROM ENG") << "ENG" << 1 << english;
    QTest::newRow("btSendMalfs RUS") << "RUS" << 2 << russian;
}

void TestDbExport::missingServiceShowsMessageOnly()
{
    QFETCH(QString, language);
    QFETCH(int, button);
    QFETCH(QString, message);
    // Precondition: cleanup of the previous row has left the name unowned.
    QVERIFY(!QDBusConnection::sessionBus().interface()->isServiceRegistered(kService).value());
    CapturedMessages shown;
    DbExport db(shown);
    DbExport::Result result{};
    // The button number picks the operation, as the row names say: 0 opens the database, 1 sends
    // identification, any other value sends faults.
    switch (button) {
    case 0: result = db.openDatabase(langFromSetting(language)); break;
    case 1: result = db.sendIdentification(langFromSetting(language), DbIdent{"a", "b", "c", "d"}); break;
    default: result = db.sendFaults(langFromSetting(language), {{"13", "x"}}); break;
    }
    QCOMPARE(result, DbExport::Result::NotInstalled);
    QCOMPARE(shown.messages, QStringList{message});
    QVERIFY(shown.errors.isEmpty());
    // A failed lookup leaves no link behind.
    QVERIFY(!db.hasLink());
    // Nothing was started by the attempt.
    QVERIFY(!QDBusConnection::sessionBus().interface()->isServiceRegistered(kService).value());
}

void TestDbExport::wrongInterfaceCountsAsMissing()
{
    // Something owns the name but does not offer the interface: no call.
    startStub({QStringLiteral("--interface"), QStringLiteral("org.example.Other")});
    CapturedMessages shown;
    DbExport db(shown);
    // The stub owns the name here but serves another interface.
    QCOMPARE(db.sendFaults(Lang::English, {{"13", "x"}}), DbExport::Result::NotInstalled);
    QCOMPARE(shown.messages, QStringList{"Application Brevik DB was not installed"});
    QVERIFY(shown.errors.isEmpty());
    // An empty list means either the log was never created or nothing was written to it. Both show
    // that no method reached the stub.
    QCOMPARE(readCalls(m_log), QStringList{});
}

void TestDbExport::noBusCountsAsMissing()
{
    // The address points at a socket path inside the temporary directory where nothing listens, so
    // the connection cannot be established.
    const QDBusConnection none = QDBusConnection::connectToBus(
        QStringLiteral("unix:path=%1").arg(m_dir.filePath(QStringLiteral("no-such-bus"))),
        QStringLiteral("kalverin-test-nobus"));
    QVERIFY(!none.isConnected());
    CapturedMessages shown;
    // The second constructor argument supplies the connection to use instead of the session bus.
    DbExport db(shown, none);
    QCOMPARE(db.openDatabase(Lang::Russian), DbExport::Result::NotInstalled);
    QCOMPARE(shown.messages, QStringList{QStringLiteral("Приложение Brevik DB не установлено")});
    QVERIFY(shown.errors.isEmpty());
    // A named connection stays registered in Qt until disconnectFromBus, even if it never
    // connected, so it is released here.
    QDBusConnection::disconnectFromBus(QStringLiteral("kalverin-test-nobus"));
}

void TestDbExport::failingCallSkipsTheRest_data()
{
    QTest::addColumn<int>("button");
    QTest::addColumn<QString>("failing");
    QTest::addColumn<QStringList>("calledNames");
    // calledNames ends with the failing call: the stub logs it, replies with an error, and no
    // later call follows. In the Close row all four calls are logged, yet the result is still
    // CallFailed.
    QTest::newRow("btDB, Open fails") << 0 << "Open" << QStringList{"Open"};
    QTest::newRow("btDB, Show fails") << 0 << "Show" << QStringList{"Open", "Show"};
    QTest::newRow("btDB, Close fails")
        << 0 << "Close" << QStringList{"Open", "Show", "SetLanguage", "Close"};
    QTest::newRow("btSendEPROM, SetLanguage fails")
        << 1 << "SetLanguage" << QStringList{"Open", "Show", "SetLanguage"};
    QTest::newRow("btSendEPROM, PutEcu fails")
        << 1 << "PutEcu" << QStringList{"Open", "Show", "SetLanguage", "PutEcu"};
    QTest::newRow("btSendMalfs, PutFaults fails")
        << 2 << "PutFaults" << QStringList{"Open", "Show", "SetLanguage", "PutFaults"};
}

void TestDbExport::failingCallSkipsTheRest()
{
    QFETCH(int, button);
    QFETCH(QString, failing);
    QFETCH(QStringList, calledNames);
    // The text includes the call name, so the single shown error can be matched to the call that
    // failed.
    const QString errorText = QStringLiteral("Database is locked by another user (%1)").arg(failing);
    startStub({QStringLiteral("--fail"), failing, QStringLiteral("--fail-message"), errorText});
    CapturedMessages shown;
    DbExport db(shown);
    DbExport::Result result{};
    switch (button) {
    case 0: result = db.openDatabase(Lang::English); break;
    case 1: result = db.sendIdentification(Lang::English, DbIdent{"a", "b", "c", "d"}); break;
    default: result = db.sendFaults(Lang::English, {{"13", "x"}, {"14", "y"}}); break;
    }
    QCOMPARE(result, DbExport::Result::CallFailed);
    QCOMPARE(callNames(readCalls(m_log)), calledNames);
    QCOMPARE(shown.errors, QStringList{errorText});
    QVERIFY(shown.messages.isEmpty());
}

void TestDbExport::linkIsKeptAndReplacedByNextPress()
{
    startStub();
    CapturedMessages shown;
    DbExport db(shown);
    QCOMPARE(db.openDatabase(Lang::English), DbExport::Result::Done);
    QVERIFY(db.hasLink());
    // linkOwner returns the owner's unique connection name, which the test compares with what the
    // bus reports for the service name.
    const QString firstOwner = db.linkOwner();
    QCOMPARE(firstOwner,
             QDBusConnection::sessionBus().interface()->serviceOwner(kService).value());

    // A new instance of the application: the next press links to it.
    stopStub();
    QVERIFY(db.hasLink()); // kept until the next press
    startStub();
    // A fresh stub instance gets a new unique name. Sending an empty fault list is enough to make
    // DbExport relink to it.
    QCOMPARE(db.sendFaults(Lang::English, {}), DbExport::Result::Done);
    QVERIFY(db.linkOwner() != firstOwner);
    QCOMPARE(db.linkOwner(),
             QDBusConnection::sessionBus().interface()->serviceOwner(kService).value());

    // Application gone: the press drops the old link and reports it missing.
    stopStub();
    QCOMPARE(db.openDatabase(Lang::English), DbExport::Result::NotInstalled);
    QVERIFY(!db.hasLink());
    // Only this last press shows a message, because the two earlier operations succeeded.
    QCOMPARE(shown.messages.size(), 1);
}

void TestDbExport::activatableServiceIsStarted_data()
{
    QTest::addColumn<bool>("startable");
    QTest::newRow("starts") << true;
    QTest::newRow("program missing") << false;
}

void TestDbExport::activatableServiceIsStarted()
{
    QFETCH(bool, startable);
    // A private bus that knows how to start the service on demand.
    const QString base =
        m_dir.filePath(QStringLiteral("activation-%1").arg(startable ? "on" : "off"));
    QVERIFY(QDir().mkpath(base + QStringLiteral("/services")));
    const QString socket = base + QStringLiteral("/bus");
    QFile config(base + QStringLiteral("/bus.conf"));
    QVERIFY(config.open(QIODevice::WriteOnly));
    // Builds a session-type bus that listens on a private socket and looks for activatable
    // services in the services directory. Its default policy allows sending, owning and
    // eavesdropping.
    config.write(QStringLiteral(
        "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
        " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
        "<busconfig><type>session</type><listen>unix:path=%1</listen>"
        "<servicedir>%2/services</servicedir>"
        "<policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/>"
        "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>\n")
                     .arg(socket, base)
                     .toUtf8());
    config.close();
    QFile service(base + QStringLiteral("/services/org.brevik.BrevikDB.service"));
    QVERIFY(service.open(QIODevice::WriteOnly));
    // The non-startable row points Exec at a path that does not exist, so activation fails.
    const QString program = startable ? kStub : base + QStringLiteral("/no-such-program");
    // Exec passes --log with this row's file, so the stub started by the bus logs where readCalls
    // looks.
    service.write(QStringLiteral("[D-BUS Service]\nName=org.brevik.BrevikDB\nExec=%1 --log %2\n")
                      .arg(program, m_log)
                      .toUtf8());
    service.close();

    QProcess daemon;
    daemon.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // --nofork keeps the daemon a child of this process so terminate reaches it. --print-address
    // writes the bus address as the first line of stdout.
    daemon.start(QStringLiteral("dbus-daemon"),
                 {QStringLiteral("--config-file=") + config.fileName(), QStringLiteral("--nofork"),
                  QStringLiteral("--print-address")});
    QVERIFY(daemon.waitForStarted(20000));
    // QTRY runs the event loop while polling, which lets QProcess read the daemon's output.
    QTRY_VERIFY_WITH_TIMEOUT(daemon.canReadLine(), 30000);
    const QString address = QString::fromUtf8(daemon.readLine().trimmed());

    qint64 stubPid = 0;
    {
        // Declared inside a block so this connection handle and the DbExport using it are
        // destroyed before disconnectFromBus below.
        QDBusConnection bus =
            QDBusConnection::connectToBus(address, QStringLiteral("kalverin-test-activation"));
        QVERIFY(bus.isConnected());
        QVERIFY(!bus.interface()->isServiceRegistered(kService).value());
        // The name is not owned yet but is listed as activatable, so any success must come from
        // on-demand activation.
        QVERIFY(bus.interface()->activatableServiceNames().value().contains(kService));

        CapturedMessages shown;
        DbExport db(shown, bus);
        if (!startable) {
            QCOMPARE(db.openDatabase(Lang::Russian), DbExport::Result::NotInstalled);
            QCOMPARE(shown.messages,
                     QStringList{QStringLiteral("Приложение Brevik DB не установлено")});
            QVERIFY(shown.errors.isEmpty());
            // No log file means the stub never ran.
            QVERIFY(!QFile::exists(m_log));
        } else {
            QCOMPARE(db.openDatabase(Lang::Russian), DbExport::Result::Done);
            QVERIFY(shown.messages.isEmpty());
            QVERIFY(shown.errors.isEmpty());
            QCOMPARE(callNames(readCalls(m_log)),
                     (QStringList{"Open", "Show", "SetLanguage", "Close"}));
            // The pid is recorded so the test can check that the stub exits. It is the daemon's
            // child, not this process's, so it cannot be waited on here.
            const QDBusReply<uint> pid = bus.interface()->servicePid(kService);
            QVERIFY(pid.isValid());
            stubPid = pid.value();
        }
    }
    QDBusConnection::disconnectFromBus(QStringLiteral("kalverin-test-activation"));
    daemon.terminate();
    QVERIFY(daemon.waitForFinished(20000));
    // The stub started by the bus ends with its bus; make sure of it.
    if (stubPid)
        QTRY_VERIFY_WITH_TIMEOUT(processEnded(stubPid), 20000);
}

// Test entry point with a QCoreApplication and no GUI, which provides the event loop that D-Bus
// replies and the QTRY macros need.
QTEST_GUILESS_MAIN(TestDbExport)
#include "tst_dbexport.moc"
