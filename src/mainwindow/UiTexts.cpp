#include "UiTexts.h"

#include "ParamSelection.h"
#include "SessionTexts.h"
#include "Translations.h"

namespace kalverin {

UiTexts UiTexts::forLanguage(const QString &language)
{
    UiTexts t;
    // The two lines of the actuator button's hint are joined by LF then CR.
    const QString lfcr = QStringLiteral("\n\r");
    const TextsIn in(langFromSetting(language));
    t.textConnect = in.translate("UiTexts", "Connect");
    t.textDisconnect = in.translate("UiTexts", "Disconnect");
    t.textDbNotInstalled = in.translate("UiTexts", "Application Brevik DB was not installed");
    t.textNoDescription = in.translate("UiTexts", "No description");
    t.textOn = in.translate("UiTexts", "On");
    t.textOff = in.translate("UiTexts", "Off");
    t.textOpen = in.translate("UiTexts", "Open");
    t.textClosed = in.translate("UiTexts", "Close");
    t.textAuto = in.translate("UiTexts", "Auto");
    t.textManual = in.translate("UiTexts", "Manual");
    t.textPresent = in.translate("UiTexts", "present");
    t.textAbsent = in.translate("UiTexts", "absent");
    t.textComPort = in.translate("UiTexts", " COM-port ");
    t.textInterface = in.translate("UiTexts", " Interface ");
    t.textRussian = in.translate("UiTexts", "Russian");
    t.textEnglish = in.translate("UiTexts", "English");
    t.textEcuType = in.translate("UiTexts", " ECU type ");
    t.textGraphics = in.translate("UiTexts", " Graphics ");
    t.textShowAxisY = in.translate("UiTexts", " Show axis Y ");
    t.tsECU = in.translate("UiTexts", "ECU");
    t.tsParams = in.translate("UiTexts", "Params");
    t.tsErr = in.translate("UiTexts", "Errors");
    t.btPrint = in.translate("UiTexts", "Print");
    t.btAdParams = in.translate("UiTexts", "Add.Params");
    t.btSets = in.translate("UiTexts", "Sets");
    t.btDevices = in.translate("UiTexts", "Executive devices");
    t.btDevicesHint = in.translate("UiTexts", "Executive units turn On/Off") + lfcr
        + in.translate("UiTexts", "Turn on available only on not running engine!");
    t.btErrClear = in.translate("UiTexts", "Errors Erase");
    t.btConfigHint = in.translate("UiTexts", "Configuration");
    t.btHelpHint = in.translate("UiTexts", "Help");
    t.btDBHint = in.translate("UiTexts", "Brevik Database");
    t.virtualBadge = in.translate("UiTexts", "VIRTUAL ECU: emulated data, not from a car");
    t.dbVirtualRefused = in.translate("UiTexts", "The data of the virtual ECU come from the emulator, not from a car, "
                                                 "and are not sent to the workshop database.");
    t.baud = in.translate("UiTexts", "baud");
    t.paramSetCaption = in.translate("UiTexts", "Parameters Set");
    t.helpTitle = in.translate("UiTexts", "Kalverin Help");
    for (int code = 0; code < kParamCount; ++code)
        t.paramHints[static_cast<std::size_t>(code)] = paramLongName(code, in.lang());
    if (isRussian(language)) {
        t.helpFile = QStringLiteral("KalverinRU.hlp");
        t.faultFile = QStringLiteral("ErrR.lst");
        t.helpFolder = QStringLiteral("ru");
    } else {
        t.helpFile = QStringLiteral("KalverinEN.hlp");
        t.faultFile = QStringLiteral("ErrE.lst");
        t.helpFolder = QStringLiteral("en");
    }
    // The connection stages read as the session's other views show them.
    const ConnectionTexts c = ConnectionTexts::forLang(isRussian(language) ? Lang::Russian : Lang::English);
    t.textConnecting = c.connecting;
    t.textNoConnection = c.noConnection;
    t.textConnectionLost = c.connectionLost;
    return t;
}

} // namespace kalverin
