#include "FaultMemory.h"

#include "TextFiles.h"
#include "Translations.h"

#include <algorithm>

namespace kalverin {

QString textNoDescription(Lang lang)
{
    return TextsIn(lang).translate("FaultMemory", "No description");
}

QString faultFileName(Lang lang)
{
    switch (lang) {
    case Lang::Russian: return QStringLiteral("ErrR.lst");
    case Lang::German: return QStringLiteral("ErrD.lst");
    case Lang::English: break;
    }
    return QStringLiteral("ErrE.lst");
}

QList<TError> parseErrList(const QString &text)
{
    QList<TError> out;
    std::optional<TError> entry;
    bool haveShort = false;
    const auto finish = [&] {
        if (entry) {
            entry->LongText.chop(2);   // the LF CR after the last line
            out.append(*entry);
            entry.reset();
        }
    };
    static const QString sep = QStringLiteral("\n\r");
    for (const QString &raw : splitLines(text)) {
        const QString line = trimControl(raw);
        if (line.isEmpty() || line.startsWith(QLatin1Char('*')))
            continue;
        if (line.startsWith(QLatin1Char('['))) {
            finish();
            bool ok = false;
            const int code = line.mid(1, 2).toInt(&ok, 10);
            // "[5]" gives "5]", which is no number: no entry until the
            // next header.
            if (ok) {
                entry = TError{code, {}, {}};
                haveShort = false;
            }
            continue;
        }
        if (!entry)
            continue;
        if (!haveShort) {
            entry->ShortText = line;
            haveShort = true;
        } else {
            entry->LongText += line + sep;
        }
    }
    finish();
    return out;
}

QStringList FaultDescriptions::load(Lang lang)
{
    return loadFile(findDataFile(faultFileName(lang)));
}

QStringList FaultDescriptions::loadFile(const QString &path)
{
    QList<TError> list;
    QStringList tooLarge;
    QString text;
    if (!path.isEmpty()) {
        const ReadStatus r = readListFile(path, text);
        if (r == ReadStatus::Ok)
            list = parseErrList(text);
        else if (r == ReadStatus::TooLarge)
            tooLarge << path;
    }
    set(list);
    return tooLarge;
}

void FaultDescriptions::set(const QList<TError> &list)
{
    std::lock_guard lock(mutex_);
    list_ = list;
}

QList<TError> FaultDescriptions::list() const
{
    std::lock_guard lock(mutex_);
    return list_;
}

std::optional<TError> FaultDescriptions::find(int code) const
{
    std::lock_guard lock(mutex_);
    for (const TError &e : list_)
        if (e.Code == code)
            return e;
    return std::nullopt;
}

std::optional<QString> FaultDescriptions::infoTip(const QString &caption) const
{
    bool ok = false;
    const int code = caption.toInt(&ok);
    if (!ok)
        return std::nullopt;
    const auto e = find(code);
    if (!e)
        return std::nullopt;
    return e->LongText;
}

std::optional<FaultRow> makeFaultRow(std::uint8_t code, std::uint8_t status, std::uint8_t counter,
                                     const FaultDescriptions &desc, Lang lang)
{
    if (code == 0)
        return std::nullopt;
    FaultRow r;
    r.code = code;
    r.caption = QString::number(code);
    switch (status) {
    case 0x40: r.picture = 4; r.blinks = false; break;
    case 0x60: r.picture = 1; r.blinks = true; break;
    case 0xA0: r.picture = 2; r.blinks = false; break;
    case 0xE0: r.picture = 0; r.blinks = true; break;
    default: r.picture = -1; r.blinks = true; break;   // image 0, hidden at first
    }
    r.imageIndex = r.picture < 0 ? 0 : r.picture;
    const auto e = desc.find(code);
    r.description = e ? e->ShortText : textNoDescription(lang);
    r.counter = QString::number(counter);
    return r;
}

std::optional<QList<FaultRow>> FaultAssembler::take(const Block &b, const FaultDescriptions &desc,
                                                    Lang lang)
{
    const int L = std::min<int>(b[0], kMaxBlockLength);
    // The second half of a two-block set starts with the unused fourth
    // byte of the third entry, usually 0: a 12-byte block after a first
    // half is that half, not a "no faults" answer.
    const bool secondHalf = blockCount_ >= 1 && L == 15;
    if (b[3] == 0 && !secondHalf) {
        // No faults stored: empty the view if it shows rows.  The assembly
        // state stays as it is, but the emptied view no longer shows the
        // last set, so the same faults coming back must list them again.
        shown_.fill(0);
        if (!viewHasRows_)
            return std::nullopt;
        viewHasRows_ = false;
        return QList<FaultRow>{};
    }
    if (blockCount_ == 0)
        bytes_.fill(0);
    ++blockCount_;
    int pos = blockCount_ == 1 ? 0 : 13;
    for (int i = 3; i < L && pos < static_cast<int>(bytes_.size()); ++i, ++pos)
        bytes_[static_cast<std::size_t>(pos)] = b[static_cast<std::size_t>(i)];
    if (L == 16)
        return std::nullopt;   // the first half of a two-block set

    blockCount_ = 0;
    if (bytes_ == shown_)
        return std::nullopt;
    shown_ = bytes_;
    QList<FaultRow> rows;
    for (int e = 0; e < 5; ++e) {
        const std::uint8_t *E = bytes_.data() + 5 * e;
        if (auto row = makeFaultRow(E[0], E[1], E[4], desc, lang))
            rows.append(*row);
    }
    viewHasRows_ = !rows.isEmpty();
    return rows;
}

} // namespace kalverin
