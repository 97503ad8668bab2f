#include "PortHistory.h"

#include "PortCatalogue.h"

#include <QSettings>
#include <QUrl>

namespace kalverin::porthistory {

namespace {

// A device path holds '/', which a settings key reads as a group.
QString storedName(const QString &key)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(key));
}

} // namespace

QString portKey(const QString &name, const QString &device, bool isVirtual)
{
    if (isVirtual)
        return name;
    if (!device.isEmpty())
        return portcatalogue::canonicalDevice(device);
    return name;
}

EcuType recall(QSettings &store, const QString &key)
{
    if (key.isEmpty())
        return EcuNone;
    bool ok = false;
    const int v = store.value(QLatin1String(kGroup) + QLatin1Char('/') + storedName(key)).toInt(&ok);
    if (!ok || (v != EcuML41 && v != EcuM15))
        return EcuNone;
    return static_cast<EcuType>(v);
}

void remember(QSettings &store, const QString &key, EcuType type)
{
    if (key.isEmpty() || (type != EcuML41 && type != EcuM15))
        return;
    store.setValue(QLatin1String(kGroup) + QLatin1Char('/') + storedName(key), int(type));
    store.sync();
}

} // namespace kalverin::porthistory
