#include "SessionTexts.h"

namespace kalverin {

ConnectionTexts ConnectionTexts::forLang(Lang lang)
{
    if (lang == Lang::Russian)
        return {QStringLiteral("Идет установление связи, пожалуйста подождите"),
                QStringLiteral("Нет связи с ЭБУ или неизвестный тип ЭБУ"), QStringLiteral("Связь прервана")};
    return {QStringLiteral("Connecting, please wait"), QStringLiteral("No connection with ECU or unknown ECU"),
            QStringLiteral("Connection lost")};
}

QList<IdentField> identFieldOrder()
{
    return {IdentField::Ecu, IdentField::Engine, IdentField::ACode,
            IdentField::BoschN, IdentField::GMN, IdentField::Eprom};
}

QString identFieldLabel(IdentField f, Lang lang)
{
    const bool ru = lang == Lang::Russian;
    switch (f) {
    case IdentField::Ecu: return ru ? QStringLiteral("ЭБУ") : QStringLiteral("ECU");
    case IdentField::Engine: return ru ? QStringLiteral("Двигатель") : QStringLiteral("Engine");
    case IdentField::ACode: return ru ? QStringLiteral("Альфа-код") : QStringLiteral("Alpha code");
    case IdentField::BoschN: return ru ? QStringLiteral("Номер Bosch") : QStringLiteral("Bosch number");
    case IdentField::GMN: return ru ? QStringLiteral("Номер GM") : QStringLiteral("GM number");
    case IdentField::Eprom: return ru ? QStringLiteral("Номер EPROM") : QStringLiteral("EPROM number");
    }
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
    const bool ru = lang == Lang::Russian;
    switch (f) {
    case SwitchField::LZond: return ru ? QStringLiteral("Лямбда-зонд") : QStringLiteral("Oxygen sensor");
    case SwitchField::LZondReg: return ru ? QStringLiteral("Лямбда-регулирование") : QStringLiteral("Open/Close loop");
    case SwitchField::EngPwr: return ru ? QStringLiteral("Упр.вр.моментом") : QStringLiteral("Torque control");
    case SwitchField::Ads: return ru ? QStringLiteral("Вент.бака") : QStringLiteral("Fuel tank vent.");
    case SwitchField::Trans: return ru ? QStringLiteral("Трансмиссия") : QStringLiteral("Transm. coding");
    case SwitchField::ACDrive: return ru ? QStringLiteral("Привод кондиционера") : QStringLiteral("A/C compress. switch");
    case SwitchField::ACSwitch: return ru ? QStringLiteral("Выкл. кондиционера") : QStringLiteral("A/C informat. switch");
    case SwitchField::FuelPump: return ru ? QStringLiteral("Реле бензонасоса") : QStringLiteral("Fuel pump relay");
    case SwitchField::IgnCod: return ru ? QStringLiteral("Кодировка зажигания") : QStringLiteral("RON coding");
    }
    return {};
}

QString actuatorName(int item, Lang lang)
{
    static const char *const ru[3] = {"Форсунка", "Адсорбер", "РХХ"};
    static const char *const en[3] = {"Injector", "Adsorber", "IAC"};
    if (item < 0 || item >= 3)
        return {};
    return QString::fromUtf8(lang == Lang::Russian ? ru[item] : en[item]);
}

QString actuatorWarning(Lang lang)
{
    return lang == Lang::Russian
        ? QStringLiteral("Включение/Выключение исполнительных устройств.\n"
                         "Включение возможно только на заглушенном двигателе!")
        : QStringLiteral("Executive units turn On/Off\nTurn on available only on not running engine!");
}

} // namespace kalverin
