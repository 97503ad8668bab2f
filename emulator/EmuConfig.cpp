/*
 * Builds default emulator configurations and turns the command-line forms of identification, fault
 * memory, EPROM image and drive plan into the structures of EmuConfig.h. Each parser returns false
 * with a message in *error and writes its output only once the whole input has passed. parseFaults
 * clears the list for blank text or "none". patternEprom derives the built-in image from the ECU
 * type alone, so one type always yields the same bytes.
 */
#include "EmuConfig.h"

#include <QFile>
#include <QStringList>

namespace kalverin::emu {

Ident defaultIdent(EcuType ecu)
{
    // M15 gets its own identification; every other type falls through to the second set.
    if (ecu == EcuM15)
        return {QStringLiteral("0261200001"), QStringLiteral("1267357002"),
                QStringLiteral("XB"), QStringLiteral("90000002")};
    return {QStringLiteral("0261200104"), QStringLiteral("1267357001"),
            QStringLiteral("XA"), QStringLiteral("90000001")};
}

std::vector<FaultEntry> defaultFaults()
{
    // One of each status picture the tester knows.
    return {{13, 0xE0, 3}, {22, 0x60, 1}, {44, 0xA0, 7}, {73, 0x40, 2}};
}

EmuConfig defaultConfig(EcuType ecu)
{
    EmuConfig c;
    c.ecu = ecu;
    c.ident = defaultIdent(ecu);
    c.faults = defaultFaults();
    return c;
}

namespace {

QString withoutSpaces(QString s)
{
    // Only spaces are dropped; tabs and other whitespace stay and are then rejected by
    // printableAscii.
    s.remove(QLatin1Char(' '));
    return s;
}

bool printableAscii(const QString &s)
{
    // Accepts 0x21 to 0x7E, so a space or any non-ASCII character fails the field.
    for (QChar c : s)
        if (c.unicode() < 0x21 || c.unicode() > 0x7E)
            return false;
    return true;
}

// Accepts 0x.. hex, or decimal.
bool parseByte(const QString &s, std::uint8_t *out)
{
    bool ok = false;
    // Base 0 reads "0x2C" as hex and plain digits as decimal, while a leading 0 selects octal
    // ("010" gives 8); "300" parses but fails the 255 limit.
    const uint v = s.trimmed().toUInt(&ok, 0);
    if (!ok || v > 255)
        return false;
    *out = static_cast<std::uint8_t>(v);
    return true;
}

} // namespace

bool validateIdent(const Ident &id, QString *error)
{
    // The entries hold references to id's strings, so the table lives only within this call; alpha
    // is checked apart because it needs exactly two characters.
    const struct {
        const char *name;
        const QString &text;
        int max;
    } fields[] = {{"Bosch number", id.bosch, 32}, {"EPROM number", id.eprom, 32},
                  {"GM number", id.gm, 30}};
    for (const auto &f : fields) {
        // Stops at the first bad field and reports only that one; the limit is 32 for the Bosch
        // and EPROM numbers and 30 for the GM number.
        if (f.text.isEmpty() || f.text.size() > f.max || !printableAscii(f.text)) {
            *error = QStringLiteral("%1 must be 1 to %2 printable ASCII characters without spaces")
                         .arg(QLatin1String(f.name))
                         .arg(f.max);
            return false;
        }
    }
    if (id.alpha.size() != 2 || !printableAscii(id.alpha)) {
        *error = QStringLiteral("alpha code must be exactly two printable ASCII characters");
        return false;
    }
    return true;
}

bool parseIdent(const QString &text, Ident *out, QString *error)
{
    const QStringList parts = text.split(QLatin1Char(','));
    if (parts.size() != 4) {
        *error = QStringLiteral("--ident needs four fields BOSCH,EPROM,ALPHA,GM");
        return false;
    }
    // Alpha is only trimmed, not stripped of spaces, so "X A" keeps its inner space and fails
    // validateIdent.
    Ident id{withoutSpaces(parts[0]), withoutSpaces(parts[1]), parts[2].trimmed(),
             withoutSpaces(parts[3])};
    if (!validateIdent(id, error))
        return false;
    *out = id;
    return true;
}

bool parseFaults(const QString &text, std::vector<FaultEntry> *out, QString *error)
{
    std::vector<FaultEntry> faults;
    const QString t = text.trimmed();
    if (t.isEmpty() || t.compare(QLatin1String("none"), Qt::CaseInsensitive) == 0) {
        out->clear();
        return true;
    }
    for (const QString &item : t.split(QLatin1Char(','))) {
        const QStringList f = item.split(QLatin1Char(':'));
        FaultEntry e;
        // Example: "0x2C:160:7" gives code 44, status 0xA0, count 7; a missing or extra colon
        // field fails here.
        if (f.size() != 3 || !parseByte(f[0], &e.code) || !parseByte(f[1], &e.status)
            || !parseByte(f[2], &e.count)) {
            *error = QStringLiteral("bad fault \"%1\": expected CODE:STATUS:COUNT, each 0..255 "
                                    "(decimal, or hex with 0x)")
                         .arg(item);
            return false;
        }
        if (e.code == 0) {
            *error = QStringLiteral("bad fault \"%1\": code 0 marks an empty slot").arg(item);
            return false;
        }
        faults.push_back(e);
    }
    // The count is checked only after every item has parsed, so a malformed item is reported
    // before a list that is too long.
    if (int(faults.size()) > kFaultSlots) {
        *error = QStringLiteral("at most %1 faults fit in the fault memory").arg(kFaultSlots);
        return false;
    }
    *out = faults;
    return true;
}

bool loadEpromFile(const QString &path, QByteArray *out, QString *error)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot open EPROM image %1: %2").arg(path, f.errorString());
        return false;
    }
    // Asking for one byte more than kEpromSize catches an oversized file without reading all of
    // it; short and long files both fail.
    const QByteArray data = f.read(kEpromSize + 1);
    if (data.size() != kEpromSize) {
        *error = QStringLiteral("EPROM image %1 must hold exactly %2 bytes").arg(path).arg(kEpromSize);
        return false;
    }
    *out = data;
    return true;
}

QByteArray patternEprom(EcuType ecu)
{
    // A 32-bit mixer of the address: successive bytes look unrelated, and
    // a clash of two whole 13-byte reads would need 13 coincidences.
    QByteArray image(kEpromSize, '\0');
    // A different salt per type makes the two images differ while each stays reproducible.
    const std::uint32_t salt = ecu == EcuM15 ? 0x9E3779B9u : 0x85EBCA6Bu;
    for (int i = 0; i < kEpromSize; ++i) {
        std::uint32_t x = std::uint32_t(i) * 0x27D4EB2Du + salt;
        x ^= x >> 15;
        x *= 0x2C1B3C6Du;
        x ^= x >> 12;
        x *= 0x297A2D39u;
        x ^= x >> 15;
        // Keeps the top byte of the mixed 32-bit word.
        image[i] = static_cast<char>(x >> 24);
    }
    return image;
}

bool parseDrive(const QString &text, EngineOptions *out, QString *error)
{
    // Only text that is exactly "tour", in any case and with surrounding spaces ignored, takes the
    // tour.
    if (text.trimmed().compare(QLatin1String("tour"), Qt::CaseInsensitive) == 0) {
        useTour(*out);
        return true;
    }
    std::vector<DrivePhase> phases;
    bool repeats = false;
    // SkipEmptyParts lets doubled or trailing commas pass; a final "repeat" item marks the round
    // as repeating and is removed before the phases are read.
    QStringList items = text.split(QLatin1Char(','), Qt::SkipEmptyParts);
    if (!items.isEmpty() && items.last().trimmed().compare(QLatin1String("repeat"), Qt::CaseInsensitive) == 0) {
        repeats = true;
        items.removeLast();
    }
    for (const QString &item : items) {
        const QStringList parts = item.trimmed().split(QLatin1Char(':'));
        DrivePhase p;
        const QString what = parts.first().toLower();
        bool ok = true;
        if (what == QLatin1String("off"))
            p.kind = DrivePhase::Kind::Off;
        else if (what == QLatin1String("cold"))
            p.kind = DrivePhase::Kind::Cold;
        else if (what == QLatin1String("idle"))
            p.kind = DrivePhase::Kind::Idle;
        else if (what == QLatin1String("pedal"))
            p.kind = DrivePhase::Kind::Pedal;
        else {
            // Any word that is not a phase name is read as an rpm to hold: "2000:20" holds 2000
            // rpm for 20 s, and "9000" fails the range.
            p.kind = DrivePhase::Kind::Hold;
            p.rpm = what.toDouble(&ok);
            ok = ok && p.rpm >= 300 && p.rpm <= 7000;
        }
        // The seconds are optional and keep DrivePhase's default when absent; three or more colon
        // parts always fail.
        if (ok && parts.size() == 2) {
            p.seconds = parts[1].toDouble(&ok);
            ok = ok && p.seconds > 0 && p.seconds <= 100000;
        } else if (parts.size() > 2) {
            ok = false;
        }
        if (!ok) {
            *error = QStringLiteral("bad drive phase \"%1\" (off, cold, idle, pedal or an rpm from 300 to 7000, "
                                    "then :SECONDS)").arg(item);
            return false;
        }
        phases.push_back(p);
    }
    if (phases.empty()) {
        *error = QStringLiteral("--drive needs at least one phase");
        return false;
    }
    // Every phase must have a positive length when the round repeats.
    if (repeats) {
        // A round that repeats needs a length for every phase.
        for (const DrivePhase &p : phases)
            if (!(p.seconds > 0)) {
                *error = QStringLiteral("--drive ... repeat: every phase needs its :SECONDS");
                return false;
            }
    }
    // out changes only here, after every phase has passed.
    out->drive = phases;
    out->driveRepeats = repeats;
    return true;
}

} // namespace kalverin::emu
