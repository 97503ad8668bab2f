/*
 * Builds the text of the live recording's CSV: field quoting, the header row, and time and value
 * texts written with '.' as the decimal separator, whatever the interface locale uses.
 */
#include "CsvFormat.h"

#include <QLocale>

namespace kalverin::cli {

QString csvLine(const QStringList &fields)
{
    QStringList out;
    out.reserve(fields.size());
    for (const QString &f : fields) {
        // A field is quoted only when it holds a comma, a quote or a line break, and inner quotes
        // are doubled, so a"b becomes "a""b".
        if (f.contains(QLatin1Char(',')) || f.contains(QLatin1Char('"')) || f.contains(QLatin1Char('\n'))
            || f.contains(QLatin1Char('\r'))) {
            QString q = f;
            q.replace(QLatin1Char('"'), QStringLiteral("\"\""));
            out << QLatin1Char('"') + q + QLatin1Char('"');
        } else {
            out << f;
        }
    }
    return out.join(QLatin1Char(',')) + QLatin1Char('\n');
}

QStringList csvHeader(const QList<TParameter> &params)
{
    QStringList h{QStringLiteral("time_s")};
    for (const TParameter &p : params)
        h << p.Caption;
    return h;
}

QString csvSeconds(double seconds) { return QString::number(seconds, 'f', 3); }

QString csvValue(const QString &text, const QLocale &locale)
{
    const QString sep = locale.decimalPoint();
    if (sep == QLatin1String("."))
        return text;
    QString t = text;
    t.replace(sep, QStringLiteral("."));
    return t;
}

} // namespace kalverin::cli
