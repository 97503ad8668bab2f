#include "AdapterCheckTexts.h"

#include "Translations.h"

namespace kalverin {

namespace {

// %1 ... %9 replaced in one pass, so a value that holds "%2" itself (a
// device name, a system message) is never replaced again.
QString fill(const QString &pattern, const QStringList &args)
{
    QString out;
    out.reserve(pattern.size() + 32);
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern.at(i);
        if (c == QLatin1Char('%') && i + 1 < pattern.size()) {
            const int n = pattern.at(i + 1).digitValue();
            if (n >= 1 && n <= args.size()) {
                out += args.at(n - 1);
                ++i;
                continue;
            }
        }
        out += c;
    }
    return out;
}

} // namespace

QString adapterVerdictTag(CheckVerdict v)
{
    switch (v) {
    case CheckVerdict::Ok: return QStringLiteral("OK");
    case CheckVerdict::Note: return QStringLiteral("NOTE");
    case CheckVerdict::Warning: return QStringLiteral("WARNING");
    case CheckVerdict::Problem: return QStringLiteral("PROBLEM");
    }
    return {};
}

QString adapterText(const AdapterText &text, Lang lang)
{
    if (text.isEmpty())
        return {};
    return fill(TextsIn(lang).translate("AdapterCheck", text.source), text.args);
}

QString formatAdapterReport(const std::vector<AdapterCheckItem> &items, Lang lang)
{
    QString out;
    for (const AdapterCheckItem &i : items) {
        out += QStringLiteral("[%1] %2\n").arg(adapterVerdictTag(i.verdict), adapterText(i.found, lang));
        const QString todo = adapterText(i.todo, lang);
        if (!todo.isEmpty()) {
            for (const QString &l : todo.split(QLatin1Char('\n')))
                out += QStringLiteral("    %1\n").arg(l);
        }
    }
    return out;
}

} // namespace kalverin
