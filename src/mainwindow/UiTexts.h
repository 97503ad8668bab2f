// Every text of the main window in the interface language, and the
// shared texts other windows read at the moment they show them.
#pragma once

#include "InterpretTypes.h"

#include <QString>

#include <array>

namespace kalverin {

struct UiTexts {
    // Shared interface texts.
    QString textConnect, textDisconnect, textConnecting, textNoConnection, textConnectionLost,
        textDbNotInstalled, textNoDescription, textOn, textOff, textOpen, textClosed, textAuto,
        textManual, textPresent, textAbsent, textComPort, textInterface, textRussian, textEnglish, textGerman,
        textEcuType, textGraphics, textShowAxisY;

    // Main-window captions and hints.
    QString tsECU, tsParams, tsErr, btPrint, btAdParams, btSets, btDevices, btDevicesHint,
        btErrClear, btConfigHint, btHelpHint, btDBHint;

    // Hints of the controls the shared set leaves without one.
    QString btRewindHint, btStopHint, btPlayHint, btFFHint, btPrintHint, btAdParamsHint, btSetsHint,
        btErrClearHint, btSendEPROMHint, btSendMalfsHint, btROMReadHint, tsECUHint, tsParamsHint, tsErrHint,
        tsChecksHint;
    // Until the first connection of a run, what to do first (one line).
    QString firstStartHint;

    // Window-only texts of this program (not in the shared set).
    QString virtualBadge;       // top bar while a virtual ECU is connected: two short lines
    QString virtualMark;        // the same in one sentence (the badge's tooltip)
    QString dbVirtualRefused;   // a virtual session is never exported
    QString baud;               // after the baud rate of the ECU type shown
    QString paramSetCaption;    // caption of the parameter-set dialog
    QString helpTitle;

    // Long names of the thirteen parameters, by code.
    std::array<QString, 13> paramHints;

    // Help and fault description files of the language.
    QString helpFile, faultFile, helpFolder;

    static UiTexts forLanguage(Lang language);
};

} // namespace kalverin
