/*
 * Turns a Provenance into ordered key/value fields and reads such fields back. It then renders the
 * same facts three ways: "# key: value" comment lines for a CSV, extra lines after an EPROM
 * description, and translated summary lines for display. Empty values are left out everywhere, and
 * control characters become spaces so every value stays on one line. fromFields is tolerant:
 * unknown keys are ignored, and unknown values fall back to the struct's defaults.
 */
#include "Provenance.h"

#include "Eprom.h"
#include "LinkTrace.h"
#include "Translations.h"

namespace kalverin {

namespace {

const char *sourceName(Provenance::Source s)
{
    switch (s) {
    case Provenance::Source::Port: return "port";
    case Provenance::Source::Virtual: return "virtual";
    case Provenance::Source::File: return "file";
    case Provenance::Source::None: break;
    }
    // A value outside the enumerators ends up here, the same as None.
    return "none";
}

QString oneLine(QString s)
{
    // Tabs, carriage returns and line feeds become spaces, so a value cannot split its "# key:
    // value" line.
    for (QChar &c : s)
        if (c.category() == QChar::Other_Control)
            c = QLatin1Char(' ');
    return s.trimmed();
}

// Type 2 ("not known") and any other value give an empty string, so the field is left out.
QString ecuTypeName(int t) { return t == 0 ? QStringLiteral("ML4.1") : t == 1 ? QStringLiteral("M1.5") : QString(); }

} // namespace

QString programVersionText() { return QStringLiteral("Kalverin ") + programVersion(); }

QList<QPair<QString, QString>> Provenance::fields() const
{
    QList<QPair<QString, QString>> f;
    auto add = [&f](const char *key, const QString &value) {
        // Blank values are skipped, so fromFields leaves those members at their defaults: ecuType
        // 2, baud 0, started invalid.
        if (!value.trimmed().isEmpty())
            f.append({QLatin1String(key), oneLine(value)});
    };
    // "none" is never blank, so the source field is always the first field.
    add("source", QLatin1String(sourceName(source)));
    add("port", port);
    add("ecu_type", ecuTypeName(ecuType));
    add("baud", baud > 0 ? QString::number(baud) : QString());
    add("ecu", ident.ecu);
    add("engine", ident.engine);
    add("alpha_code", ident.aCode);
    add("bosch", ident.boschN);
    add("gm", ident.gmn);
    add("eprom", ident.eprom);
    add("program", program);
    // The start time is written in UTC ISO form, which fromFields reads back with the same format.
    add("started", started.isValid() ? started.toUTC().toString(Qt::ISODate) : QString());
    // Each check becomes its own field under the same key; fromFields appends them in file order.
    for (const QString &c : checks)
        add("check", c);
    return f;
}

Provenance Provenance::fromFields(const QList<QPair<QString, QString>> &fields)
{
    Provenance p;
    for (const auto &kv : fields) {
        const QString &k = kv.first;
        const QString &v = kv.second;
        if (k == QLatin1String("source")) {
            // An unknown source text reads as None, which makes the result isEmpty.
            p.source = v == QLatin1String("port")      ? Source::Port
                : v == QLatin1String("virtual") ? Source::Virtual
                : v == QLatin1String("file")    ? Source::File
                                                : Source::None;
        } else if (k == QLatin1String("port")) {
            p.port = v;
        } else if (k == QLatin1String("ecu_type")) {
            // Any unrecognised type text maps to 2, the "not known" value.
            p.ecuType = v == QLatin1String("ML4.1") ? 0 : v == QLatin1String("M1.5") ? 1 : 2;
        } else if (k == QLatin1String("baud")) {
            // toInt gives 0 for text that is not a number, the same as an unknown baud rate.
            p.baud = v.toInt();
        } else if (k == QLatin1String("ecu")) {
            p.ident.ecu = v;
        } else if (k == QLatin1String("engine")) {
            p.ident.engine = v;
        } else if (k == QLatin1String("check")) {
            p.checks << v;
        } else if (k == QLatin1String("alpha_code")) {
            p.ident.aCode = v;
        } else if (k == QLatin1String("bosch")) {
            p.ident.boschN = v;
        } else if (k == QLatin1String("gm")) {
            p.ident.gmn = v;
        } else if (k == QLatin1String("eprom")) {
            p.ident.eprom = v;
        } else if (k == QLatin1String("program")) {
            p.program = v;
        } else if (k == QLatin1String("started")) {
            // An unparseable time leaves started invalid, so it is not written again.
            p.started = QDateTime::fromString(v, Qt::ISODate);
        }
    }
    return p;
}

QByteArray provenanceCommentLines(const Provenance &p)
{
    // With no source nothing is written, even when other members are set.
    if (p.isEmpty())
        return {};
    return formatCommentFields(p.fields());
}

bool parseProvenanceLine(QByteArrayView line, QPair<QString, QString> *field)
{
    return parseCommentField(line, field);
}

QByteArray epromDescriptionText(const Provenance &p)
{
    QByteArray text = epromInfoText(p.ident, p.isVirtual());
    // Without a source, only the identification text from epromInfoText is returned.
    if (p.isEmpty())
        return text;
    // After the six identification lines (and the virtual mark), the same
    // facts a recording's and a trace's header carry.
    const auto add = [&text](const char *label, const QString &value) {
        if (!value.trimmed().isEmpty())
            text += QByteArray("\r\n") + label + value.trimmed().toUtf8();
    };
    const QString type = ecuTypeName(p.ecuType);
    add("Port: \t\t", p.port);
    // Type 0 with baud 4800 gives "ML4.1, 4800 baud". A known baud rate with no known type leaves
    // the line out.
    add("Link: \t\t", type.isEmpty() ? QString() : p.baud > 0 ? QStringLiteral("%1, %2 baud").arg(type).arg(p.baud) : type);
    add("Program: \t", p.program);
    add("Started: \t", p.started.isValid() ? p.started.toUTC().toString(Qt::ISODate) : QString());
    return text;
}

QStringList provenanceTextLines(const Provenance &p, Lang lang)
{
    const TextsIn in(lang);
    QStringList parts;
    auto add = [&parts](const QString &label, const QString &value) {
        if (!value.trimmed().isEmpty())
            parts << label + QStringLiteral(": ") + value.trimmed();
    };
    add(in.translate("Provenance", "ECU"), p.ident.ecu);
    add(in.translate("Provenance", "Engine"), p.ident.engine);
    add(in.translate("Provenance", "Alpha code"), p.ident.aCode);
    add(QStringLiteral("Bosch"), p.ident.boschN);
    add(QStringLiteral("GM"), p.ident.gmn);
    add(QStringLiteral("EPROM"), p.ident.eprom);
    QStringList second;
    // For a reviewed file, port holds the file's name, so it is labelled as a file; the label is
    // added even when that name is empty.
    if (p.source == Provenance::Source::File)
        second << in.translate("Provenance", "file: %1").arg(p.port);
    else if (!p.port.isEmpty())
        second << in.translate("Provenance", "port: %1").arg(p.port);
    // The same type and baud text as the EPROM Link line, with the word "baud" translated.
    if (!ecuTypeName(p.ecuType).isEmpty())
        second << (p.baud > 0 ? QStringLiteral("%1, %2 %3").arg(ecuTypeName(p.ecuType)).arg(p.baud)
                                     .arg(in.translate("Provenance", "baud"))
                              : ecuTypeName(p.ecuType));
    if (p.started.isValid())
        second << in.translate("Provenance", "started: %1")
                      .arg(p.started.toUTC().toString(QStringLiteral("yyyy-MM-dd HH:mm 'UTC'")));
    // At most two lines: identification facts, then origin facts, each joined with "; ". Either
    // line is omitted when it has nothing.
    QStringList lines;
    if (!parts.isEmpty())
        lines << parts.join(QStringLiteral("; "));
    if (!second.isEmpty())
        lines << second.join(QStringLiteral("; "));
    return lines;
}

} // namespace kalverin
