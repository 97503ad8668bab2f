// The fault description parser on arbitrary bytes, and the rows made from
// what it produced.
#include <FaultMemory.h>
#include <TextFiles.h>

#include <cstdlib>

using namespace kalverin;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    const QList<TError> list = parseErrList(decodeText(bytes));
    FaultDescriptions desc;
    desc.set(list);
    for (const TError &e : list) {
        // A two-character header holds at most two digits (and a sign).
        if (e.Code < -9 || e.Code > 99)
            std::abort();
        if (e.LongText.endsWith(QStringLiteral("\n\r")))
            std::abort();
        if (e.Code >= 0 && e.Code <= 255) {
            const auto row = makeFaultRow(static_cast<std::uint8_t>(e.Code), 0xE0, 1, desc, Lang::English);
            if (e.Code != 0 && (!row || row->description != desc.find(e.Code)->ShortText))
                std::abort();
        }
    }
    return 0;
}
