/*
 * Turns the names a port can be given into a PortChoice: a factory that opens either a built-in
 * virtual ECU or a device path, or an error saying why it cannot. resolve takes a command-line
 * name and checks it in a fixed order: exact virtual names, an unknown "virtual:" name, an empty
 * name, a virtual ECU's caption in any of three languages, and otherwise a device path.
 * resolveStored prefers a stored path and falls back to a position in the list that buildPortList
 * builds. storedName maps any caption back to the language-independent virtual name, and
 * canonicalDevice makes two links to one device compare equal.
 */
#include "PortCatalogue.h"

#include "Translations.h"
#include "VirtualEcuPort.h"

#include <QFileInfo>

namespace kalverin::portcatalogue {

QList<PortEntry> list(const QString &typedPath) { return buildPortList(typedPath); }

namespace {

// ecu must be 0 or 1, since it indexes kVirtualNames; the device path stays empty for a virtual
// choice.
PortChoice virtualChoice(int ecu)
{
    PortChoice c;
    c.factory = virtualEcuFactory(ecu);
    c.isVirtual = true;
    c.name = QLatin1String(kVirtualNames[ecu]);
    return c;
}

PortChoice deviceChoice(const QString &path)
{
    PortChoice c;
    c.device = path;
    c.name = path;
    // The path is captured by value, so the factory stays valid after the choice is copied.
    // Nothing is opened until the factory is called.
    c.factory = [path] { return std::make_unique<DevicePathEndpoint>(path); };
    return c;
}

// The virtual ECU a name or a caption in any language names, or -1.
int virtualByCaption(const QString &name)
{
    const QString p = name.trimmed();
    // The name match ignores case, but a caption must match the trimmed text exactly, case
    // included.
    for (int ecu = 0; ecu < 2; ++ecu) {
        if (p.compare(QLatin1String(kVirtualNames[ecu]), Qt::CaseInsensitive) == 0)
            return ecu;
        for (const Lang lang : {Lang::English, Lang::Russian, Lang::German})
            if (p == virtualCaption(ecu, lang))
                return ecu;
    }
    // The port list's own captions, should they ever differ from ours.
    for (const PortEntry &e : buildPortList(QString()))
        if (e.virtualEcu >= 0 && e.caption == p)
            return e.virtualEcu;
    // -1 tells callers to treat the text as a device path.
    return -1;
}

} // namespace

QString virtualCaption(int ecu, Lang lang)
{
    const TextsIn t(lang);
    // Any ecu other than 0 gets the M1.5 caption.
    return ecu == 0 ? t.translate("PortCatalogue", "Virtual ECU ML4.1") : t.translate("PortCatalogue", "Virtual ECU M1.5");
}

QString storedName(const QString &nameOrCaption)
{
    const int ecu = virtualByCaption(nameOrCaption);
    // A caption of either ECU in any of the three languages comes back as its "virtual:" name; any
    // other text is returned unchanged and untrimmed.
    return ecu >= 0 ? QLatin1String(kVirtualNames[ecu]) : nameOrCaption;
}

PortChoice resolve(const QString &name)
{
    const QString p = name.trimmed();
    for (int ecu = 0; ecu < 2; ++ecu)
        if (p.compare(QLatin1String(kVirtualNames[ecu]), Qt::CaseInsensitive) == 0)
            return virtualChoice(ecu);
    PortChoice c;
    // This is checked before the caption lookup, so a mistyped "virtual:" name is reported as an
    // error instead of being opened as a device path.
    if (p.startsWith(QLatin1String("virtual:"), Qt::CaseInsensitive)) {
        c.error = QStringLiteral("unknown virtual ECU %1 (virtual:ml41 or virtual:m15)").arg(p);
        return c;
    }
    // This covers input that was only blanks, because p has already been trimmed.
    if (p.isEmpty()) {
        c.error = QStringLiteral("no port given");
        return c;
    }
    const int ecu = virtualByCaption(p);
    return ecu >= 0 ? virtualChoice(ecu) : deviceChoice(p);
}

PortChoice resolveStored(int position, const QString &storedPath, const QString &notFound)
{
    // A stored path wins over the position, so a device plugged in or out since it was stored does
    // not shift the choice.
    if (!storedPath.isEmpty()) {
        const int ecu = virtualByCaption(storedPath);
        return ecu >= 0 ? virtualChoice(ecu) : deviceChoice(storedPath);
    }
    const QList<PortEntry> ports = buildPortList(QString());
    if (position < 0 || position >= ports.size()) {
        PortChoice c;
        // The position is widened before adding 1 so a position of INT_MAX cannot overflow. For
        // example, position 3 past a three-entry list reports 4.
        c.error = notFound.arg(qint64(position) + 1);
        return c;
    }
    const PortEntry &e = ports[position];
    return e.virtualEcu >= 0 ? virtualChoice(e.virtualEcu) : deviceChoice(e.device);
}

QString canonicalDevice(const QString &path)
{
    const QString canonical = QFileInfo(path).canonicalFilePath();
    // canonicalFilePath is empty when the file does not exist, for example an unplugged device;
    // the path is then returned as given.
    return canonical.isEmpty() ? path : canonical;
}

} // namespace kalverin::portcatalogue
