#include "UiTexts.h"

#include "SessionTexts.h"

namespace kalverin {

UiTexts UiTexts::forLanguage(const QString &language)
{
    UiTexts t;
    // The two lines of the actuator button's hint are joined by LF then CR.
    const QString lfcr = QStringLiteral("\n\r");
    if (isRussian(language)) {
        t.textConnect = QStringLiteral("Установить связь");
        t.textDisconnect = QStringLiteral("Разорвать связь");
        t.textDbNotInstalled = QStringLiteral("Приложение Brevik DB не установлено");
        t.textNoDescription = QStringLiteral("Нет описания");
        t.textOn = QStringLiteral("вкл.");
        t.textOff = QStringLiteral("выкл.");
        t.textOpen = QStringLiteral("открыто");
        t.textClosed = QStringLiteral("замкнуто");
        t.textAuto = QStringLiteral("автомат");
        t.textManual = QStringLiteral("ручная");
        t.textPresent = QStringLiteral("есть");
        t.textAbsent = QStringLiteral("нет");
        t.textComPort = QStringLiteral(" COM-порт ");
        t.textInterface = QStringLiteral(" Интерфейс ");
        t.textRussian = QStringLiteral("Русский");
        t.textEnglish = QStringLiteral("Английский");
        t.textEcuType = QStringLiteral(" Тип ЭБУ ");
        t.textGraphics = QStringLiteral(" Графики ");
        t.textShowAxisY = QStringLiteral(" Отображение шкалы Y ");
        t.tsECU = QStringLiteral("ЭБУ");
        t.tsParams = QStringLiteral("Параметры");
        t.tsErr = QStringLiteral("Ошибки");
        t.btPrint = QStringLiteral("Печать");
        t.btAdParams = QStringLiteral("Доп.параметры");
        t.btSets = QStringLiteral("Наборы");
        t.btDevices = QStringLiteral("Исп. устройства");
        t.btDevicesHint = QStringLiteral("Включение/Выключение исполнительных устройств.") + lfcr
            + QStringLiteral("Включение возможно только на заглушенном двигателе!");
        t.btErrClear = QStringLiteral("Стереть ошибки");
        t.btConfigHint = QStringLiteral("Конфигурация");
        t.btHelpHint = QStringLiteral("Помощь");
        t.btDBHint = QStringLiteral("База данных автосервиса");
        t.virtualBadge = QStringLiteral("ВИРТУАЛЬНЫЙ ЭБУ: данные эмулятора, не автомобиля");
        t.dbVirtualRefused = QStringLiteral("Данные виртуального ЭБУ получены от эмулятора, а не от автомобиля, "
                                            "и в базу данных мастерской не передаются.");
        t.baud = QStringLiteral("бод");
        t.paramSetCaption = QStringLiteral("Набор параметров");
        t.helpTitle = QStringLiteral("Помощь Kalverin");
        t.paramHints = {
            QStringLiteral("Обороты двигателя (об/мин)"),
            QStringLiteral("Угол зажигания (град.)"),
            QStringLiteral("Длительность впрыска (мс)"),
            QStringLiteral("Расходомер воздуха (В)"),
            QStringLiteral("Напряжение бортсети (В)"),
            QStringLiteral("Температура входящего воздуха (град.С)"),
            QStringLiteral("Температура охлаждающей жидкости (град.С)"),
            QStringLiteral("Потенциометр CO (В)"),
            QStringLiteral("Лямбда-зонд (мВ)"),
            QStringLiteral("Положение др.заслонки (позиция - ХХ,средняя,максимальнае)"),
            QStringLiteral("Нагрузка ДВС (мс)"),
            QStringLiteral("Положение др.заслонки (В)"),
            QStringLiteral("Клапан адсорбера (%)"),
        };
        t.helpFile = QStringLiteral("KalverinRU.hlp");
        t.faultFile = QStringLiteral("ErrR.lst");
        t.helpFolder = QStringLiteral("ru");
    } else {
        t.textConnect = QStringLiteral("Connect");
        t.textDisconnect = QStringLiteral("Disconnect");
        t.textDbNotInstalled = QStringLiteral("Application Brevik DB was not installed");
        t.textNoDescription = QStringLiteral("No description");
        t.textOn = QStringLiteral("On");
        t.textOff = QStringLiteral("Off");
        t.textOpen = QStringLiteral("Open");
        t.textClosed = QStringLiteral("Close");
        t.textAuto = QStringLiteral("Auto");
        t.textManual = QStringLiteral("Manual");
        t.textPresent = QStringLiteral("present");
        t.textAbsent = QStringLiteral("absent");
        t.textComPort = QStringLiteral(" COM-port ");
        t.textInterface = QStringLiteral(" Interface ");
        t.textRussian = QStringLiteral("Russian");
        t.textEnglish = QStringLiteral("English");
        t.textEcuType = QStringLiteral(" ECU type ");
        t.textGraphics = QStringLiteral(" Graphics ");
        t.textShowAxisY = QStringLiteral(" Show axis Y ");
        t.tsECU = QStringLiteral("ECU");
        t.tsParams = QStringLiteral("Params");
        t.tsErr = QStringLiteral("Errors");
        t.btPrint = QStringLiteral("Print");
        t.btAdParams = QStringLiteral("Add.Params");
        t.btSets = QStringLiteral("Sets");
        t.btDevices = QStringLiteral("Executive devices");
        t.btDevicesHint = QStringLiteral("Executive units turn On/Off") + lfcr
            + QStringLiteral("Turn on available only on not running engine!");
        t.btErrClear = QStringLiteral("Errors Erase");
        t.btConfigHint = QStringLiteral("Configuration");
        t.btHelpHint = QStringLiteral("Help");
        t.btDBHint = QStringLiteral("Brevik Database");
        t.virtualBadge = QStringLiteral("VIRTUAL ECU: emulated data, not from a car");
        t.dbVirtualRefused = QStringLiteral("The data of the virtual ECU come from the emulator, not from a car, "
                                            "and are not sent to the workshop database.");
        t.baud = QStringLiteral("baud");
        t.paramSetCaption = QStringLiteral("Parameters Set");
        t.helpTitle = QStringLiteral("Kalverin Help");
        t.paramHints = {
            QStringLiteral("Engine Speed (rpm)"),
            QStringLiteral("Spark advance (deg.)"),
            QStringLiteral("Injection Pulse (ms)"),
            QStringLiteral("Air Flow Sensor (V)"),
            QStringLiteral("Battery Voltage (V)"),
            QStringLiteral("Air Temperature Sensor (deg.)"),
            QStringLiteral("Coolant Temperature Sensor (deg.)"),
            QStringLiteral("CO potentiometer (V)"),
            QStringLiteral("Oxygen Sensor (mV)"),
            QStringLiteral("Throttle Valve Switch (position - IDLE,MID,FULL)"),
            QStringLiteral("Torque Control (ms)"),
            QStringLiteral("Throttle Position Sensor (V)"),
            QStringLiteral("Fuel tank vent valve (%)"),
        };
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
