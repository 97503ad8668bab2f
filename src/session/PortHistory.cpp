/*
 * Remembers, per port, the ECU type that last answered, as a QSettings array kept newest first
 * with no duplicate ports and at most kMaxPorts entries. recall and remember each call migrate
 * first, which folds the one-value-per-key group of earlier versions into the array and removes
 * that group. readEntries cleans what it reads, and writeEntries replaces the whole array.
 * remember moves its port to the front and writes with sync, so the oldest entries fall off the
 * end. portKey and firstToTry decide which key a port is looked up under and when the store need
 * not be read at all.
 */
#include "PortHistory.h"

#include "PortCatalogue.h"

#include <QList>
#include <QPair>
#include <QSettings>
#include <QUrl>

namespace kalverin::porthistory {

namespace {

using Entry = QPair<QString, EcuType>;

// Any type other than EcuML41 is written as "M1.5"; remember lets only the two real types through.
QString typeName(EcuType t) { return t == EcuML41 ? QStringLiteral("ML4.1") : QStringLiteral("M1.5"); }

EcuType typeOf(const QString &name)
{
    if (name == QLatin1String("ML4.1"))
        return EcuML41;
    if (name == QLatin1String("M1.5"))
        return EcuM15;
    return EcuNone;
}

// Only the first entry for a port is kept, which is the newest because the array is newest first.
// Entries with an empty port or an unreadable type are dropped.
QList<Entry> readEntries(QSettings &store)
{
    QList<Entry> entries;
    const int n = store.beginReadArray(QLatin1String(kArray));
    for (int i = 0; i < n; ++i) {
        store.setArrayIndex(i);
        const QString port = store.value(QStringLiteral("port")).toString();
        const EcuType t = typeOf(store.value(QStringLiteral("type")).toString());
        bool seen = false;
        for (const Entry &e : entries)
            seen = seen || e.first == port;
        if (!port.isEmpty() && t != EcuNone && !seen)
            entries.append({port, t});
    }
    store.endArray();
    return entries;
}

void writeEntries(QSettings &store, QList<Entry> entries)
{
    // Truncating drops the tail, which holds the ports used longest ago.
    if (entries.size() > kMaxPorts)
        entries.resize(kMaxPorts);
    // The old array is removed first, so a longer previous array cannot leave stale indexed keys
    // behind the new size.
    store.remove(QLatin1String(kArray));
    store.beginWriteArray(QLatin1String(kArray), int(entries.size()));
    for (int i = 0; i < entries.size(); ++i) {
        store.setArrayIndex(i);
        store.setValue(QStringLiteral("port"), entries[i].first);
        store.setValue(QStringLiteral("type"), typeName(entries[i].second));
    }
    store.endArray();
}

// Moves the entries of earlier versions (older than every entry of the
// array) behind the array's, and drops their group.
void migrate(QSettings &store)
{
    store.beginGroup(QLatin1String(kOldGroup));
    const QStringList keys = store.childKeys();
    QList<Entry> old;
    for (const QString &k : keys) {
        bool ok = false;
        // Only the values 0 and 1 pass the check below, as EcuML41 and EcuM15; other numbers or
        // non-numbers are skipped.
        const int v = store.value(k).toInt(&ok);
        // QSettings percent-encoded the name once more on top of ours.
        QString port = QUrl::fromPercentEncoding(k.toUtf8());
        // A second decoding pass runs only while a '%' remains, so a name that was encoded once is
        // decoded once.
        if (port.contains(QLatin1Char('%')))
            port = QUrl::fromPercentEncoding(port.toUtf8());
        if (ok && (v == EcuML41 || v == EcuM15) && !port.isEmpty())
            old.append({port, static_cast<EcuType>(v)});
    }
    store.endGroup();
    // With no old keys there is nothing to move, and the array is not rewritten or synced.
    if (keys.isEmpty())
        return;
    QList<Entry> entries = readEntries(store);
    // Old entries go behind the array's, because they are older than all of them; a port already
    // in the array keeps its newer type.
    for (const Entry &e : old) {
        bool seen = false;
        for (const Entry &n : entries)
            seen = seen || n.first == e.first;
        if (!seen)
            entries.append(e);
    }
    store.remove(QLatin1String(kOldGroup));
    writeEntries(store, entries);
    store.sync();
}

} // namespace

QString portKey(const QString &name, const QString &device, bool isVirtual)
{
    // A virtual ECU is keyed by its name. A device is keyed by its resolved path, so two links to
    // one device share an entry.
    if (isVirtual)
        return name;
    if (!device.isEmpty())
        return portcatalogue::canonicalDevice(device);
    // Without a device path the name is the key, and it may be empty, which recall and remember
    // both ignore.
    return name;
}

EcuType recall(QSettings &store, const QString &key)
{
    if (key.isEmpty())
        return EcuNone;
    migrate(store);
    for (const Entry &e : readEntries(store))
        if (e.first == key)
            return e.second;
    return EcuNone;
}

EcuType firstToTry(QSettings &store, const QString &key)
{
    // The built-in virtual names give a type without reading the settings; the match ignores case.
    for (int i = 0; i < 2; ++i)
        if (key.compare(QLatin1String(portcatalogue::kVirtualNames[i]), Qt::CaseInsensitive) == 0)
            return i == 0 ? EcuML41 : EcuM15;
    return recall(store, key);
}

void remember(QSettings &store, const QString &key, EcuType type)
{
    if (key.isEmpty() || (type != EcuML41 && type != EcuM15))
        return;
    migrate(store);
    QList<Entry> entries = readEntries(store);
    // Any existing entry for the port is removed and the new one put in front. For example, [A, B,
    // C] with B remembered becomes [B, A, C].
    entries.removeIf([&key](const Entry &e) { return e.first == key; });
    entries.prepend({key, type});
    writeEntries(store, entries);
    store.sync();
}

} // namespace kalverin::porthistory
