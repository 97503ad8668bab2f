// Feeds arbitrary answer records through the dispatcher and every decoder,
// with the ECU type, the dialog flag, the language and the selection also
// taken from the input.  Any out-of-bounds access or undefined behaviour
// is a finding; the invariants below must hold for any input.
#include <Interpreter.h>

#include <QCoreApplication>

#include <cstdlib>
#include <cstring>

using namespace kalverin;

namespace {

struct Rig {
    SharedFlags flags;
    ParamSelection selection;
    IdentLists identLists;
    FaultDescriptions faults;
    EpromDownload eprom;
    InterpretControl control;
    InterpretEvents events;
    Interpreter interp{Interpreter::Parts{flags, selection, identLists, faults, eprom, control, events},
                       QLocale::c()};
};

void check(bool ok)
{
    if (!ok)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static int argc = 1;
    static char name[] = "fuzz_dispatch";
    static char *argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);

    if (size < 2)
        return 0;
    Rig r;
    r.identLists.set({{"123", "E", "N"}}, {{"AB", "E2", "N2"}});
    r.faults.set({{12, "short", "long"}});
    const std::uint8_t setup = data[0];
    r.flags.DetectedEcuType = static_cast<std::uint8_t>(setup % 4);   // 3 is not a type
    r.control.setAdParamsShowing(setup & 0x04);
    r.control.setLanguage((setup & 0x08) ? Lang::Russian : Lang::English);
    // Selection: up to seven codes from the second byte's bits.
    QList<TParameter> sel;
    for (int c = 0; c < kParamCount && sel.size() < kMaxSelected; ++c)
        if ((data[1] >> (c % 8)) & 1 && (c < 8 || (setup & 0x10)))
            sel.append(paramTable(Lang::English)[static_cast<std::size_t>(c)]);
    r.selection.replace(sel);
    r.eprom.start();

    std::size_t pos = 2;
    while (pos < size) {
        TAnswerRec rec;
        rec.code = data[pos++];
        const std::size_t n = std::min<std::size_t>(kBlockSize, size - pos);
        std::memcpy(rec.block.data(), data + pos, n);
        pos += n;
        // Occasionally the window rebuilds the list or restarts a download
        // between blocks.
        if (rec.code == 0xA5)
            r.selection.replace(sel.mid(1));
        if (rec.code == 0x5A)
            r.eprom.start();
        r.interp.dispatch(rec);
        check(r.eprom.length() <= kEpromBufferSize);
        check(r.selection.valueIndex() <= r.selection.count());
        check(r.interp.faults().errBlockCount() >= 0);
    }
    check(r.selection.sampleIndex() >= kFirstSampleIndex);
    return 0;
}
