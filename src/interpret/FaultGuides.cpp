/*
 * Reads the per-language fault guide list and turns its entries into display lines.
 * parseFaultGuides walks the lines once, holding at most one open entry; each header or the end of
 * the text closes it and appends it. FaultGuides::loadFile parses outside its mutex and then
 * replaces the whole list under it, so find and list on other threads see either the old list or
 * the new one.
 */
#include "FaultGuides.h"

#include "TextFiles.h"
#include "Translations.h"

namespace kalverin {

QString faultGuideFileName(Lang lang)
{
    switch (lang) {
    case Lang::Russian: return QStringLiteral("ChkR.lst");
    case Lang::German: return QStringLiteral("ChkD.lst");
    case Lang::English: break;
    }
    return QStringLiteral("ChkE.lst");
}

QList<FaultGuide> parseFaultGuides(const QString &text)
{
    QList<FaultGuide> out;
    std::optional<FaultGuide> entry;
    bool haveWhen = false;
    const auto finish = [&] {
        if (entry)
            out.append(*entry);
        entry.reset();
    };
    for (const QString &raw : splitLines(text)) {
        const QString line = trimControl(raw);
        if (line.isEmpty() || line.startsWith(QLatin1Char('*')))
            continue;
        if (line.startsWith(QLatin1Char('['))) {
            finish();
            bool ok = false;
            // Only the two characters after "[" count. "[05] H" gives code 5 with mark H, while
            // "[5]" reads "5]" and fails. That header is then dropped, and because the previous
            // entry is already closed, its text lines are skipped until the next valid header.
            const int code = line.mid(1, 2).toInt(&ok, 10);
            // Same header rule as the fault descriptions: "[5]" is none.
            if (!ok)
                continue;
            FaultGuide g;
            g.code = code;
            const qsizetype close = line.indexOf(QLatin1Char(']'));
            // Only the first letter after "]" matters, case aside, so "high" counts as High; no
            // "]" or any other letter leaves Own.
            const QString mark = close < 0 ? QString() : line.mid(close + 1).trimmed().toUpper();
            if (mark.startsWith(QLatin1Char('H')))
                g.confidence = FaultGuide::Confidence::High;
            else if (mark.startsWith(QLatin1Char('M')))
                g.confidence = FaultGuide::Confidence::Medium;
            else if (mark.startsWith(QLatin1Char('L')))
                g.confidence = FaultGuide::Confidence::Low;
            entry = g;
            haveWhen = false;
            continue;
        }
        if (!entry)
            continue;
        // The first text line after a header becomes when and each later one a check; haveWhen
        // resets with every header.
        if (!haveWhen) {
            entry->when = line;
            haveWhen = true;
        } else {
            entry->checks << line;
        }
    }
    // The last entry has no header after it, so it is closed here.
    finish();
    return out;
}

QStringList faultGuideLines(const FaultGuide &g, Lang lang)
{
    const TextsIn t(lang);
    QStringList lines;
    if (!g.when.isEmpty())
        lines << t.translate("FaultGuide", "Stored when: %1").arg(g.when);
    // The heading appears only when there is at least one check, and checks are numbered from 1.
    if (!g.checks.isEmpty())
        lines << t.translate("FaultGuide", "What to check, in order:");
    for (int i = 0; i < g.checks.size(); ++i)
        lines << QStringLiteral("%1. %2").arg(i + 1).arg(g.checks.at(i));
    if (g.confidence == FaultGuide::Confidence::Low)
        lines << t.translate("FaultGuide",
                             "These facts come only from general lists or other systems: "
                             "check against the workshop manual for your car.");
    return lines;
}

QStringList FaultGuides::load(Lang lang)
{
    return loadFile(findDataFile(faultGuideFileName(lang)));
}

QStringList FaultGuides::loadFile(const QString &path)
{
    QList<FaultGuide> list;
    QStringList tooLarge;
    QString text;
    if (!path.isEmpty()) {
        const ReadStatus r = readListFile(path, text);
        // A missing path, a read failure or an oversized file all leave the list empty, replacing
        // entries loaded before. Only the oversized case reports the path.
        if (r == ReadStatus::Ok)
            list = parseFaultGuides(text);
        else if (r == ReadStatus::TooLarge)
            tooLarge << path;
    }
    std::lock_guard lock(mutex_);
    list_ = list;
    return tooLarge;
}

std::optional<FaultGuide> FaultGuides::find(int code) const
{
    std::lock_guard lock(mutex_);
    // Searches backwards so the last entry with the code wins.
    for (auto it = list_.crbegin(); it != list_.crend(); ++it)
        if (it->code == code)
            return *it;
    return std::nullopt;
}

QList<FaultGuide> FaultGuides::list() const
{
    std::lock_guard lock(mutex_);
    return list_;
}

} // namespace kalverin
