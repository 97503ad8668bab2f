#include "InterpretEvents.h"

namespace kalverin {

void registerInterpretMetaTypes()
{
    qRegisterMetaType<kalverin::Sweep>();
    qRegisterMetaType<kalverin::SwitchTexts>();
    qRegisterMetaType<kalverin::IdentUpdate>();
    qRegisterMetaType<kalverin::FaultRow>();
    qRegisterMetaType<QList<kalverin::FaultRow>>();
}

InterpretEvents::InterpretEvents(QObject *parent) : QObject(parent)
{
    registerInterpretMetaTypes();
}

QString switchFieldObjectName(SwitchField f)
{
    switch (f) {
    case SwitchField::LZond: return QStringLiteral("edLZond");
    case SwitchField::LZondReg: return QStringLiteral("edLZondReg");
    case SwitchField::EngPwr: return QStringLiteral("edEngPwr");
    case SwitchField::Ads: return QStringLiteral("edAds");
    case SwitchField::Trans: return QStringLiteral("edTrans");
    case SwitchField::ACDrive: return QStringLiteral("edACDrive");
    case SwitchField::ACSwitch: return QStringLiteral("edACSwitch");
    case SwitchField::FuelPump: return QStringLiteral("edFuelPump");
    case SwitchField::IgnCod: return QStringLiteral("edIgnCod");
    }
    return {};
}

QString identFieldObjectName(IdentField f)
{
    switch (f) {
    case IdentField::BoschN: return QStringLiteral("edBoschN");
    case IdentField::Eprom: return QStringLiteral("edEPROM");
    case IdentField::ACode: return QStringLiteral("edACode");
    case IdentField::GMN: return QStringLiteral("edGMN");
    case IdentField::Ecu: return QStringLiteral("edECU");
    case IdentField::Engine: return QStringLiteral("edEngine");
    }
    return {};
}

} // namespace kalverin
