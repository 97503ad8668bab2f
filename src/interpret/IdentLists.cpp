#include "IdentLists.h"

#include "TextFiles.h"

#include <QStringDecoder>

#include <algorithm>

namespace kalverin {

QByteArray identDataBytes(const Block &b)
{
    const int L = std::min<int>(b[0], kMaxBlockLength);
    if (L < 4)
        return {};
    return QByteArray(reinterpret_cast<const char *>(b.data()) + 3, L - 3);
}

QString identBytesToText(const QByteArray &bytes)
{
    return decodeWindows1251(bytes);
}

QString identGrouped(const QByteArray &data)
{
    // Each byte goes in front of the text so far, and a space in front
    // after every third byte: the bytes reversed, grouped from the end.
    QByteArray out;
    out.reserve(data.size() + data.size() / 3 + 1);
    for (qsizetype i = 0; i < data.size(); ++i) {
        out.prepend(data.at(i));
        if ((i + 1) % 3 == 0)
            out.prepend(' ');
    }
    return identBytesToText(out);
}

void identSplitBlock3(const QByteArray &data, QString &alphaCode, QString &rest)
{
    QByteArray reversed(data);
    std::reverse(reversed.begin(), reversed.end());
    alphaCode = identBytesToText(reversed.left(2));
    // The rest, regrouped from its end, is the grouping of the data bytes
    // that remain once the alpha code's two (at the data's end) are gone.
    rest = data.size() > 2 ? identGrouped(data.left(data.size() - 2)) : QString();
}

bool parseIdentListLine(const QString &line, IdentListRecord &rec)
{
    const QString t = trimControl(line);
    if (t.isEmpty() || t.startsWith(QLatin1Char('*')))
        return false;
    QString rest = t;
    rec = IdentListRecord{};
    qsizetype c = rest.indexOf(QLatin1Char(','));
    if (c >= 0) {
        rec.Ident = rest.left(c);
        rest = rest.mid(c + 1);
    }
    c = rest.indexOf(QLatin1Char(','));
    if (c >= 0) {
        rec.Ecu = rest.left(c);
        rest = rest.mid(c + 1);
    }
    rec.Engine = rest;
    return true;
}

QList<IdentListRecord> parseIdentList(const QString &text)
{
    QList<IdentListRecord> out;
    const QStringList lines = splitLines(text);
    for (const QString &line : lines) {
        IdentListRecord r;
        if (parseIdentListLine(line, r))
            out.append(r);
    }
    return out;
}

QString ecuTypeName(EcuType ecu)
{
    switch (ecu) {
    case EcuML41: return QStringLiteral("Motronic ML4.1");
    case EcuM15: return QStringLiteral("Motronic M1.5");
    default: return {};
    }
}

QStringList IdentLists::load()
{
    const QString bn = findDataFile(QStringLiteral("BN.lst"));
    const QString ac = bn.isEmpty() ? QString() : findDataFile(QStringLiteral("AC.lst"));
    return loadFiles(bn, ac);
}

QStringList IdentLists::loadFiles(const QString &bnPath, const QString &acPath)
{
    QList<TBosch_SE> bosch;
    QList<TACode_SE> acode;
    QStringList tooLarge;
    QString text;
    // "AC.lst" is read only when "BN.lst" was there.
    if (!bnPath.isEmpty()) {
        const ReadStatus bnRead = readListFile(bnPath, text);
        if (bnRead == ReadStatus::TooLarge)
            tooLarge << bnPath;
        if (bnRead == ReadStatus::Ok) {
            bosch = parseIdentList(text);
            if (!acPath.isEmpty()) {
                const ReadStatus acRead = readListFile(acPath, text);
                if (acRead == ReadStatus::TooLarge)
                    tooLarge << acPath;
                if (acRead == ReadStatus::Ok) {
                    for (const IdentListRecord &r : parseIdentList(text))
                        acode.append(TACode_SE{r.Ident, r.Ecu, r.Engine});
                }
            }
        }
    }
    set(bosch, acode);
    return tooLarge;
}

void IdentLists::set(const QList<TBosch_SE> &bosch, const QList<TACode_SE> &acode)
{
    std::lock_guard lock(mutex_);
    bosch_ = bosch;
    acode_ = acode;
}

QList<TBosch_SE> IdentLists::boschList() const
{
    std::lock_guard lock(mutex_);
    return bosch_;
}

QList<TACode_SE> IdentLists::aCodeList() const
{
    std::lock_guard lock(mutex_);
    return acode_;
}

void IdentLists::lookup(const QString &boschShown, const QString &alphaCode, EcuType ecu,
                        QString &ecuText, QString &engineText) const
{
    QString key = boschShown;
    key.remove(QLatin1Char(' '));
    std::lock_guard lock(mutex_);
    for (const TBosch_SE &r : bosch_) {
        if (r.Ident == key) {
            ecuText = r.Ecu;
            engineText = r.Engine;
            return;
        }
    }
    for (const TACode_SE &r : acode_) {
        if (r.Ident == alphaCode) {
            ecuText = r.Ecu;
            engineText = r.Engine;
            return;
        }
    }
    ecuText = ecuTypeName(ecu);
    engineText.clear();
}

} // namespace kalverin
