/*
 * Sends the identification or the fault list to the workshop database application over the D-Bus
 * session bus, and supplies the message boxes and shared texts used on every platform. Each public
 * entry point goes through run, which first calls connectService to find the running instance,
 * starting it through the bus if it is not registered, and checks that its object offers the
 * export interface. It then sends Open, Show and SetLanguage, the optional payload, and Close to
 * that instance through call. Any failing call shows its error through the DbMessageSink and ends
 * the run, and the unique bus name is kept in m_owner between presses.
 */
#include "DbExport.h"

#include "Translations.h"

#ifndef _WIN32
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDBusVariant>
#include <QXmlStreamReader>
#endif
#include <QMessageBox>

namespace kalverin {

#ifndef _WIN32
namespace {

// Prefers the readable message of a failed reply and falls back to the error name, so the error
// box is never empty.
QString errorText(const QDBusMessage &reply)
{
    const QString message = reply.errorMessage();
    return message.isEmpty() ? reply.errorName() : message;
}

// Whether introspection data list the export interface.
bool listsInterface(const QString &xml)
{
    // Walks all elements in document order until an interface element whose name attribute
    // matches; an empty or broken document stops the loop and yields false.
    QXmlStreamReader reader(xml);
    while (!reader.atEnd()) {
        if (reader.readNext() == QXmlStreamReader::StartElement
            && reader.name() == QLatin1String("interface")
            && reader.attributes().value(QLatin1String("name"))
                   == QLatin1String(brevikdb::kInterface))
            return true;
    }
    return false;
}

// The empty positions of PutEcu.
QVariant emptyValue()
{
    // Each v slot of PutEcu gets a D-Bus variant holding int32 0, the same zero that the COM path
    // passes as VT_I4.
    return QVariant::fromValue(QDBusVariant(QVariant(int(0))));
}

} // namespace
#endif

void DbMessageBoxes::showMessage(const QString &text)
{
    // Both boxes take m_parent as parent, so they are modal over it and block until dismissed.
    QMessageBox::information(m_parent, QStringLiteral("Kalverin"), text);
}

void DbMessageBoxes::showError(const QString &text)
{
    QMessageBox::critical(m_parent, QStringLiteral("Kalverin"), text);
}


QString DbExport::faultText(const QList<DbFaultRow> &rows)
{
    // Example: rows {"0101","Sensor"} and {"0202","Valve"} give "0101 Sensor\n\r0202 Valve"; an
    // empty list gives an empty string.
    QStringList lines;
    lines.reserve(rows.size());
    for (const DbFaultRow &row : rows)
        lines.append(row.code + QLatin1Char(' ') + row.description);
    return lines.join(QStringLiteral("\n\r"));
}

QString DbExport::notInstalledText(Lang language)
{
    return TextsIn(language).translate("DbExport", "Application Brevik DB was not installed");
}

DbExport::Result DbExport::openDatabase(Lang language)
{
    // With Payload::None, run sends only Open, Show, SetLanguage and Close.
    return run(language, Payload::None, nullptr, nullptr);
}

DbExport::Result DbExport::sendIdentification(Lang language, const DbIdent &ident)
{
    // Only the pointer for the chosen payload is set, and run dereferences only that one.
    return run(language, Payload::Ident, &ident, nullptr);
}

DbExport::Result DbExport::sendFaults(Lang language, const QList<DbFaultRow> &rows)
{
    return run(language, Payload::Faults, nullptr, &rows);
}

#ifndef _WIN32
DbExport::DbExport(DbMessageSink &messages, const QDBusConnection &bus)
    : m_messages(messages), m_bus(bus)
{
}

bool DbExport::connectService()
{
    // Each press starts afresh; the previous link is dropped first.
    m_owner.clear();
    if (!m_bus.isConnected())
        return false;
    QDBusConnectionInterface *bus = m_bus.interface();
    if (!bus)
        return false;
    const QString service = QLatin1String(brevikdb::kService);
    // A failed query yields false here, so the code falls through to asking the bus to start the
    // service.
    if (!bus->isServiceRegistered(service).value()) {
        // Not running: let the bus start it if it is installed.
        const QDBusReply<void> started = bus->startService(service);
        if (!started.isValid())
            return false;
    }
    // The unique name of the owner pins all later calls to this one instance.
    const QDBusReply<QString> owner = bus->serviceOwner(service);
    if (!owner.isValid() || owner.value().isEmpty())
        return false;

    // The object must offer the export interface, not just exist.
    QDBusMessage introspect = QDBusMessage::createMethodCall(
        owner.value(), QLatin1String(brevikdb::kPath),
        QStringLiteral("org.freedesktop.DBus.Introspectable"), QStringLiteral("Introspect"));
    // Blocks the calling thread for up to kCallTimeoutMs (15 s) while waiting for the
    // introspection reply.
    const QDBusMessage reply = m_bus.call(introspect, QDBus::Block, brevikdb::kCallTimeoutMs);
    // An error reply, a reply without arguments, or XML that lacks the interface counts the same
    // as a missing application.
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()
        || !listsInterface(reply.arguments().constFirst().toString()))
        return false;
    m_owner = owner.value();
    return true;
}

bool DbExport::call(const char *method, const QList<QVariant> &args)
{
    // Calls go to the instance found by connectService, like calls on an
    // object reference.
    QDBusMessage message = QDBusMessage::createMethodCall(
        m_owner, QLatin1String(brevikdb::kPath), QLatin1String(brevikdb::kInterface),
        QLatin1String(method));
    // Arguments go out in list order: a QVariant holding an int is marshalled as i, and a QString
    // as s.
    message.setArguments(args);
    const QDBusMessage reply = m_bus.call(message, QDBus::Block, brevikdb::kCallTimeoutMs);
    // Every other reply type, including the error that Qt returns on a timeout, is reported to the
    // user here.
    if (reply.type() == QDBusMessage::ReplyMessage)
        return true;
    m_messages.showError(errorText(reply));
    return false;
}

DbExport::Result DbExport::run(Lang language, Payload payload, const DbIdent *ident,
                               const QList<DbFaultRow> *rows)
{
    using namespace brevikdb;
    // Every failure inside connectService, including a disconnected bus, is shown as the
    // application not being installed.
    if (!connectService()) {
        m_messages.showMessage(notInstalledText(language));
        return Result::NotInstalled;
    }
    // Short-circuit order matters: Show is sent only after Open succeeds, and the first failure
    // ends the run after call has already shown its error.
    if (!call(kOpen, {}) || !call(kShow, {}))
        return Result::CallFailed;
    // The database speaks Russian and English only; German users get its
    // English.
    const int languageCode = language == Lang::Russian ? kLanguageRussian : kLanguageEnglish;
    if (!call(kSetLanguage, {QVariant(languageCode)}))
        return Result::CallFailed;
    if (payload == Payload::Ident) {
        // The order follows the signature (s s s v s v s v): slots 4, 6 and 8 are empty variants,
        // and slot 5 is the fixed make string.
        const QList<QVariant> args{ident->ecu,         ident->boschNumber, ident->eprom,
                                   emptyValue(),       QStringLiteral("Opel"),
                                   emptyValue(),       ident->engine,      emptyValue()};
        if (!call(kPutEcu, args))
            return Result::CallFailed;
    } else if (payload == Payload::Faults) {
        // The whole list goes out as one string argument built by faultText.
        if (!call(kPutFaults, {faultText(*rows)}))
            return Result::CallFailed;
    }
    // Close is sent after every payload kind, including None.
    if (!call(kClose, {}))
        return Result::CallFailed;
    return Result::Done;
}
#endif

} // namespace kalverin
