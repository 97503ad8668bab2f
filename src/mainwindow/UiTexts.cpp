#include "UiTexts.h"

#include "DbExport.h"
#include "Decoders.h"
#include "FaultMemory.h"
#include "ParSet.h"
#include "ParamSelection.h"
#include "Report.h"
#include "SessionTexts.h"
#include "Translations.h"

namespace kalverin {

UiTexts UiTexts::forLanguage(Lang language)
{
    UiTexts t;
    // The two lines of the actuator button's hint are joined by LF then CR.
    const QString lfcr = QStringLiteral("\n\r");
    const TextsIn in(language);
    t.textConnect = in.translate("UiTexts", "Connect");
    t.textDisconnect = in.translate("UiTexts", "Disconnect");
    t.textDbNotInstalled = DbExport::notInstalledText(language);
    t.textNoDescription = kalverin::textNoDescription(in.lang());
    // The switch states read as the decoders write them.
    const StateWords &w = StateWords::forLang(in.lang());
    t.textOn = w.on;
    t.textOff = w.off;
    t.textOpen = w.open;
    t.textClosed = w.closed;
    t.textAuto = w.autoTx;
    t.textManual = w.manual;
    t.textPresent = w.present;
    t.textAbsent = w.absent;
    t.textComPort = in.translate("TfmSettings", " COM-port ");
    t.textInterface = in.translate("TfmSettings", " Interface ");
    t.textRussian = in.translate("TfmSettings", "Russian");
    t.textEnglish = in.translate("TfmSettings", "English");
    t.textGerman = in.translate("TfmSettings", "German");
    t.textEcuType = in.translate("TfmSettings", " ECU type ");
    t.textGraphics = in.translate("TfmSettings", " Graphics ");
    t.textShowAxisY = in.translate("TfmSettings", " Show axis Y ");
    t.tsECU = in.translate("UiTexts", "ECU");
    t.tsParams = in.translate("UiTexts", "Params");
    t.tsErr = in.translate("UiTexts", "Errors");
    t.btPrint = in.translate("UiTexts", "Print");
    t.btAdParams = in.translate("UiTexts", "Add.Params");
    t.btSets = in.translate("UiTexts", "Sets");
    t.btDevices = in.translate("UiTexts", "Executive devices");
    t.btDevicesHint = actuatorWarning(in.lang()).replace(QLatin1Char('\n'), lfcr);
    t.btErrClear = in.translate("UiTexts", "Errors Erase");
    t.btConfigHint = in.translate("UiTexts", "Configuration");
    t.btHelpHint = in.translate("UiTexts", "Help");
    t.btDBHint = in.translate("UiTexts", "Brevik Database");
    t.virtualMark = reportEmulatedMark(language);
    t.virtualBadge = in.translate("UiTexts", "VIRTUAL ECU\nemulated data, not a car");
    t.dbVirtualRefused = in.translate("UiTexts", "The data of the virtual ECU come from the emulator, not from a car, "
                                                 "and are not sent to the workshop database.");
    t.baud = in.translate("UiTexts", "baud");
    t.paramSetCaption = parSetCaption(language);
    t.helpTitle = in.translate("UiTexts", "Kalverin Help");
    for (int code = 0; code < kParamCount; ++code)
        t.paramHints[static_cast<std::size_t>(code)] = paramLongName(code, in.lang());
    switch (language) {
    case Lang::Russian:
        t.helpFile = QStringLiteral("KalverinRU.hlp");
        t.helpFolder = QStringLiteral("ru");
        break;
    case Lang::German:
        t.helpFile = QStringLiteral("KalverinDE.hlp");
        t.helpFolder = QStringLiteral("de");
        break;
    case Lang::English:
        t.helpFile = QStringLiteral("KalverinEN.hlp");
        t.helpFolder = QStringLiteral("en");
        break;
    }
    t.faultFile = faultFileName(language);
    // The connection stages read as the session's other views show them.
    const ConnectionTexts c = ConnectionTexts::forLang(language);
    t.textConnecting = c.connecting;
    t.textNoConnection = c.noConnection;
    t.textConnectionLost = c.connectionLost;
    return t;
}

} // namespace kalverin
