// Hand-over of the ECU identification and the fault list to the workshop
// database application: on Windows its COM automation object, elsewhere a
// service on the D-Bus session bus.  The contract is described in
// docs/workshop-database.md.
#pragma once

#include "InterpretTypes.h"
#ifndef _WIN32
#include <QDBusConnection>
#endif
#include <QList>
#include <QString>

class QWidget;

namespace kalverin {

namespace brevikdb {
inline constexpr char kService[] = "org.brevik.BrevikDB";
inline constexpr char kPath[] = "/org/brevik/BrevikDB";
inline constexpr char kInterface[] = "org.brevik.IBrevikDB";
// The six operations in the order of the application's method table.
inline constexpr char kSetLanguage[] = "SetLanguage"; // (i)
inline constexpr char kPutEcu[] = "PutEcu";           // (s s s v s v s v)
inline constexpr char kPutFaults[] = "PutFaults";     // (s)
inline constexpr char kOpen[] = "Open";               // ()
inline constexpr char kClose[] = "Close";             // ()
inline constexpr char kShow[] = "Show";               // ()
// Argument of SetLanguage.
inline constexpr int kLanguageRussian = 1;
inline constexpr int kLanguageEnglish = 2;
// Every call gives up after this long.
inline constexpr int kCallTimeoutMs = 15000;
#ifdef _WIN32
// The automation object: its class and its interface, whose six operations
// follow IDispatch's in the method table in the order SetLanguage, PutEcu,
// PutFaults, Open, Close, Show.
inline constexpr wchar_t kClassId[] = L"{507BBB9B-B6A1-4DDC-99CA-30EC98E77119}";
inline constexpr wchar_t kInterfaceId[] = L"{0F03DFF2-87AF-48B1-B3AE-04E70EC931DD}";
#endif
} // namespace brevikdb

// The texts of the identification boxes that are handed over.
struct DbIdent {
    QString ecu;         // edECU
    QString boschNumber; // edBoschN
    QString eprom;       // edEPROM
    QString engine;      // edEngine
};

// One row of the fault list view in display order.
struct DbFaultRow {
    QString code;        // caption (fault code column)
    QString description; // first sub-item
};

// Where the export shows its messages; tests capture them.
class DbMessageSink {
public:
    virtual ~DbMessageSink() = default;
    // A plain message box (the application is missing).
    virtual void showMessage(const QString &text) = 0;
    // The error box of a failed call.
    virtual void showError(const QString &text) = 0;
};

// Message boxes over the main window.
class DbMessageBoxes : public DbMessageSink {
public:
    explicit DbMessageBoxes(QWidget *parent) : m_parent(parent) {}
    void showMessage(const QString &text) override;
    void showError(const QString &text) override;

private:
    QWidget *m_parent;
};

class DbExport {
public:
    enum class Result { Done, NotInstalled, CallFailed };

#ifdef _WIN32
    explicit DbExport(DbMessageSink &messages);
    ~DbExport();
#else
    // `bus` is the session bus in the program; tests may pass another.
    explicit DbExport(DbMessageSink &messages,
                      const QDBusConnection &bus = QDBusConnection::sessionBus());
#endif
    DbExport(const DbExport &) = delete;
    DbExport &operator=(const DbExport &) = delete;

    // btDB: opens the application only.
    Result openDatabase(Lang language);
    // btSendEPROM: the identification boxes.
    Result sendIdentification(Lang language, const DbIdent &ident);
    // btSendMalfs: the fault list.
    Result sendFaults(Lang language, const QList<DbFaultRow> &rows);

    // "code description" per row, rows joined by LF CR, no trailing break.
    static QString faultText(const QList<DbFaultRow> &rows);
    // textDbNotInstalled in language.
    static QString notInstalledText(Lang language);

    // The link to the application (the unique bus name of the instance
    // that answered, or on Windows the object's interface) is kept from
    // one press to the next.
#ifdef _WIN32
    bool hasLink() const { return m_object != nullptr; }
#else
    bool hasLink() const { return !m_owner.isEmpty(); }
    QString linkOwner() const { return m_owner; }
#endif

private:
    enum class Payload { None, Ident, Faults };
    Result run(Lang language, Payload payload, const DbIdent *ident,
               const QList<DbFaultRow> *rows);
    bool connectService();

    DbMessageSink &m_messages;
#ifdef _WIN32
    void release();
    bool check(long result);
    void *m_object = nullptr; // the IBrevikDB reference
#else
    bool call(const char *method, const QList<QVariant> &args);
    QDBusConnection m_bus;
    QString m_owner;
#endif
};

} // namespace kalverin
