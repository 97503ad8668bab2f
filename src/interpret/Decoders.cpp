/*
 * Turns raw answer blocks from the M1.5 and ML4.1 control units into numbers and display texts.
 * Each decoder picks bytes by parameter code or query code. It then scales them or looks them up
 * in IgnTable or TempTable, and prints the result with formatGeneral or formatFixed. Both
 * formatters use a copy of the caller's locale without group separators. Switch-state texts come
 * from bits of the same blocks, worded from a StateWords set. The only state carried between calls
 * is the oxygen-sensor text the caller passes by reference, which ML4.1 answers to different
 * queries write and then read.
 */
#include "Decoders.h"

#include "Translations.h"

#include <QueryCatalogue.h>

#include <algorithm>
#include <cmath>

namespace kalverin {

namespace {

// Builds the ignition table at compile time. Entry 0 is fixed at 10, and entry r is floor((435 -
// 3r) / 4) for r from 1 to 255. For r = 1 that is 432 / 4 = 108. For r = 200 the numerator is
// -165, and the negative branch gives -(168 / 4) = -42, the floor of -41.25, where plain integer
// division would truncate to -41.
constexpr std::array<int, 256> makeIgnTable()
{
    std::array<int, 256> t{};
    t[0] = 10;
    for (int r = 1; r < 256; ++r) {
        const int n = 435 - 3 * r;
        // floor division, also for negative numerators
        t[static_cast<std::size_t>(r)] = n >= 0 ? n / 4 : -((-n + 3) / 4);
    }
    return t;
}

// Copies the locale and drops group separators, so 2400 prints as 2400 rather than with a
// thousands mark, while the decimal separator stays the locale's.
QLocale plainLocale(const QLocale &locale)
{
    QLocale l(locale);
    l.setNumberOptions(l.numberOptions() | QLocale::OmitGroupSeparator);
    return l;
}

// Converts byte i to int before any arithmetic, so the scalings below work in int or double.
inline int byteAt(const Block &b, int i) { return b[static_cast<std::size_t>(i)]; }

} // namespace

const std::array<int, 256> IgnTable = makeIgnTable();

const std::array<int, 256> TempTable = {
    197, 194, 191, 189, 186, 184, 181, 178, 176, 173, 171, 168, 165, 163, 160, 158,
    155, 152, 150, 147, 145, 142, 139, 137, 134, 132, 129, 126, 124, 121, 119, 116,
    114, 112, 111, 110, 109, 108, 107, 106, 105, 104, 103, 102, 101, 100, 99, 98,
    97, 95, 94, 93, 92, 91, 90, 89, 88, 87, 86, 85, 84, 83, 82, 81,
    80, 79, 78, 78, 77, 77, 76, 76, 75, 74, 74, 73, 73, 72, 72, 71,
    71, 70, 69, 69, 68, 68, 67, 67, 66, 65, 65, 64, 64, 63, 63, 62,
    62, 61, 61, 60, 60, 59, 59, 58, 58, 57, 57, 56, 56, 55, 55, 54,
    54, 53, 53, 52, 52, 51, 51, 50, 50, 49, 49, 48, 48, 47, 47, 46,
    46, 45, 44, 44, 43, 43, 42, 42, 41, 41, 40, 40, 39, 39, 38, 38,
    37, 36, 36, 35, 35, 34, 34, 33, 33, 32, 32, 31, 31, 30, 30, 29,
    29, 28, 28, 27, 27, 26, 26, 25, 25, 24, 24, 23, 23, 22, 22, 21,
    21, 20, 20, 19, 19, 18, 18, 17, 17, 17, 16, 16, 15, 15, 14, 14,
    13, 13, 12, 12, 11, 11, 10, 10, 9, 9, 8, 8, 7, 7, 6, 6,
    6, 5, 4, 3, 3, 2, 1, 0, 0, 0, -1, -2, -3, -3, -4, -5,
    -6, -6, -7, -8, -9, -10, -10, -11, -12, -13, -14, -14, -15, -16, -17, -18,
    -19, -20, -21, -22, -24, -25, -26, -28, -29, -30, -32, -33, -34, -36, -37, -38,
};

QString formatGeneral(double v, const QLocale &locale)
{
    // Infinities and NaN skip the locale and print as Qt's plain number text.
    if (!std::isfinite(v))
        return QString::number(v);
    if (v == 0.0)
        v = 0.0;   // no "-0"
    return plainLocale(locale).toString(v, 'g', 15);
}

QString formatFixed(double v, int decimals, const QLocale &locale)
{
    if (!std::isfinite(v))
        return QString::number(v);
    // One rounding, on the value itself: to n decimals, or coarser where
    // that would show more than four significant digits.  Rounding twice
    // (to four digits, then to n decimals) lost half a step: 1.03515625
    // went to 1.035, whose nearest double lies below the tie, then 1.03.
    // The decoded values are ratios of small integers, so a value within
    // a hair of a half step is that half step, and halves round away from
    // zero.
    const double a = std::fabs(v);
    int step = -decimals;   // the power of ten of the last shown digit
    if (a >= 1.0) {
        // Counts integer digits from log10. For 2400 with 1 decimal, that is floor(3.38) + 1 = 4
        // digits, so step becomes max(-1, 0) = 0 and the text is 2400.0. For 12345.6 with 2
        // decimals, 5 digits give step 1 and the text 12350.00.
        const int intDigits = static_cast<int>(std::floor(std::log10(a))) + 1;
        step = std::max(step, intDigits - 4);
    }
    const double scaled = a * std::pow(10.0, -step);
    double units = std::floor(scaled);
    // The tolerance grows with the magnitude, so a half step left a few ulps short still rounds
    // up. For 1.03515625 with 2 decimals, scaled is 103.515625, units become 104 and the text is
    // 1.04.
    if (scaled - units >= 0.5 - 1e-9 * std::max(1.0, scaled))
        units += 1.0;
    // Division by an exact power of ten gives the double nearest the
    // decimal, which the fixed notation then prints as it is.
    double r = std::copysign(step < 0 ? units / std::pow(10.0, -step) : units * std::pow(10.0, step), v);
    // A negative value that rounds to nothing, such as -0.001 with 2 decimals, carries a negative
    // zero from copysign; this turns it into plain zero so the text is 0.00.
    if (r == 0.0)
        r = 0.0;
    return plainLocale(locale).toString(r, 'f', decimals);
}

QString formatMarkerValue(int code, double v, const QLocale &locale)
{
    // Only exact 0, 0.5 and 1 get words for code 9; any other recorded value falls back to the
    // general form.
    switch (code) {
    case 2: case 3: case 7: case 11:
        return formatFixed(v, 2, locale);
    case 4: case 10:
        return formatFixed(v, 1, locale);
    case 9:
        if (v == 0.0)
            return QStringLiteral("IDLE");
        if (v == 0.5)
            return QStringLiteral("MID");
        if (v == 1.0)
            return QStringLiteral("MAX");
        return formatGeneral(v, locale);
    default:
        return formatGeneral(v, locale);
    }
}

Decoded decodeThrottleSwitch(std::uint8_t bits)
{
    // Only the low two bits count. Pattern 3 yields value 0 with text ERR, the same value as idle,
    // so only the text tells the two apart.
    switch (bits & 3) {
    case 0: return {0.5, QStringLiteral("MID")};
    case 1: return {1.0, QStringLiteral("FULL")};
    case 2: return {0.0, QStringLiteral("IDLE")};
    default: return {0.0, QStringLiteral("ERR")};
    }
}

namespace {
Decoded general(double v, const QLocale &l) { return {v, formatGeneral(v, l)}; }
Decoded fixed(double v, int n, const QLocale &l) { return {v, formatFixed(v, n, l)}; }
// Scales by 4.87 and rounds to a whole number in the current rounding mode: raw 10 gives 48.7,
// shown as 49.
double o2mV(int raw) { return std::nearbyint(raw * 4.87); }
} // namespace

// Each M1.5 code reads its own byte. Codes 3 and 10 both read byte 3 with different scales, so
// 0x80 gives 2.50 and 6.40. Codes 7 and 8 both read byte 8, once in 5/256 steps and once through
// o2mV. Codes 2 and 12, handled by decodeM15Frame1C, and any unknown code give nullopt.
std::optional<Decoded> decodeM15Frame12(int code, const Block &b, const QLocale &l)
{
    switch (code) {
    case 0: return general(byteAt(b, 13) * 40.0, l);
    // The table lookups index with the raw byte directly, so they need Block elements within
    // 0..255.
    case 1: return general(IgnTable[b[15]], l);
    case 3: return fixed(byteAt(b, 3) * 5.0 / 256.0, 2, l);
    case 4: return fixed(byteAt(b, 4) / 15.0 + 0.4, 1, l);
    case 5: return general(TempTable[b[5]], l);
    case 6: return general(TempTable[b[6]], l);
    case 7: return fixed(byteAt(b, 8) * 5.0 / 256.0, 2, l);
    case 8: return general(o2mV(byteAt(b, 8)), l);
    case 9: return decodeThrottleSwitch(b[11]);
    case 10: return fixed(byteAt(b, 3) * 0.05, 2, l);
    case 11: return fixed(byteAt(b, 10) * 5.0 / 256.0, 2, l);
    default: return std::nullopt;
    }
}

std::optional<Decoded> decodeM15Frame1C(int code, const Block &b, const QLocale &l)
{
    switch (code) {
    // Code 2 joins bytes 4 and 5 into a 15-bit number without the top bit of byte 4: 0x81 and 0xF4
    // give 256 + 244 = 500, shown as 1.00. Code 12 maps byte 9 onto 0..100 in steps of 100/256, so
    // 128 gives 50.
    case 2: return fixed(((byteAt(b, 4) & 0x7F) * 256 + byteAt(b, 5)) / 500.0, 2, l);
    case 12: return general(byteAt(b, 9) * 100.0 / 256.0, l);
    default: return std::nullopt;
    }
}

// Maps ML4.1 value queries onto parameter numbers 0..10 for decodeML41Value. Switch-state queries
// such as Mem0022 fall to -1, for which the decoder returns nullopt.
int ml41ParamForQuery(std::uint8_t q)
{
    switch (q) {
    case qcode::Mem003A: return 0;
    case qcode::Channel7: return 1;
    case qcode::Mem0062: return 2;
    case qcode::Channel0: return 3;
    case qcode::Channel1: return 4;
    case qcode::Channel2: return 5;
    case qcode::Channel3: return 6;
    case qcode::Channel4: return 7;
    case qcode::Channel5: return 8;
    case qcode::Mem0020: return 9;
    case qcode::Mem0042: return 10;
    default: return -1;
    }
}

// ML4.1 answers carry their value in bytes 3 and 4, so the offsets differ from the M1.5 frame
// while most scalings match. Parameter 2 reads bytes 3 and 4 as a big-endian count subtracted from
// 65535: 0xFF 0x05 gives 250, times 0.3 / 250, shown as 0.30.
std::optional<Decoded> decodeML41Value(std::uint8_t q, const Block &b, const QLocale &l)
{
    switch (ml41ParamForQuery(q)) {
    case 0: return general(byteAt(b, 3) * 40.0, l);
    case 1: return general(IgnTable[b[3]], l);
    case 2: return fixed((65535 - (byteAt(b, 3) * 256 + byteAt(b, 4))) * 0.3 / 250.0, 2, l);
    case 3: return fixed(byteAt(b, 4) * 5.0 / 256.0, 2, l);
    case 4: return fixed(byteAt(b, 4) / 15.0 + 0.4, 1, l);
    case 5: return general(TempTable[b[4]], l);
    case 6: return general(TempTable[b[4]], l);
    case 7: return fixed(byteAt(b, 4) * 5.0 / 256.0, 2, l);
    case 8: return general(o2mV(byteAt(b, 4)), l);
    case 9: return decodeThrottleSwitch(b[3]);
    case 10: return fixed(byteAt(b, 3) * 0.05, 2, l);
    default: return std::nullopt;
    }
}

const StateWords &StateWords::forLang(Lang lang)
{
    // Made once per language and only read after that (worker threads too).
    static const auto make = [](Lang l) {
        const TextsIn in(l);
        // The braced order must follow the member order on, off, open, closed, autoTx, manual,
        // present, absent; the "Close" and "Auto" keys fill closed and autoTx.
        return StateWords{in.translate("StateWords", "On"),      in.translate("StateWords", "Off"),
                          in.translate("StateWords", "Open"),    in.translate("StateWords", "Close"),
                          in.translate("StateWords", "Auto"),    in.translate("StateWords", "Manual"),
                          in.translate("StateWords", "present"), in.translate("StateWords", "absent")};
    };
    return perLanguage(lang, make);
}

QString ignCodingText(int bits)
{
    static const char *const texts[8] = {"0 K", "0.22 K", "0.47 K", "0.75 K",
                                         "1.20 K", "2.20 K", "4.70 K", "> 22 K"};
    // Masking with 7 keeps any int inside the eight texts.
    return QString::fromLatin1(texts[bits & 7]);
}

SwitchTexts switchTextsM15Frame12(const Block &b, const StateWords &w, QString &lzond)
{
    SwitchTexts t;
    const int s11 = b[11], s12 = b[12];
    t.append({SwitchField::Trans, (s11 & 0x04) ? w.autoTx : w.manual});
    // lzond is written before the LZondReg entry, which compares against it. Bit 7 of byte 11
    // drives both the regulation state and engine power.
    lzond = (s11 & 0x20) ? w.present : w.absent;
    t.append({SwitchField::LZond, lzond});
    const bool bit7 = s11 & 0x80;
    t.append({SwitchField::LZondReg, lzond == w.present ? (bit7 ? w.closed : w.open) : w.absent});
    t.append({SwitchField::EngPwr, bit7 ? w.on : w.off});
    t.append({SwitchField::ACDrive, (s12 & 0x08) ? w.on : w.off});
    t.append({SwitchField::ACSwitch, (s12 & 0x10) ? w.on : w.off});
    t.append({SwitchField::IgnCod, ignCodingText(s12 & 7)});
    return t;
}

SwitchTexts switchTextsML41(std::uint8_t q, const Block &b, const StateWords &w, QString &lzond)
{
    SwitchTexts t;
    const int s = b[3];
    switch (q) {
    // The lzond set here stays in the caller's string for the Mem0029 answer to read. Regulation
    // therefore shows open or closed only once an earlier answer has marked the sensor present.
    case qcode::Mem0020:
        t.append({SwitchField::Trans, (s & 0x04) ? w.autoTx : w.manual});
        // This ECU reports the sensor the other way round from the M1.5.
        lzond = (s & 0x20) ? w.absent : w.present;
        t.append({SwitchField::LZond, lzond});
        break;
    case qcode::Mem0022:
        t.append({SwitchField::ACDrive, (s & 0x08) ? w.on : w.off});
        t.append({SwitchField::ACSwitch, (s & 0x10) ? w.on : w.off});
        break;
    case qcode::Mem0029:
        t.append({SwitchField::LZondReg,
                  lzond == w.present ? ((s & 0x20) ? w.closed : w.open) : w.absent});
        break;
    case qcode::Mem0190:
        // Bit 2 set means pump off here, the reverse of switchTextsFuelPumpM15, where bit 2 set
        // means on.
        t.append({SwitchField::FuelPump, (s & 0x04) ? w.off : w.on});
        t.append({SwitchField::EngPwr, (s & 0x20) ? w.on : w.off});
        break;
    case qcode::Mem01B0:
        t.append({SwitchField::Ads, (s & 0x20) ? w.closed : w.open});
        break;
    // Any other query code returns an empty list and leaves lzond as it was.
    default:
        break;
    }
    return t;
}

SwitchTexts switchTextsFuelPumpM15(const Block &b, const StateWords &w)
{
    return {{SwitchField::FuelPump, (b[3] & 0x04) ? w.on : w.off}};
}

} // namespace kalverin
