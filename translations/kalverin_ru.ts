<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ru_RU">
<context>
    <name>DbExport</name>
    <message>
        <source>Application Brevik DB was not installed</source>
        <translation>Приложение Brevik DB не установлено</translation>
    </message>
</context>
<context>
    <name>HelpWindow</name>
    <message>
        <source>&lt;p&gt;The help files were not found (help/%1).&lt;/p&gt;</source>
        <translation>&lt;p&gt;Файлы помощи не найдены (help/%1).&lt;/p&gt;</translation>
    </message>
</context>
<context>
    <name>LinkStatus</name>
    <message>
        <source>Link</source>
        <translation>Линия</translation>
    </message>
    <message>
        <source>Counters and trace of the link to the ECU</source>
        <translation>Счётчики и журнал обмена с ЭБУ</translation>
    </message>
</context>
<context>
    <name>OutputPlan</name>
    <message>
        <source>EPROM image</source>
        <translation>образ EPROM</translation>
    </message>
    <message>
        <source>ECU description</source>
        <translation>описание ЭБУ</translation>
    </message>
    <message>
        <source>link trace</source>
        <translation>трасса связи</translation>
    </message>
    <message>
        <source>recording</source>
        <translation>запись</translation>
    </message>
    <message>
        <source>report</source>
        <translation>отчёт</translation>
    </message>
    <message>
        <source>the same file as the %1 (%2)</source>
        <translation>тот же файл, что и %1 (%2)</translation>
    </message>
    <message>
        <source>not a regular file</source>
        <translation>это не обычный файл</translation>
    </message>
    <message>
        <source>These files exist: %1. Overwrite?</source>
        <translation>Файлы существуют: %1. Перезаписать?</translation>
    </message>
</context>
<context>
    <name>Provenance</name>
    <message>
        <source>ECU</source>
        <translation>ЭБУ</translation>
    </message>
    <message>
        <source>Engine</source>
        <translation>Двигатель</translation>
    </message>
    <message>
        <source>Alpha code</source>
        <translation>Код</translation>
    </message>
    <message>
        <source>file: %1</source>
        <translation>файл: %1</translation>
    </message>
    <message>
        <source>port: %1</source>
        <translation>порт: %1</translation>
    </message>
    <message>
        <source>baud</source>
        <translation>бод</translation>
    </message>
    <message>
        <source>started: %1</source>
        <translation>начало: %1</translation>
    </message>
</context>
<context>
    <name>Report</name>
    <message>
        <source>Parameters Refresh Frequency ~%1 Hz; Time Segment ~%2 sec.</source>
        <translation>Частота обновления параметров ~%1 Гц; Временной отрезок ~%2 сек.</translation>
    </message>
    <message>
        <source>VIRTUAL ECU: emulated data, not from a car</source>
        <translation>ВИРТУАЛЬНЫЙ ЭБУ: данные эмулятора, не автомобиля</translation>
    </message>
    <message>
        <source>Recording from file %1 (not live)</source>
        <translation>Запись из файла %1 (не в реальном времени)</translation>
    </message>
    <message>
        <source>Save as PDF</source>
        <translation>Сохранить в PDF</translation>
    </message>
    <message>
        <source>Save report</source>
        <translation>Сохранить отчёт</translation>
    </message>
    <message>
        <source>Could not save the file %1</source>
        <translation>Не удалось сохранить файл %1</translation>
    </message>
</context>
<context>
    <name>Session</name>
    <message>
        <source>listed as %1, answered as %2 at %3 baud</source>
        <translation>по списку %1, ответил как %2 на %3 бод</translation>
    </message>
</context>
<context>
    <name>SessionTexts</name>
    <message>
        <source>Connecting, please wait</source>
        <translation>Идет установление связи, пожалуйста подождите</translation>
    </message>
    <message>
        <source>No connection with ECU or unknown ECU</source>
        <translation>Нет связи с ЭБУ или неизвестный тип ЭБУ</translation>
    </message>
    <message>
        <source>Connection lost</source>
        <translation>Связь прервана</translation>
    </message>
    <message>
        <source>ECU</source>
        <translation>ЭБУ</translation>
    </message>
    <message>
        <source>Engine</source>
        <translation>Двигатель</translation>
    </message>
    <message>
        <source>Alpha code</source>
        <translation>Альфа-код</translation>
    </message>
    <message>
        <source>Bosch number</source>
        <translation>Номер Bosch</translation>
    </message>
    <message>
        <source>GM number</source>
        <translation>Номер GM</translation>
    </message>
    <message>
        <source>EPROM number</source>
        <translation>Номер EPROM</translation>
    </message>
    <message>
        <source>Oxygen sensor</source>
        <translation>Лямбда-зонд</translation>
    </message>
    <message>
        <source>Open/Close loop</source>
        <translation>Лямбда-регулирование</translation>
    </message>
    <message>
        <source>Torque control</source>
        <translation>Упр.вр.моментом</translation>
    </message>
    <message>
        <source>Fuel tank vent.</source>
        <translation>Вент.бака</translation>
    </message>
    <message>
        <source>Transm. coding</source>
        <translation>Трансмиссия</translation>
    </message>
    <message>
        <source>A/C compress. switch</source>
        <translation>Привод кондиционера</translation>
    </message>
    <message>
        <source>A/C informat. switch</source>
        <translation>Выкл. кондиционера</translation>
    </message>
    <message>
        <source>Fuel pump relay</source>
        <translation>Реле бензонасоса</translation>
    </message>
    <message>
        <source>RON coding</source>
        <translation>Кодировка зажигания</translation>
    </message>
    <message>
        <source>Injector</source>
        <translation>Форсунка</translation>
    </message>
    <message>
        <source>Adsorber</source>
        <translation>Адсорбер</translation>
    </message>
    <message>
        <source>IAC</source>
        <translation>РХХ</translation>
    </message>
    <message>
        <source>Executive units turn On/Off
Turn on available only on not running engine!</source>
        <translation>Включение/Выключение исполнительных устройств.
Включение возможно только на заглушенном двигателе!</translation>
    </message>
</context>
<context>
    <name>TfmAdParams</name>
    <message>
        <source>Additional params</source>
        <translation>Дополнительные параметры</translation>
    </message>
</context>
<context>
    <name>TfmAdapterCheck</name>
    <message>
        <source>Adapter check</source>
        <translation>Проверка адаптера</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Закрыть</translation>
    </message>
    <message>
        <source>The virtual ECU runs inside the program: there is no adapter to check. Choose the adapter&apos;s port.</source>
        <translation>Виртуальный ЭБУ работает внутри программы: адаптера для проверки нет. Выберите порт адаптера.</translation>
    </message>
    <message>
        <source>The port is in use: the link to the ECU runs on it. Disconnect from the ECU, then check again.</source>
        <translation>Порт занят: через него идёт связь с ЭБУ. Отключитесь от ЭБУ и проверьте снова.</translation>
    </message>
    <message>
        <source>No port is chosen.</source>
        <translation>Порт не выбран.</translation>
    </message>
    <message>
        <source>Port %1; no ECU needed: the check sends bytes and a break.</source>
        <translation>Порт %1; ЭБУ подключать не нужно: проверка посылает байты и break.</translation>
    </message>
    <message>
        <source>Checking…</source>
        <translation>Проверка…</translation>
    </message>
</context>
<context>
    <name>TfmDevicesActivate</name>
    <message>
        <source>Executable devices</source>
        <translation>Исполнительные устройства</translation>
    </message>
    <message>
        <source>On</source>
        <translation>Вкл.</translation>
    </message>
    <message>
        <source>Off</source>
        <translation>Выкл.</translation>
    </message>
    <message>
        <source>Exit</source>
        <translation>Выход</translation>
    </message>
    <message>
        <source>On: %1</source>
        <translation>Включено: %1</translation>
    </message>
    <message>
        <source>All off</source>
        <translation>Все выключено</translation>
    </message>
    <message>
        <source>Switch on only with the engine stopped and the ignition on.</source>
        <translation>Включать только при заглушенном двигателе и включённом зажигании.</translation>
    </message>
</context>
<context>
    <name>TfmLinkView</name>
    <message>
        <source>Link</source>
        <translation>Связь</translation>
    </message>
    <message>
        <source>Blocks received / sent:</source>
        <translation>Блоков принято / отправлено:</translation>
    </message>
    <message>
        <source>Time-outs:</source>
        <translation>Тайм-ауты:</translation>
    </message>
    <message>
        <source>Wrong complements / echoes:</source>
        <translation>Неверные дополнения / эхо:</translation>
    </message>
    <message>
        <source>Connections (reconnects):</source>
        <translation>Подключений (переподключений):</translation>
    </message>
    <message>
        <source>Tester turnaround p50 / p99:</source>
        <translation>Время ответа тестера p50 / p99:</translation>
    </message>
    <message>
        <source>Blocks per second:</source>
        <translation>Блоков в секунду:</translation>
    </message>
    <message>
        <source>Save trace...</source>
        <translation>Сохранить трассу...</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Закрыть</translation>
    </message>
    <message>
        <source>Trace saved to %1</source>
        <translation>Трасса сохранена в %1</translation>
    </message>
    <message>
        <source>Trace not saved: %1</source>
        <translation>Трасса не сохранена: %1</translation>
    </message>
    <message>
        <source>trace recording is off</source>
        <translation>запись трассы выключена</translation>
    </message>
    <message>
        <source>%1 / %2 µs</source>
        <translation>%1 / %2 мкс</translation>
    </message>
    <message>
        <source>Link traces (*.trace);;All files (*)</source>
        <translation>Трассы связи (*.trace);;Все файлы (*)</translation>
    </message>
</context>
<context>
    <name>TfmParSet</name>
    <message>
        <source>Engine Speed</source>
        <translation>Обороты двигателя</translation>
    </message>
    <message>
        <source>Ignition Timing</source>
        <translation>Угол зажигания</translation>
    </message>
    <message>
        <source>Injection Timing</source>
        <translation>Длительность впрыска</translation>
    </message>
    <message>
        <source>Air Flow Sensor</source>
        <translation>Расходомер воздуха</translation>
    </message>
    <message>
        <source>Battery Voltage</source>
        <translation>Напряжение бортсети</translation>
    </message>
    <message>
        <source>Air Temperature Sensor</source>
        <translation>Температура вход.воздуха</translation>
    </message>
    <message>
        <source>Coolant Temp.Sensor</source>
        <translation>Температура ОЖ</translation>
    </message>
    <message>
        <source>CO Potentiometer</source>
        <translation>Потенциометр CO</translation>
    </message>
    <message>
        <source>Oxygen Sensor</source>
        <translation>Лямбда-зонд</translation>
    </message>
    <message>
        <source>Throttle Valve Switch</source>
        <translation>Положение др.заслонки</translation>
    </message>
    <message>
        <source>Engine Power</source>
        <translation>Нагрузка ДВС</translation>
    </message>
    <message>
        <source>Throttle Position Sensor</source>
        <translation>Датчик др.заслонки</translation>
    </message>
    <message>
        <source>Fuel tank vent valve</source>
        <translation>Адсорбер</translation>
    </message>
    <message>
        <source>Parameters Set</source>
        <translation>Набор параметров</translation>
    </message>
</context>
<context>
    <name>UiTexts</name>
    <message>
        <source>Connect</source>
        <translation>Установить связь</translation>
    </message>
    <message>
        <source>Disconnect</source>
        <translation>Разорвать связь</translation>
    </message>
    <message>
        <source>Application Brevik DB was not installed</source>
        <translation>Приложение Brevik DB не установлено</translation>
    </message>
    <message>
        <source>No description</source>
        <translation>Нет описания</translation>
    </message>
    <message>
        <source>On</source>
        <translation>вкл.</translation>
    </message>
    <message>
        <source>Off</source>
        <translation>выкл.</translation>
    </message>
    <message>
        <source>Open</source>
        <translation>открыто</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>замкнуто</translation>
    </message>
    <message>
        <source>Auto</source>
        <translation>автомат</translation>
    </message>
    <message>
        <source>Manual</source>
        <translation>ручная</translation>
    </message>
    <message>
        <source>present</source>
        <translation>есть</translation>
    </message>
    <message>
        <source>absent</source>
        <translation>нет</translation>
    </message>
    <message>
        <source> COM-port </source>
        <translation> COM-порт </translation>
    </message>
    <message>
        <source> Interface </source>
        <translation> Интерфейс </translation>
    </message>
    <message>
        <source>Russian</source>
        <translation>Русский</translation>
    </message>
    <message>
        <source>English</source>
        <translation>Английский</translation>
    </message>
    <message>
        <source> ECU type </source>
        <translation> Тип ЭБУ </translation>
    </message>
    <message>
        <source> Graphics </source>
        <translation> Графики </translation>
    </message>
    <message>
        <source> Show axis Y </source>
        <translation> Отображение шкалы Y </translation>
    </message>
    <message>
        <source>ECU</source>
        <translation>ЭБУ</translation>
    </message>
    <message>
        <source>Params</source>
        <translation>Параметры</translation>
    </message>
    <message>
        <source>Errors</source>
        <translation>Ошибки</translation>
    </message>
    <message>
        <source>Print</source>
        <translation>Печать</translation>
    </message>
    <message>
        <source>Add.Params</source>
        <translation>Доп.параметры</translation>
    </message>
    <message>
        <source>Sets</source>
        <translation>Наборы</translation>
    </message>
    <message>
        <source>Executive devices</source>
        <translation>Исп. устройства</translation>
    </message>
    <message>
        <source>Executive units turn On/Off</source>
        <translation>Включение/Выключение исполнительных устройств.</translation>
    </message>
    <message>
        <source>Turn on available only on not running engine!</source>
        <translation>Включение возможно только на заглушенном двигателе!</translation>
    </message>
    <message>
        <source>Errors Erase</source>
        <translation>Стереть ошибки</translation>
    </message>
    <message>
        <source>Configuration</source>
        <translation>Конфигурация</translation>
    </message>
    <message>
        <source>Help</source>
        <translation>Помощь</translation>
    </message>
    <message>
        <source>Brevik Database</source>
        <translation>База данных автосервиса</translation>
    </message>
    <message>
        <source>VIRTUAL ECU: emulated data, not from a car</source>
        <translation>ВИРТУАЛЬНЫЙ ЭБУ: данные эмулятора, не автомобиля</translation>
    </message>
    <message>
        <source>The data of the virtual ECU come from the emulator, not from a car, and are not sent to the workshop database.</source>
        <translation>Данные виртуального ЭБУ получены от эмулятора, а не от автомобиля, и в базу данных мастерской не передаются.</translation>
    </message>
    <message>
        <source>baud</source>
        <translation>бод</translation>
    </message>
    <message>
        <source>Parameters Set</source>
        <translation>Набор параметров</translation>
    </message>
    <message>
        <source>Kalverin Help</source>
        <translation>Помощь Kalverin</translation>
    </message>
    <message>
        <source>Engine Speed (rpm)</source>
        <translation>Обороты двигателя (об/мин)</translation>
    </message>
    <message>
        <source>Spark advance (deg.)</source>
        <translation>Угол зажигания (град.)</translation>
    </message>
    <message>
        <source>Injection Pulse (ms)</source>
        <translation>Длительность впрыска (мс)</translation>
    </message>
    <message>
        <source>Air Flow Sensor (V)</source>
        <translation>Расходомер воздуха (В)</translation>
    </message>
    <message>
        <source>Battery Voltage (V)</source>
        <translation>Напряжение бортсети (В)</translation>
    </message>
    <message>
        <source>Air Temperature Sensor (deg.)</source>
        <translation>Температура входящего воздуха (град.С)</translation>
    </message>
    <message>
        <source>Coolant Temperature Sensor (deg.)</source>
        <translation>Температура охлаждающей жидкости (град.С)</translation>
    </message>
    <message>
        <source>CO potentiometer (V)</source>
        <translation>Потенциометр CO (В)</translation>
    </message>
    <message>
        <source>Oxygen Sensor (mV)</source>
        <translation>Лямбда-зонд (мВ)</translation>
    </message>
    <message>
        <source>Throttle Valve Switch (position - IDLE,MID,FULL)</source>
        <translation>Положение др.заслонки (позиция - ХХ,средняя,максимальнае)</translation>
    </message>
    <message>
        <source>Torque Control (ms)</source>
        <translation>Нагрузка ДВС (мс)</translation>
    </message>
    <message>
        <source>Throttle Position Sensor (V)</source>
        <translation>Положение др.заслонки (В)</translation>
    </message>
    <message>
        <source>Fuel tank vent valve (%)</source>
        <translation>Клапан адсорбера (%)</translation>
    </message>
</context>
<context>
    <name>kalverin-cli</name>
    <message>
        <source>blinking</source>
        <translation>мигает</translation>
    </message>
    <message>
        <source>steady</source>
        <translation>горит</translation>
    </message>
    <message>
        <source>%1: on, %2 s</source>
        <translation>%1: вкл., %2 с</translation>
    </message>
    <message>
        <source>%1: off</source>
        <translation>%1: выкл.</translation>
    </message>
    <message>
        <source>The ECU sent no identification</source>
        <translation>ЭБУ не передал идентификацию</translation>
    </message>
    <message>
        <source>Interrupted</source>
        <translation>Прервано</translation>
    </message>
    <message>
        <source>stage</source>
        <translation>этап</translation>
    </message>
    <message>
        <source>No faults stored
</source>
        <translation>Память ошибок пуста
</translation>
    </message>
    <message>
        <source>Note: </source>
        <translation>Внимание: </translation>
    </message>
    <message>
        <source>off</source>
        <translation>выкл.</translation>
    </message>
</context>
<context>
    <name>kalverin::TopBar</name>
    <message>
        <source>diagnostic tester for Bosch Motronic ML4.1 / M1.5</source>
        <translation>диагностический тестер для Bosch Motronic ML4.1 / M1.5</translation>
    </message>
</context>
</TS>
