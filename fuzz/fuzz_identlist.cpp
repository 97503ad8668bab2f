// The identification list-file parser and the lookup on arbitrary bytes
// (any encoding, any line ends).
#include <IdentLists.h>
#include <TextFiles.h>

#include <cstdlib>

using namespace kalverin;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    const QString text = decodeText(bytes);
    const QList<IdentListRecord> recs = parseIdentList(text);
    // Every record comes from a non-comment line; no field holds a line end.
    for (const auto &r : recs) {
        for (const QString *f : {&r.Ident, &r.Ecu, &r.Engine})
            if (f->contains(QLatin1Char('\n')) || f->contains(QLatin1Char('\r')))
                std::abort();
        if (r.Ident.contains(QLatin1Char(',')) || r.Ecu.contains(QLatin1Char(',')))
            std::abort();
    }
    if (recs.size() > splitLines(text).size())
        std::abort();
    QList<TACode_SE> ac;
    for (const auto &r : recs)
        ac.append({r.Ident, r.Ecu, r.Engine});
    IdentLists lists;
    lists.set(recs, ac);
    QString ecu, engine;
    const QString key = recs.isEmpty() ? text.left(12) : recs.first().Ident;
    lists.lookup(key, key.left(2), EcuML41, ecu, engine);
    if (!recs.isEmpty() && !key.contains(QLatin1Char(' ')) && ecu != recs.first().Ecu)
        std::abort();
    return 0;
}
