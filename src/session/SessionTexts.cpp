/*
 * Builds the session view's texts in the chosen interface language. Each function makes a TextsIn
 * for lang and passes an English source text under the "SessionTexts" context, so the translation
 * files must hold these exact strings. The order functions only fix the sequences a view walks;
 * labels are looked up one field at a time, so a caller pairs identFieldOrder with identFieldLabel
 * and switchFieldOrder with switchFieldLabel.
 */
#include "SessionTexts.h"

#include "Translations.h"

namespace kalverin {

ConnectionTexts ConnectionTexts::forLang(Lang lang)
{
    // The three texts are fixed by position in the brace list: connecting, noConnection,
    // connectionLost, in the struct's field order.
    const TextsIn in(lang);
    return {in.translate("SessionTexts", "Connecting, please wait"),
            in.translate("SessionTexts", "No connection with ECU or unknown ECU"),
            in.translate("SessionTexts", "Connection lost")};
}

QList<IdentField> identFieldOrder()
{
    // A field left out of this list is never shown on the ECU page, even though identFieldLabel
    // still names it.
    return {IdentField::Ecu, IdentField::Engine, IdentField::ACode,
            IdentField::BoschN, IdentField::GMN, IdentField::Eprom};
}

QString identFieldLabel(IdentField f, Lang lang)
{
    const TextsIn in(lang);
    switch (f) {
    case IdentField::Ecu: return in.translate("SessionTexts", "ECU");
    case IdentField::Engine: return in.translate("SessionTexts", "Engine");
    case IdentField::ACode: return in.translate("SessionTexts", "Alpha code");
    case IdentField::BoschN: return in.translate("SessionTexts", "Bosch number");
    case IdentField::GMN: return in.translate("SessionTexts", "GM number");
    case IdentField::Eprom: return in.translate("SessionTexts", "EPROM number");
    }
    // Reached only by a value outside the enumerators (a cast integer); the caller then gets an
    // empty caption.
    return {};
}

QList<SwitchField> switchFieldOrder()
{
    return {SwitchField::LZond, SwitchField::LZondReg, SwitchField::EngPwr,
            SwitchField::Ads, SwitchField::Trans, SwitchField::ACDrive,
            SwitchField::ACSwitch, SwitchField::FuelPump, SwitchField::IgnCod};
}

QString switchFieldLabel(SwitchField f, Lang lang)
{
    const TextsIn in(lang);
    switch (f) {
    case SwitchField::LZond: return in.translate("SessionTexts", "Oxygen sensor");
    case SwitchField::LZondReg: return in.translate("SessionTexts", "Open/Close loop");
    case SwitchField::EngPwr: return in.translate("SessionTexts", "Torque control");
    case SwitchField::Ads: return in.translate("SessionTexts", "Fuel tank vent.");
    case SwitchField::Trans: return in.translate("SessionTexts", "Transm. coding");
    case SwitchField::ACDrive: return in.translate("SessionTexts", "A/C compress. switch");
    case SwitchField::ACSwitch: return in.translate("SessionTexts", "A/C informat. switch");
    case SwitchField::FuelPump: return in.translate("SessionTexts", "Fuel pump relay");
    case SwitchField::IgnCod: return in.translate("SessionTexts", "RON coding");
    }
    return {};
}

// Any item other than 0, 1 or 2 falls through the switch and gives an empty name.
QString actuatorName(int item, Lang lang)
{
    const TextsIn in(lang);
    switch (item) {
    case 0: return in.translate("SessionTexts", "Injector");
    case 1: return in.translate("SessionTexts", "Adsorber");
    case 2: return in.translate("SessionTexts", "IAC");
    }
    return {};
}

QString actuatorWarning(Lang lang)
{
    // The embedded "\n" makes the warning two lines; the translation has to keep the break where
    // the view expects it.
    return TextsIn(lang).translate("SessionTexts", "Executive units turn On/Off\nTurn on available only on not running engine!");
}

} // namespace kalverin
