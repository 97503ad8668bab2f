// Pure decoders of the live-data answers: raw block bytes to engineering
// values and display texts.  No state, no threads: easy to test and fuzz.
#pragma once

#include "InterpretTypes.h"

#include <Block.h>

#include <QLocale>

#include <array>
#include <optional>

namespace kalverin {

// Ignition advance in degrees by raw byte.
extern const std::array<int, 256> IgnTable;
// Temperature in degrees Celsius by raw byte.
extern const std::array<int, 256> TempTable;

// Shortest text of the value, up to 15 significant digits (2400, -12,
// 39.0625), with the locale's decimal separator.
QString formatGeneral(double v, const QLocale &locale = QLocale());
// Rounded once, half away from zero, to n decimals (to fewer where that
// would exceed 4 significant digits), then shown with exactly n decimals.
QString formatFixed(double v, int decimals, const QLocale &locale = QLocale());
// Text of a recorded value at the marker, by parameter code: codes 2, 3,
// 7, 11 fixed 2; codes 4, 10 fixed 1; code 9 "IDLE" (0), "MID" (0.5),
// "MAX" (1); all others general.
QString formatMarkerValue(int code, double v, const QLocale &locale = QLocale());

struct Decoded {
    double value = 0.0;
    QString text;
};

// Throttle valve switch from its two bits.
Decoded decodeThrottleSwitch(std::uint8_t bits);
// Value of a parameter from an M1.5 0xF4 block (codes 0,1,3..11).
std::optional<Decoded> decodeM15Frame12(int code, const Block &b, const QLocale &locale = QLocale());
// Value of a parameter from an M1.5 0xEE block (codes 2 and 12).
std::optional<Decoded> decodeM15Frame1C(int code, const Block &b, const QLocale &locale = QLocale());
// Parameter code an ML4.1 value query reads, or -1 (switch-state queries,
// anything else).
int ml41ParamForQuery(std::uint8_t queryCode);
// Value of an ML4.1 value answer by its query code.
std::optional<Decoded> decodeML41Value(std::uint8_t queryCode, const Block &b,
                                       const QLocale &locale = QLocale());

// ---- switch states of the additional-parameters dialog

// The eight state words in a language.
struct StateWords {
    QString on, off, open, closed, autoTx, manual, present, absent;
    static const StateWords &forLang(Lang lang);
};

// Ignition coding text from B[12] & 7 ("0 K" ... "> 22 K").
QString ignCodingText(int bits);

// The texts an M1.5 0xF4 block gives.  lzondText is the text the oxygen
// sensor box shows now; the function writes the new one back.
SwitchTexts switchTextsM15Frame12(const Block &b, const StateWords &w, QString &lzondText);
// The texts of an ML4.1 answer to a switch-state query (codes 19, 25..28);
// empty for any other code.
SwitchTexts switchTextsML41(std::uint8_t queryCode, const Block &b, const StateWords &w,
                            QString &lzondText);
// The M1.5 fuel pump relay (answer to qMem01F8).
SwitchTexts switchTextsFuelPumpM15(const Block &b, const StateWords &w);

} // namespace kalverin
