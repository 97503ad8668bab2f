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
    t.btRewindHint = in.translate("UiTexts", "Rewind: stop and scroll back through the recorded samples "
                                             "(press again to stop scrolling)");
    t.btStopHint = in.translate("UiTexts", "Stop: freeze the plots; nothing is recorded until Play");
    t.btPlayHint = in.translate("UiTexts", "Play: live display, recording the samples");
    t.btFFHint = in.translate("UiTexts", "Fast forward: stop and scroll forward to the newest sample "
                                         "(press again to stop scrolling)");
    t.btPrintHint = in.translate("UiTexts", "Print a one-page report of the plots shown (preview first, also as PDF)");
    t.btAdParamsHint = in.translate("UiTexts", "Additional parameters: switch states and codings of the ECU");
    t.btSetsHint = in.translate("UiTexts", "Choose the parameters to plot (up to seven)");
    t.btErrClearHint = in.translate("UiTexts", "Erase the ECU's fault memory (asks first)");
    t.btSendEPROMHint = in.translate("UiTexts", "Send the identification to the workshop database");
    t.btSendMalfsHint = in.translate("UiTexts", "Send the fault list to the workshop database");
    t.btROMReadHint = in.translate("UiTexts", "Download the ECU's program memory (EPROM) and save it to a file");
    t.tsECUHint = in.translate("UiTexts", "Connection and identification of the ECU");
    t.tsParamsHint = in.translate("UiTexts", "Live parameters as plots, the recording and printing");
    t.tsErrHint = in.translate("UiTexts", "Fault memory of the ECU: read, explain, erase");
    t.tsChecksHint = in.translate("UiTexts", "Guided checks that measure a part from the live data");
    t.firstStartHint = in.translate("UiTexts", "To begin, press the connect button at the top left; choose the port "
                                               "(or a virtual ECU) in the settings, the gear button at the top right.");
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
