#include "ParamSelection.h"

#include "Decoders.h"
#include "Translations.h"

namespace kalverin {

namespace {

struct Row {
    const char *flag;
    const char *caption;
    double min, max;
    const char *hint; // English; the language's from the translations
};

const Row kRows[kParamCount] = {
    {"ES", "ES (rpm)", 0, 6000, QT_TRANSLATE_NOOP("ParamSelection", "Engine Speed (rpm)")},
    {"IGN", "SPARK (deg)", 0, 90, QT_TRANSLATE_NOOP("ParamSelection", "Spark advance (deg.)")},
    {"INJ", "INJP (ms)", 0, 26, QT_TRANSLATE_NOOP("ParamSelection", "Injection Pulse (ms)")},
    {"AFS", "AFS (V)", 0, 5, QT_TRANSLATE_NOOP("ParamSelection", "Air Flow Sensor (V)")},
    {"BAT", "BATT (V)", 5, 22, QT_TRANSLATE_NOOP("ParamSelection", "Battery Voltage (V)")},
    {"AT", "ATS (C)", -40, 200, QT_TRANSLATE_NOOP("ParamSelection", "Air Temperature Sensor (°C)")},
    {"CT", "CTS (C)", -40, 200, QT_TRANSLATE_NOOP("ParamSelection", "Coolant Temperature Sensor (°C)")},
    {"CO", "COP (V)", 0, 5, QT_TRANSLATE_NOOP("ParamSelection", "CO potentiometer (V)")},
    {"O2", "O2S (mV)", -200, 1100, QT_TRANSLATE_NOOP("ParamSelection", "Oxygen Sensor (mV)")},
    {"TPS", "TVS pos.", 0, 1, QT_TRANSLATE_NOOP("ParamSelection", "Throttle Valve Switch (position - IDLE,MID,FULL)")},
    {"EngPwr", "TC (ms)", 0, 13, QT_TRANSLATE_NOOP("ParamSelection", "Torque Control (ms)")},
    {"TPSens", "TPS (V)", 0, 5, QT_TRANSLATE_NOOP("ParamSelection", "Throttle Position Sensor (V)")},
    {"ADS", "FTVV (%)", 0, 100, QT_TRANSLATE_NOOP("ParamSelection", "Fuel tank vent valve (%)")},
};

std::array<TParameter, kParamCount> buildTable(Lang lang)
{
    std::array<TParameter, kParamCount> t;
    for (int i = 0; i < kParamCount; ++i) {
        TParameter &p = t[static_cast<std::size_t>(i)];
        p.Code = static_cast<std::uint8_t>(i);
        p.Caption = QString::fromUtf8(kRows[i].caption);
        p.PlotMin = kRows[i].min;
        p.PlotMax = kRows[i].max;
        p.Hint = paramLongName(i, lang);
    }
    return t;
}

bool isFrame1CCode(int code) { return code == 2 || code == 12; }
// Codes the ML4.1 answers with a value query of its own.
bool ml41Delivers(int code) { return code >= 0 && code <= 10; }

} // namespace

const std::array<TParameter, kParamCount> &paramTable(Lang lang)
{
    return perLanguage(lang, buildTable);
}

QString paramLongName(int code, Lang lang)
{
    if (code < 0 || code >= kParamCount)
        return {};
    return TextsIn(lang).translate("ParamSelection", kRows[code].hint);
}

QString paramFlagName(int code)
{
    if (code < 0 || code >= kParamCount)
        return {};
    return QString::fromLatin1(kRows[code].flag);
}

QString paramShortCaption(int code)
{
    if (code < 0 || code >= kParamCount)
        return {};
    return paramTable(Lang::English)[std::size_t(code)].Caption.section(QLatin1Char(' '), 0, 0);
}

void ParamSelection::clear()
{
    std::lock_guard lock(mutex_);
    list_.clear();
    valueIndex_ = 0;
    cycleMask_ = 0;
    bumpLocked();
}

int ParamSelection::add(const TParameter &p)
{
    std::lock_guard lock(mutex_);
    if (list_.size() >= kMaxSelected)
        return -1;
    list_.append(p);
    cycleMask_ = 0;
    bumpLocked();
    return static_cast<int>(list_.size() - 1);
}

void ParamSelection::replace(const QList<TParameter> &params)
{
    std::lock_guard lock(mutex_);
    list_ = params.mid(0, kMaxSelected);
    valueIndex_ = 0;
    cycleMask_ = 0;
    bumpLocked();
}

void ParamSelection::resetSampleIndex()
{
    std::lock_guard lock(mutex_);
    sampleIndex_ = kFirstSampleIndex;
    bumpLocked();
}

void ParamSelection::resetValueIndex()
{
    std::lock_guard lock(mutex_);
    valueIndex_ = 0;
    cycleMask_ = 0;
}

QList<TParameter> ParamSelection::entries() const
{
    // A copy of its own, made under the lock: a shared one would be copied
    // later, on the caller's first write, while the interpreter thread
    // writes the values in place.
    std::lock_guard lock(mutex_);
    QList<TParameter> copy = list_;
    copy.detach();
    return copy;
}

int ParamSelection::count() const
{
    std::lock_guard lock(mutex_);
    return static_cast<int>(list_.size());
}

bool ParamSelection::isSelected(int code) const
{
    std::lock_guard lock(mutex_);
    for (const TParameter &p : list_)
        if (p.Code == code)
            return true;
    return false;
}

quint64 ParamSelection::generation() const
{
    std::lock_guard lock(mutex_);
    return generation_;
}

int ParamSelection::sampleIndex() const
{
    std::lock_guard lock(mutex_);
    return sampleIndex_;
}

int ParamSelection::valueIndex() const
{
    std::lock_guard lock(mutex_);
    return valueIndex_;
}

Sweep ParamSelection::takeM15Frame12(const Block &b, const QLocale &locale)
{
    std::lock_guard lock(mutex_);
    Sweep s;
    s.generation = generation_;
    s.sampleIndex = sampleIndex_;
    bool frame1CSelected = false;
    for (int i = 0; i < list_.size(); ++i) {
        TParameter &p = list_[i];
        if (isFrame1CCode(p.Code)) {
            frame1CSelected = true;
            continue;
        }
        const auto d = decodeM15Frame12(p.Code, b, locale);
        if (!d)
            continue;
        p.Value = d->value;
        p.Text = d->text;
        s.entries.append({i, p.Code, d->value, d->text});
    }
    s.advances = !frame1CSelected;
    if (s.advances)
        ++sampleIndex_;
    return s;
}

Sweep ParamSelection::takeM15Frame1C(const Block &b, const QLocale &locale)
{
    std::lock_guard lock(mutex_);
    Sweep s;
    s.generation = generation_;
    s.sampleIndex = sampleIndex_;
    for (int i = 0; i < list_.size(); ++i) {
        TParameter &p = list_[i];
        const auto d = decodeM15Frame1C(p.Code, b, locale);
        if (!d)
            continue;
        p.Value = d->value;
        p.Text = d->text;
        s.entries.append({i, p.Code, d->value, d->text});
    }
    s.advances = true;
    ++sampleIndex_;
    return s;
}

std::optional<Sweep> ParamSelection::takeML41Value(std::uint8_t queryCode, const Block &b,
                                                   const QLocale &locale)
{
    const int code = ml41ParamForQuery(queryCode);
    if (code < 0)
        return std::nullopt;
    const auto d = decodeML41Value(queryCode, b, locale);
    if (!d)
        return std::nullopt;

    std::lock_guard lock(mutex_);
    int at = -1;
    int lastCode = -1;   // highest selected code this ECU delivers
    for (int i = 0; i < list_.size(); ++i) {
        const int c = list_[i].Code;
        if (c == code)
            at = i;
        if (ml41Delivers(c) && c > lastCode)
            lastCode = c;
    }
    // Not a selected parameter (an extra query of the additional-parameters
    // dialog, or the list was rebuilt while answers were on their way).
    if (at < 0)
        return std::nullopt;

    std::optional<Sweep> out;
    // A code answered twice in one cycle: the cycle ended without the
    // answer for its last parameter (lost, or its query is not in the
    // list), so the values gathered so far complete that cycle's sweep.
    if (cycleMask_ & (1u << code))
        out = completeSweepLocked();

    TParameter &p = list_[at];
    p.Value = d->value;
    p.Text = d->text;
    cycleMask_ |= 1u << code;
    if (valueIndex_ < list_.size())
        ++valueIndex_;

    // The last value query of the cycle answered: the sweep is complete.
    if (code == lastCode)
        out = completeSweepLocked();
    return out;
}

Sweep ParamSelection::completeSweepLocked()
{
    Sweep s;
    s.generation = generation_;
    s.sampleIndex = sampleIndex_;
    s.advances = true;
    for (int i = 0; i < list_.size(); ++i) {
        const TParameter &e = list_[i];
        if (ml41Delivers(e.Code))
            s.entries.append({i, e.Code, e.Value, e.Text});
    }
    valueIndex_ = 0;
    cycleMask_ = 0;
    ++sampleIndex_;
    return s;
}

} // namespace kalverin
