// The parameter table and the list of parameters being shown.
//
// The window edits the selection (start-up, parameter-set dialog, Play's
// rebuild) while the interpreter stores decoded values into it, so every
// access goes through one mutex, and every rebuild bumps a generation
// number: a sweep computed against an older list is dropped by the window
// instead of landing on the wrong strips.
#pragma once

#include "InterpretTypes.h"

#include <Block.h>

#include <QLocale>

#include <array>
#include <mutex>
#include <optional>

namespace kalverin {

// The thirteen table records (Value 0, Text empty) with the long names of
// the given language as Hint.
const std::array<TParameter, kParamCount> &paramTable(Lang lang);
// Long name of a parameter code in a language ("" for codes above 12).
QString paramLongName(int code, Lang lang);
// Registry flag name of a parameter code ("ES", "IGN", ... "ADS").
QString paramFlagName(int code);
// The strip caption's first word ("BATT" of "BATT (V)", "TVS" of
// "TVS pos."), as a CSV header shows it.
QString paramShortCaption(int code);

class ParamSelection {
public:
    ParamSelection() = default;

    // ---- window thread
    // Empties the list.
    void clear();
    // AddSelectedParam: appends a copy (entry n is bound to strip n).
    // Returns the strip index, or -1 when seven entries exist already.
    int add(const TParameter &p);
    // Replaces the whole list at once (at most the first seven are kept).
    void replace(const QList<TParameter> &params);
    // SampleIndex := 51 (connect, parameter-set dialog).  Sweeps computed
    // before are dropped (the generation moves on).
    void resetSampleIndex();
    // ValueIndex := 0 (Play): a new ML4.1 cycle starts.
    void resetValueIndex();

    // ---- any thread
    QList<TParameter> entries() const;
    int count() const;
    // IsParamSelected.
    bool isSelected(int code) const;
    quint64 generation() const;
    int sampleIndex() const;
    int valueIndex() const;

    // ---- interpreter thread
    // M1.5 block 0xF4: every entry except codes 2 and 12 is decoded and
    // published; SampleIndex advances unless code 2 or 12 is selected.
    Sweep takeM15Frame12(const Block &b, const QLocale &locale = QLocale());
    // M1.5 block 0xEE: entries with code 2 or 12; SampleIndex advances.
    Sweep takeM15Frame1C(const Block &b, const QLocale &locale = QLocale());
    // ML4.1 value answer (0xFB, or 0xFE with a value query code).  The
    // value goes to the entry whose code the query reads (not to the entry
    // at ValueIndex), so an extra or lost answer cannot shift values
    // between strips.  The sweep completes with the answer for the highest
    // selected code, the last value query of each cycle of the query list;
    // when a code is answered a second time before that (the last answer
    // was lost, or its query is missing), the cycle before completes then.
    // Returns the sweep when one completed.
    std::optional<Sweep> takeML41Value(std::uint8_t queryCode, const Block &b,
                                       const QLocale &locale = QLocale());

private:
    void bumpLocked() { ++generation_; }
    Sweep completeSweepLocked();

    mutable std::mutex mutex_;
    QList<TParameter> list_;
    quint64 generation_ = 1;
    int sampleIndex_ = kFirstSampleIndex;
    int valueIndex_ = 0;
    quint32 cycleMask_ = 0;   // parameter codes answered in this ML4.1 cycle
};

} // namespace kalverin
