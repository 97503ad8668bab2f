// Records shared by the interpreter and the windows that show its results.
// QtCore only: the interpreter library has no widgets.
#pragma once

#include <QList>
#include <QMetaType>
#include <QPair>
#include <QString>

#include <array>
#include <cstdint>

namespace kalverin {

// The interface language, the one type every layer passes.  Stored as the
// "IFace" word: "RUS" (exactly) is Russian, "DEU" German, any other English.
enum class Lang { English, Russian, German };
inline Lang langFromSetting(const QString &iface)
{
    if (iface == QLatin1String("RUS"))
        return Lang::Russian;
    if (iface == QLatin1String("DEU"))
        return Lang::German;
    return Lang::English;
}
inline QString settingFromLang(Lang lang)
{
    switch (lang) {
    case Lang::Russian: return QStringLiteral("RUS");
    case Lang::German: return QStringLiteral("DEU");
    case Lang::English: break;
    }
    return QStringLiteral("ENG");
}
// One value per language, all made on first use (thread-safe) and only read
// after that, so worker threads may share them.  Each call site keeps its own.
template <typename Make>
const auto &perLanguage(Lang lang, Make make)
{
    using T = decltype(make(Lang::English));
    static const std::array<T, 3> all{make(Lang::English), make(Lang::Russian), make(Lang::German)};
    return all[static_cast<std::size_t>(lang)];
}

// ---------------------------------------------------------------- params

// One live parameter.  The strip a selected copy is shown in is its
// position in the selection (entry i -> strip i), so no strip reference.
struct TParameter {
    std::uint8_t Code = 0;
    double Value = 0.0;
    QString Text;
    double PlotMax = 0.0;
    double PlotMin = 0.0;
    QString Caption;
    QString Hint;
};

constexpr int kParamCount = 13;
constexpr int kMaxSelected = 7;
constexpr int kFirstSampleIndex = 51;

// One entry of a completed sweep: selection position, code, value, text.
struct SweepEntry {
    int index = 0;
    std::uint8_t code = 0;
    double value = 0.0;
    QString text;
};

// A completed sweep, published as one event.  The window applies it only
// when `generation` still equals ParamSelection::generation() (the list was
// not rebuilt meanwhile): for each entry in order, value box := text, point
// (sampleIndex, value) appended to strip `index`, that strip's sample
// window +1.  `advances` says whether the sample counter moved on after it
// (the interpreter has already advanced ParamSelection::sampleIndex()).
struct Sweep {
    quint64 generation = 0;
    int sampleIndex = kFirstSampleIndex;
    bool advances = true;
    QList<SweepEntry> entries;
};

// ---------------------------------------------------- additional params

// The edit boxes of the additional-parameters dialog.
enum class SwitchField { LZond, LZondReg, EngPwr, Ads, Trans, ACDrive, ACSwitch, FuelPump, IgnCod };
// Object name of the dialog's edit box for a field ("edLZond", ...).
QString switchFieldObjectName(SwitchField f);

// Texts for some of the fields, in the order they were decided.
using SwitchTexts = QList<QPair<SwitchField, QString>>;

// -------------------------------------------------------- identification

// The identification fields of the "ECU" tab.
enum class IdentField { BoschN, Eprom, ACode, GMN, Ecu, Engine };
// Object name of the field's edit box ("edBoschN", ...).
QString identFieldObjectName(IdentField f);

// What one identification block changes, in the order the texts are set.
struct IdentUpdate {
    int block = 0;                                  // IdentBlockCount after this block
    QList<QPair<IdentField, QString>> fields;       // texts to set, in order
    bool hasEpromFileBase = false;                  // block 2: new EpromFileBase
    QString epromFileBase;
    bool tabChangeAllowed = false;                  // block 3: tab changes allowed now
};

// The six texts the EPROM info file and the database export read (the
// window fills them from its edit boxes, which the user may have changed).
struct IdentTexts {
    QString ecu, engine, aCode, boschN, gmn, eprom;
};

struct TBosch_SE {
    QString Ident, Ecu, Engine;
};
struct TACode_SE {
    QString Ident, Ecu, Engine;
};
// One parsed list-file line: the three fields, untrimmed.
using IdentListRecord = TBosch_SE;

// ------------------------------------------------------------------ faults

struct TError {
    std::int32_t Code = 0;
    QString ShortText;
    QString LongText;
};

// One row of the fault list view.  picture is -1 when the status is not
// one of the four known values (the row's image number then stays 0 and
// its state picture starts hidden); imageIndex is what the row's image
// number becomes.  Rows that blink hide and show their picture every 500 ms
// while the "Errors" tab is shown.
struct FaultRow {
    int code = 0;
    QString caption;        // the code in decimal
    int picture = -1;       // state picture 0..4, -1 none set
    int imageIndex = 0;     // picture when set, else 0
    bool blinks = false;
    QString description;    // ShortText, or textNoDescription
    QString counter;        // counter byte in decimal (third column)
};

} // namespace kalverin

Q_DECLARE_METATYPE(kalverin::Sweep)
Q_DECLARE_METATYPE(kalverin::SwitchTexts)
Q_DECLARE_METATYPE(kalverin::IdentUpdate)
Q_DECLARE_METATYPE(kalverin::FaultRow)
Q_DECLARE_METATYPE(QList<kalverin::FaultRow>)
