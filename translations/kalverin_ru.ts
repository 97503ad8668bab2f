<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ru_RU">
<context>
    <name>AdapterCheck</name>
    <message>
        <source>If the connection fails at the wake-up (no sync byte), use an adapter with an FTDI or PL2303 chip.</source>
        <translation>Если подключение не проходит на этапе пробуждения (нет байта синхронизации), используйте адаптер на FTDI или PL2303.</translation>
    </message>
    <message>
        <source>%1 is not listed in sysfs: a pseudo-terminal (such as a virtual ECU) or not a serial device.</source>
        <translation>%1 нет в sysfs: это псевдотерминал (например, виртуальный блок) или не последовательный порт.</translation>
    </message>
    <message>
        <source>FTDI adapter, driver ftdi_sio%1: makes a real break and the rates 8861 and 9600.</source>
        <translation>Адаптер FTDI, драйвер ftdi_sio%1: даёт настоящий break и скорости 8861 и 9600.</translation>
    </message>
    <message>
        <source>Prolific PL2303 adapter, driver pl2303%1: makes a real break and custom rates.</source>
        <translation>Адаптер Prolific PL2303, драйвер pl2303%1: даёт настоящий break и нестандартные скорости.</translation>
    </message>
    <message>
        <source>WCH CH340/CH341 adapter, driver %1%2. Many of these cannot hold a break: the driver fakes one of about 200 ms, too short for the 1000 ms and 600 ms spaces of the wake-up.</source>
        <translation>Адаптер WCH CH340/CH341, драйвер %1%2. Многие такие адаптеры не держат break: драйвер имитирует его на время около 200 мс, что короче пауз 1000 мс и 600 мс сигнала пробуждения.</translation>
    </message>
    <message>
        <source>Silicon Labs CP210x adapter, driver cp210x%1. Some CP210x chips make only rates from a fixed table; the rate check shows what the driver set.</source>
        <translation>Адаптер Silicon Labs CP210x, драйвер cp210x%1. Некоторые микросхемы CP210x дают только скорости из таблицы; проверка скорости показывает, что установил драйвер.</translation>
    </message>
    <message>
        <source>A USB modem-class device (driver cdc_acm%1), not a usual K-line adapter: break and custom rates depend on its firmware.</source>
        <translation>USB-устройство класса модем (драйвер cdc_acm%1), не обычный адаптер K-линии: break и нестандартные скорости зависят от его прошивки.</translation>
    </message>
    <message>
        <source>Prefer an FTDI or PL2303 K-line adapter.</source>
        <translation>Лучше использовать адаптер K-линии на FTDI или PL2303.</translation>
    </message>
    <message>
        <source>USB serial adapter with driver &quot;%1&quot;%2, not one known to work with this tester.</source>
        <translation>USB-адаптер с драйвером &quot;%1&quot;%2, о котором неизвестно, работает ли он с тестером.</translation>
    </message>
    <message>
        <source>If the connection fails, try an FTDI or PL2303 adapter.</source>
        <translation>Если подключение не работает, попробуйте адаптер на FTDI или PL2303.</translation>
    </message>
    <message>
        <source>Not a USB adapter (driver &quot;%1&quot;): a built-in serial port.</source>
        <translation>Не USB-адаптер (драйвер &quot;%1&quot;): встроенный последовательный порт.</translation>
    </message>
    <message>
        <source>The FTDI latency timer could not be read.</source>
        <translation>Не удалось прочитать таймер задержки (latency timer) адаптера FTDI.</translation>
    </message>
    <message>
        <source>Set it to 1 ms: %1</source>
        <translation>Установите 1 мс: %1</translation>
    </message>
    <message>
        <source>The FTDI latency timer is %1 ms: each byte from the ECU may wait that long before the tester sees it, which slows every exchange and can make the ECU give up.</source>
        <translation>Таймер задержки (latency timer) адаптера FTDI равен %1 мс: каждый байт от блока управления может ждать столько до передачи тестеру, что замедляет обмен и может привести к обрыву связи.</translation>
    </message>
    <message>
        <source>Set it to 1 ms now: %1
To keep it after replugging, put this line into %2:
%3
then run: sudo udevadm control --reload-rules, and plug the adapter in again.</source>
        <translation>Установите 1 мс сейчас: %1
Чтобы значение сохранялось после переподключения, запишите строку в %2:
%3
затем выполните: sudo udevadm control --reload-rules и переподключите адаптер.</translation>
    </message>
    <message>
        <source>The FTDI latency timer is %1 ms.</source>
        <translation>Таймер задержки (latency timer) адаптера FTDI равен %1 мс.</translation>
    </message>
    <message>
        <source>%1 can be opened.</source>
        <translation>%1 открывается.</translation>
    </message>
    <message>
        <source>No permission to open %1 (it belongs to the group &quot;%2&quot;, of which you are a member).</source>
        <translation>Нет прав на открытие %1 (он принадлежит группе &quot;%2&quot;, в которую вы входите).</translation>
    </message>
    <message>
        <source>No permission to open %1 (it belongs to the group &quot;%2&quot;, of which you are not a member).</source>
        <translation>Нет прав на открытие %1 (он принадлежит группе &quot;%2&quot;, в которую вы не входите).</translation>
    </message>
    <message>
        <source>Add yourself to the group: sudo usermod -aG %1 $USER, then log out and in again.</source>
        <translation>Добавьте себя в группу: sudo usermod -aG %1 $USER, затем выйдите из системы и войдите снова.</translation>
    </message>
    <message>
        <source>%1 is in use by another program.</source>
        <translation>%1 занят другой программой.</translation>
    </message>
    <message>
        <source>Close the other program (or another copy of this tester).</source>
        <translation>Закройте другую программу (или другую копию тестера).</translation>
    </message>
    <message>
        <source>%1 does not exist (%2).</source>
        <translation>%1 не существует (%2).</translation>
    </message>
    <message>
        <source>Plug the adapter in and choose its port again.</source>
        <translation>Подключите адаптер и снова выберите его порт.</translation>
    </message>
    <message>
        <source>%1 cannot be opened: %2.</source>
        <translation>%1 не открывается: %2.</translation>
    </message>
    <message>
        <source>%1 baud is refused: %2.</source>
        <translation>Скорость %1 бод не принимается: %2.</translation>
    </message>
    <message>
        <source>The adapter cannot talk to this ECU type; use an FTDI or PL2303 adapter.</source>
        <translation>Адаптер не может работать с этим типом блока; используйте адаптер на FTDI или PL2303.</translation>
    </message>
    <message>
        <source>%1 baud is accepted; the driver&apos;s rate cannot be read back.</source>
        <translation>Скорость %1 бод принимается; установленную драйвером скорость прочитать нельзя.</translation>
    </message>
    <message>
        <source>%1 baud is accepted; the driver set %2.</source>
        <translation>Скорость %1 бод принимается; драйвер установил %2.</translation>
    </message>
    <message>
        <source>%1 baud was asked for, but the driver set %2: too far off for the ECU.</source>
        <translation>Запрошено %1 бод, но драйвер установил %2: для блока управления слишком большое отличие.</translation>
    </message>
    <message>
        <source>Use an adapter that makes custom rates (FTDI, PL2303).</source>
        <translation>Используйте адаптер, поддерживающий нестандартные скорости (FTDI, PL2303).</translation>
    </message>
    <message>
        <source>Our bytes come back as the echo: a single-wire K-line adapter with power.</source>
        <translation>Наши байты возвращаются эхом: однопроводный адаптер K-линии с питанием.</translation>
    </message>
    <message>
        <source>Our bytes are not echoed. With no car connected this can be normal: most adapters take their power from pin %1 of the diagnostic socket.</source>
        <translation>Наши байты не возвращаются эхом. Без подключённого автомобиля это может быть нормой: большинство адаптеров питается от контакта %1 диагностического разъёма.</translation>
    </message>
    <message>
        <source>With the car connected and the ignition on, an adapter that still does not echo is not a single-wire K-line adapter or gets no power.</source>
        <translation>Если при подключённом автомобиле и включённом зажигании эха нет, адаптер не однопроводный адаптер K-линии или не получает питания.</translation>
    </message>
    <message>
        <source>Sent %1, read back %2: the echo is changed or incomplete.</source>
        <translation>Отправлено %1, прочитано %2: эхо искажено или неполное.</translation>
    </message>
    <message>
        <source>Check the adapter&apos;s wiring and power; the rate may be wrong for this adapter.</source>
        <translation>Проверьте проводку и питание адаптера; возможно, адаптер неверно устанавливает скорость.</translation>
    </message>
    <message>
        <source>The driver refuses the break (%1): the wake-up cannot be sent.</source>
        <translation>Драйвер не даёт установить break (%1): сигнал пробуждения не может быть отправлен.</translation>
    </message>
    <message>
        <source>Use an adapter that makes a real break (FTDI, PL2303).</source>
        <translation>Используйте адаптер, дающий настоящий break (FTDI, PL2303).</translation>
    </message>
    <message>
        <source>Setting the break took %1 ms, clearing it %2 ms: the driver seems to imitate the break, and the wake-up&apos;s edges will be late.</source>
        <translation>Установка break заняла %1 мс, снятие %2 мс: драйвер, по-видимому, имитирует break, и фронты сигнала пробуждения будут запаздывать.</translation>
    </message>
    <message>
        <source>If the connection fails at the wake-up, use an FTDI or PL2303 adapter.</source>
        <translation>Если подключение не проходит на этапе пробуждения, используйте адаптер на FTDI или PL2303.</translation>
    </message>
    <message>
        <source>The break is set in %1 ms and cleared in %2 ms.</source>
        <translation>Break устанавливается за %1 мс и снимается за %2 мс.</translation>
    </message>
    <message>
        <source>Set it to 1 ms: Device Manager, Ports (COM &amp; LPT), the adapter&apos;s port, Properties, Port Settings, Advanced, Latency Timer (msec): 1; then unplug the adapter and plug it in again.</source>
        <translation>Установите 1 мс: Диспетчер устройств, Порты (COM и LPT), порт адаптера, Свойства, Параметры порта, Дополнительно, Время ожидания (мс): 1; затем отключите адаптер и подключите его снова.</translation>
    </message>
    <message>
        <source>%1 is not in the system&apos;s list of serial ports.</source>
        <translation>%1 нет в списке последовательных портов системы.</translation>
    </message>
    <message>
        <source>FTDI adapter (Windows driver %1): makes a real break and the rates 8861 and 9600.</source>
        <translation>Адаптер FTDI (драйвер Windows %1): даёт настоящий сигнал BREAK и скорости 8861 и 9600.</translation>
    </message>
    <message>
        <source>Prolific PL2303 adapter (Windows driver %1): makes a real break and custom rates.</source>
        <translation>Адаптер Prolific PL2303 (драйвер Windows %1): даёт настоящий сигнал BREAK и нестандартные скорости.</translation>
    </message>
    <message>
        <source>WCH CH340/CH341 adapter (Windows driver %1). Many of these cannot hold a break long enough for the 1000 ms and 600 ms spaces of the wake-up.</source>
        <translation>Адаптер WCH CH340/CH341 (драйвер Windows %1). Многие из них не могут держать BREAK достаточно долго для пауз 1000 мс и 600 мс при пробуждении.</translation>
    </message>
    <message>
        <source>Silicon Labs CP210x adapter (Windows driver %1). Some CP210x chips make only rates from a fixed table; the rate check shows what the driver set.</source>
        <translation>Адаптер Silicon Labs CP210x (драйвер Windows %1). Некоторые микросхемы CP210x дают только скорости из фиксированной таблицы; проверка скорости показывает, что установил драйвер.</translation>
    </message>
    <message>
        <source>A USB modem-class device (Windows driver %1), not a usual K-line adapter: break and custom rates depend on its firmware.</source>
        <translation>USB-устройство класса модема (драйвер Windows %1), не обычный адаптер K-line: BREAK и нестандартные скорости зависят от его прошивки.</translation>
    </message>
    <message>
        <source>Serial port with the Windows driver %1.</source>
        <translation>Последовательный порт с драйвером Windows %1.</translation>
    </message>
    <message>
        <source>Plug the adapter in and choose its port again; close any other program that uses the port.</source>
        <translation>Подключите адаптер и снова выберите его порт; закройте другие программы, использующие порт.</translation>
    </message>
</context>
<context>
    <name>ChecksPage</name>
    <message>
        <source>Checks</source>
        <translation>Проверки</translation>
    </message>
    <message>
        <source>Start</source>
        <translation>Начать</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Отменить</translation>
    </message>
    <message>
        <source>Choose a check; it reads the live data of the ECU on the line.</source>
        <translation>Выберите проверку; она читает текущие данные подключённого ЭБУ.</translation>
    </message>
    <message>
        <source>Step %1 of %2: %3</source>
        <translation>Шаг %1 из %2: %3</translation>
    </message>
    <message>
        <source>Measured: %1</source>
        <translation>Измерено: %1</translation>
    </message>
    <message>
        <source>Reference: %1</source>
        <translation>Норма: %1</translation>
    </message>
    <message>
        <source>Result: %1</source>
        <translation>Итог: %1</translation>
    </message>
    <message>
        <source>Measured on a virtual ECU (the emulator&apos;s model), not on a car</source>
        <translation>Измерено на виртуальном ЭБУ (модель эмулятора), а не на автомобиле</translation>
    </message>
    <message>
        <source>Cancelled at %p%</source>
        <translation>Прервано на %p%</translation>
    </message>
    <message>
        <source>Cancelled at step %1 of %2.</source>
        <translation>Прервано на шаге %1 из %2.</translation>
    </message>
    <message>
        <source>Not measured, stopped at %p%</source>
        <translation>Не измерено, остановлено на %p%</translation>
    </message>
    <message>
        <source>Not measured: stopped at step %1 of %2.</source>
        <translation>Не измерено: остановлено на шаге %1 из %2.</translation>
    </message>
    <message>
        <source>Done: the result is below.</source>
        <translation>Готово: результат ниже.</translation>
    </message>
    <message>
        <source>Start the chosen check: it says what to do and waits for the conditions it needs</source>
        <translation>Начать выбранную проверку: она скажет, что делать, и дождётся нужных ей условий</translation>
    </message>
    <message>
        <source>Cancel the running check; the plots get their parameters back</source>
        <translation>Отменить идущую проверку; графикам вернутся их параметры</translation>
    </message>
</context>
<context>
    <name>DbExport</name>
    <message>
        <source>Application Brevik DB was not installed</source>
        <translation>Приложение Brevik DB не установлено</translation>
    </message>
</context>
<context>
    <name>Eprom</name>
    <message>
        <source>EPROM downloading, wait please...</source>
        <translation>Производится выгрузка EPROM, пожалуйста подождите...</translation>
    </message>
    <message>
        <source>Process done</source>
        <translation>Процесс успешно завершен</translation>
    </message>
    <message>
        <source>Download failure!</source>
        <translation>Не удалось скачать EPROM!</translation>
    </message>
    <message>
        <source>EPROM was saved in file </source>
        <translation>EPROM сохранена в файл </translation>
    </message>
    <message>
        <source>EPROM file name</source>
        <translation>Имя файла EPROM</translation>
    </message>
    <message>
        <source>Download</source>
        <translation>Скачать</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Сохранить</translation>
    </message>
    <message>
        <source>Exit</source>
        <translation>Выход</translation>
    </message>
    <message>
        <source>, ECU description in file </source>
        <translation>, описание ЭБУ в файл </translation>
    </message>
    <message>
        <source>File %1 exists. Overwrite?</source>
        <translation>Файл %1 существует. Перезаписать?</translation>
    </message>
    <message>
        <source>Cannot write file </source>
        <translation>Не удалось записать файл </translation>
    </message>
</context>
<context>
    <name>FaultGuide</name>
    <message>
        <source>Stored when: %1</source>
        <translation>Записывается, когда: %1</translation>
    </message>
    <message>
        <source>What to check, in order:</source>
        <translation>Что проверить, по порядку:</translation>
    </message>
    <message>
        <source>These facts come only from general lists or other systems: check against the workshop manual for your car.</source>
        <translation>Эти сведения взяты только из общих списков или других систем: сверьтесь с руководством по ремонту вашего автомобиля.</translation>
    </message>
</context>
<context>
    <name>FaultMemory</name>
    <message>
        <source>No description</source>
        <translation>Нет описания</translation>
    </message>
</context>
<context>
    <name>FaultPage</name>
    <message>
        <source>Erase the fault memory?</source>
        <translation>Стереть память ошибок?</translation>
    </message>
    <message>
        <source>The ECU will forget the faults listed: %1. This cannot be undone.</source>
        <translation>Блок управления забудет ошибки из списка: %1. Отменить это нельзя.</translation>
    </message>
    <message>
        <source>No fault is listed; the ECU will forget any fault it stores. This cannot be undone.</source>
        <translation>В списке нет ошибок; блок управления забудет все ошибки, которые хранит. Отменить это нельзя.</translation>
    </message>
    <message>
        <source>Red disc, blinking: present now (status E0)</source>
        <translation>Красный круг, мигает: присутствует сейчас (состояние E0)</translation>
    </message>
    <message>
        <source>Orange triangle, blinking: present now (status 60)</source>
        <translation>Оранжевый треугольник, мигает: присутствует сейчас (состояние 60)</translation>
    </message>
    <message>
        <source>Yellow square, steady: stored (status A0)</source>
        <translation>Жёлтый квадрат, горит постоянно: сохранена (состояние A0)</translation>
    </message>
    <message>
        <source>Blue disc, steady: stored, not present now (status 40)</source>
        <translation>Синий круг, горит постоянно: сохранена, сейчас отсутствует (состояние 40)</translation>
    </message>
    <message>
        <source>Blinking, no picture at first: a status this program does not know</source>
        <translation>Мигает, сначала без значка: состояние, неизвестное программе</translation>
    </message>
    <message>
        <source>Code</source>
        <translation>Код</translation>
    </message>
    <message>
        <source>Description</source>
        <translation>Описание</translation>
    </message>
    <message>
        <source>Count</source>
        <translation>Счётчик</translation>
    </message>
    <message>
        <source>The picture shows the fault&apos;s status; rest the mouse on it to read the status</source>
        <translation>Значок показывает состояние ошибки; наведите на него мышь, чтобы прочитать состояние</translation>
    </message>
    <message>
        <source>The counter the ECU keeps with the fault</source>
        <translation>Счётчик, который ЭБУ хранит вместе с ошибкой</translation>
    </message>
</context>
<context>
    <name>GuidedChecks</name>
    <message>
        <source>Idle speed</source>
        <translation>Обороты холостого хода</translation>
    </message>
    <message>
        <source>Oxygen sensor</source>
        <translation>Лямбда-зонд</translation>
    </message>
    <message>
        <source>Coolant sensor</source>
        <translation>Датчик ОЖ</translation>
    </message>
    <message>
        <source>Supply voltage</source>
        <translation>Напряжение питания</translation>
    </message>
    <message>
        <source>Throttle switch</source>
        <translation>Выключатель дросселя</translation>
    </message>
    <message>
        <source>Warm the engine up (coolant above 80 °C), then let it idle with the pedal released.</source>
        <translation>Прогрейте двигатель (ОЖ выше 80 °C) и оставьте его на холостом ходу, педаль отпущена.</translation>
    </message>
    <message>
        <source>With a warm engine (coolant above 70 °C) hold about 2000 rpm.</source>
        <translation>На прогретом двигателе (ОЖ выше 70 °C) держите около 2000 об/мин.</translation>
    </message>
    <message>
        <source>With a cold engine that has stood for some hours (best after a night): switch the ignition on, do not start the engine.</source>
        <translation>На холодном двигателе, простоявшем несколько часов (лучше ночь): включите зажигание, двигатель не запускайте.</translation>
    </message>
    <message>
        <source>Ignition on, engine stopped.</source>
        <translation>Зажигание включено, двигатель не работает.</translation>
    </message>
    <message>
        <source>Start the engine and let it idle.</source>
        <translation>Запустите двигатель и оставьте его на холостом ходу.</translation>
    </message>
    <message>
        <source>Hold about 2000 rpm.</source>
        <translation>Держите около 2000 об/мин.</translation>
    </message>
    <message>
        <source>Ignition on; leave the pedal released.</source>
        <translation>Зажигание включено; педаль не трогайте.</translation>
    </message>
    <message>
        <source>Press the pedal slowly to the floor and let it go again.</source>
        <translation>Медленно выжмите педаль до пола и отпустите.</translation>
    </message>
    <message>
        <source>the engine is not running</source>
        <translation>двигатель не работает</translation>
    </message>
    <message>
        <source>coolant %1 °C, the check needs above %2 °C</source>
        <translation>ОЖ %1 °C, для проверки нужно выше %2 °C</translation>
    </message>
    <message>
        <source>the throttle switch reads %1, not IDLE</source>
        <translation>выключатель дросселя показывает %1, а не IDLE</translation>
    </message>
    <message>
        <source>engine speed %1 rpm, hold %2 to %3 rpm</source>
        <translation>обороты %1 об/мин, держите от %2 до %3 об/мин</translation>
    </message>
    <message>
        <source>the engine runs (%1 rpm): the sensors must be read before the start</source>
        <translation>двигатель работает (%1 об/мин): датчики нужно прочитать до пуска</translation>
    </message>
    <message>
        <source>the engine runs (%1 rpm)</source>
        <translation>двигатель работает (%1 об/мин)</translation>
    </message>
    <message>
        <source>engine speed %1 rpm, not idling</source>
        <translation>обороты %1 об/мин, не холостой ход</translation>
    </message>
    <message>
        <source>no live data arrived</source>
        <translation>данные не поступают</translation>
    </message>
    <message>
        <source>the conditions were not met within %1 s: %2</source>
        <translation>условия не выполнены за %1 с: %2</translation>
    </message>
    <message>
        <source>cancelled before the end</source>
        <translation>прервано до конца</translation>
    </message>
    <message>
        <source>measuring: %1 of %2 s</source>
        <translation>измерение: %1 из %2 с</translation>
    </message>
    <message>
        <source>waiting for live data</source>
        <translation>ожидание данных</translation>
    </message>
    <message>
        <source>waiting: %1</source>
        <translation>ожидание: %1</translation>
    </message>
    <message>
        <source>idle speed %1 rpm on average (%2 to %3) over %4 s, coolant %5 °C</source>
        <translation>обороты холостого хода в среднем %1 об/мин (от %2 до %3) за %4 с, ОЖ %5 °C</translation>
    </message>
    <message>
        <source>no idle speed is known for this engine (the identification names none of 20NE, C20NE, 20SEH)</source>
        <translation>для этого двигателя обороты холостого хода неизвестны (идентификация не называет ни 20NE, ни C20NE, ни 20SEH)</translation>
    </message>
    <message>
        <source>specified idle speed of the %1: %2 ± %3 rpm</source>
        <translation>обороты холостого хода по данным завода для %1: %2 ± %3 об/мин</translation>
    </message>
    <message>
        <source>the average is within the specified range</source>
        <translation>среднее в пределах нормы</translation>
    </message>
    <message>
        <source>the average is outside the specified range</source>
        <translation>среднее вне нормы</translation>
    </message>
    <message>
        <source>signal %1 to %2 V, crossed 0.45 V %3 times in %4 s (from below 0.38 to above 0.63 V or back)</source>
        <translation>сигнал от %1 до %2 В, пересёк 0,45 В %3 раз за %4 с (из-под 0,38 выше 0,63 В или обратно)</translation>
    </message>
    <message>
        <source>the ECU stores fault 44 (lean) when the signal stays below 0.09 V for over 3 minutes</source>
        <translation>блок записывает ошибку 44 (бедная смесь), если сигнал держится ниже 0,09 В дольше 3 минут</translation>
    </message>
    <message>
        <source>the signal stayed below 0.09 V throughout</source>
        <translation>сигнал всё время был ниже 0,09 В</translation>
    </message>
    <message>
        <source>the ECU stores fault 45 (rich) when the signal stays above 1.1 V for over 3 minutes</source>
        <translation>блок записывает ошибку 45 (богатая смесь), если сигнал держится выше 1,1 В дольше 3 минут</translation>
    </message>
    <message>
        <source>the signal stayed above 1.1 V throughout</source>
        <translation>сигнал всё время был выше 1,1 В</translation>
    </message>
    <message>
        <source>a signal that stays between 0.38 and 0.63 V is what the ECU reads as fault 13 (no signal)</source>
        <translation>сигнал, который держится между 0,38 и 0,63 В, блок считает ошибкой 13 (нет сигнала)</translation>
    </message>
    <message>
        <source>the signal stayed within that band</source>
        <translation>сигнал не выходил из этой полосы</translation>
    </message>
    <message>
        <source>the signal left that band</source>
        <translation>сигнал выходил из этой полосы</translation>
    </message>
    <message>
        <source>coolant %1 °C, intake air %2 °C: a difference of %3 °C</source>
        <translation>ОЖ %1 °C, воздух на впуске %2 °C: разница %3 °C</translation>
    </message>
    <message>
        <source>the ECU reads the sensor as faulty above about 140 °C (fault 14) and below about -35 °C (fault 15)</source>
        <translation>блок считает датчик неисправным выше примерно 140 °C (ошибка 14) и ниже примерно -35 °C (ошибка 15)</translation>
    </message>
    <message>
        <source>the coolant reading is in fault 14&apos;s range</source>
        <translation>показание ОЖ в области ошибки 14</translation>
    </message>
    <message>
        <source>the coolant reading is in fault 15&apos;s range</source>
        <translation>показание ОЖ в области ошибки 15</translation>
    </message>
    <message>
        <source>engine stopped %1 V, idling %2 V, at 2000 rpm %3 V (highest %4 V)</source>
        <translation>двигатель не работает %1 В, холостой ход %2 В, 2000 об/мин %3 В (наибольшее %4 В)</translation>
    </message>
    <message>
        <source>a charging alternator raises the voltage above that of the stopped engine; above about 17 V the ECU stores fault 49</source>
        <translation>заряжающий генератор поднимает напряжение выше, чем при неработающем двигателе; выше примерно 17 В блок записывает ошибку 49</translation>
    </message>
    <message>
        <source>the voltage went above 17 V (fault 49&apos;s range)</source>
        <translation>напряжение поднималось выше 17 В (область ошибки 49)</translation>
    </message>
    <message>
        <source>the running engine did not raise the voltage: not charging</source>
        <translation>работающий двигатель не поднял напряжение: заряда нет</translation>
    </message>
    <message>
        <source>charging, and below 17 V</source>
        <translation>заряд есть, и ниже 17 В</translation>
    </message>
    <message>
        <source>the switch reads IDLE with the pedal released and leaves it as the pedal moves</source>
        <translation>выключатель показывает IDLE при отпущенной педали и выходит из него при её движении</translation>
    </message>
    <message>
        <source>it does both</source>
        <translation>выполняется и то, и другое</translation>
    </message>
    <message>
        <source>the connection was lost</source>
        <translation>связь потеряна</translation>
    </message>
    <message>
        <source>Raise the engine speed with the pedal to about 3000 rpm and let it go again.</source>
        <translation>Поднимите педалью обороты примерно до 3000 об/мин и отпустите её.</translation>
    </message>
    <message>
        <source>waiting for the pedal to be pressed and let go (the switch reads %1)</source>
        <translation>ожидание: педаль должна быть нажата и отпущена (выключатель показывает %1)</translation>
    </message>
    <message>
        <source>the ECU&apos;s limits for the coolant sensor, -35 to 140 °C: the reading lies within them</source>
        <translation>пределы блока управления для датчика ОЖ, от -35 до 140 °C: показание в их пределах</translation>
    </message>
    <message>
        <source>no verdict on the difference: no published figure says how close coolant and intake air must read. After a night both sensors read the air around the car, so sound sensors differ by a few degrees; a large difference after a night is worth a look at both sensors, after a drive it is only the engine&apos;s warmth</source>
        <translation>без оценки разницы: нет опубликованного значения того, насколько близки должны быть температуры ОЖ и впускного воздуха. После ночи оба датчика показывают температуру воздуха вокруг машины, поэтому исправные датчики расходятся на несколько градусов; большая разница после ночи — повод проверить оба датчика, после поездки это лишь тепло двигателя</translation>
    </message>
    <message>
        <source>the throttle potentiometer</source>
        <translation>потенциометр дросселя</translation>
    </message>
    <message>
        <source>the engine speed</source>
        <translation>обороты двигателя</translation>
    </message>
    <message>
        <source>the switch read IDLE in %1 of %2 readings; as %3 showed the pedal: at rest IDLE in %4 of %5, pressed IDLE in %6 of %7</source>
        <translation>выключатель показал IDLE в %1 из %2 показаний; по тому, как педаль показали %3: в покое IDLE в %4 из %5, нажата — IDLE в %6 из %7</translation>
    </message>
    <message>
        <source>it left IDLE at %1 V on the potentiometer</source>
        <translation>он вышел из IDLE при %1 В на потенциометре</translation>
    </message>
    <message>
        <source>the pedal was pressed and the switch stayed at IDLE: it does not leave IDLE</source>
        <translation>педаль была нажата, а выключатель остался в IDLE: он не выходит из IDLE</translation>
    </message>
    <message>
        <source>the pedal was back at rest and the switch never read IDLE: it does not close at IDLE</source>
        <translation>педаль вернулась в покой, а выключатель ни разу не показал IDLE: он не замыкается в IDLE</translation>
    </message>
    <message>
        <source>(an ML4.1 shows the pedal only through the engine speed: run the check with the engine idling)</source>
        <translation>(ML4.1 показывает педаль только через обороты двигателя: проводите проверку на холостом ходу)</translation>
    </message>
    <message>
        <source>the pedal was never seen moving: the switch read IDLE in all %1 readings and nothing showed the pedal pressed</source>
        <translation>движение педали не замечено: выключатель показал IDLE во всех %1 показаниях, и ничто не показало нажатую педаль</translation>
    </message>
    <message>
        <source>the pedal was never seen released: the switch read IDLE in none of %1 readings and nothing showed the pedal back at rest</source>
        <translation>отпущенная педаль не замечена: выключатель не показал IDLE ни в одном из %1 показаний, и ничто не показало педаль снова в покое</translation>
    </message>
    <message>
        <source>the pedal was never seen released: the switch read IDLE in none of %1 readings, and with no movement nothing shows where the pedal rests</source>
        <translation>отпущенная педаль не замечена: выключатель не показал IDLE ни в одном из %1 показаний, а без движения педали не видно, где её положение покоя</translation>
    </message>
    <message>
        <source>Let the engine idle with the pedal released: on this ECU the engine speed shows the pedal.</source>
        <translation>Дайте двигателю работать на холостом ходу с отпущенной педалью: на этом блоке педаль видна по оборотам двигателя.</translation>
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
    <name>LinkReasons</name>
    <message>
        <source>answered 0x55</source>
        <translation>ответ 0x55</translation>
    </message>
    <message>
        <source>port not opened</source>
        <translation>порт не открылся</translation>
    </message>
    <message>
        <source>break not set</source>
        <translation>break не установлен</translation>
    </message>
    <message>
        <source>no answer</source>
        <translation>нет ответа</translation>
    </message>
    <message>
        <source>byte %1</source>
        <translation>байт %1</translation>
    </message>
    <message>
        <source>stopped</source>
        <translation>прервано</translation>
    </message>
    <message>
        <source>%1 baud (%2): %3</source>
        <translation>%1 бод (%2): %3</translation>
    </message>
    <message>
        <source>you are a member of the &quot;dialout&quot; group (sudo usermod -aG dialout $USER, then log in again)</source>
        <translation>пользователь входит в группу &quot;dialout&quot; (sudo usermod -aG dialout $USER, затем войти в систему заново)</translation>
    </message>
    <message>
        <source>no port</source>
        <translation>порт не выбран</translation>
    </message>
    <message>
        <source>port cannot be opened at %1 baud</source>
        <translation>порт не открывается на %1 бод</translation>
    </message>
    <message>
        <source>adapter cannot make the break</source>
        <translation>адаптер не даёт break</translation>
    </message>
    <message>
        <source>no sync byte at %1 baud</source>
        <translation>нет байта синхронизации на %1 бод</translation>
    </message>
    <message>
        <source>byte %1 instead of 0x55 at %2 baud</source>
        <translation>байт %1 вместо 0x55 на %2 бод</translation>
    </message>
    <message>
        <source>no key byte %1</source>
        <translation>нет ключевого байта %1</translation>
    </message>
    <message>
        <source>our bytes not echoed</source>
        <translation>нет эха наших байтов</translation>
    </message>
    <message>
        <source>No usable port: %1. Choose the adapter&apos;s port in the settings.</source>
        <translation>Порт недоступен: %1. Выберите порт адаптера в настройках.</translation>
    </message>
    <message>
        <source>none chosen</source>
        <translation>порт не выбран</translation>
    </message>
    <message>
        <source>The port cannot be opened at %1 baud: %2. Check that the adapter is plugged in, that no other program uses the port, and that %3.</source>
        <translation>Порт не открывается на %1 бод: %2. Проверьте, что адаптер подключён, что порт не занят другой программой и что %3.</translation>
    </message>
    <message>
        <source>The adapter cannot set the break condition for the wake-up (%1). Use an adapter that makes a real break (FTDI, PL2303); some CH340 adapters cannot.</source>
        <translation>Адаптер не может установить состояние break для сигнала пробуждения (%1). Нужен адаптер, поддерживающий break (FTDI, PL2303); некоторые адаптеры на CH340 его не поддерживают.</translation>
    </message>
    <message>
        <source>No sync byte came after the wake-up at %1 baud. Check: ignition on; %2 of the diagnostic socket; the ECU type in the settings (ML4.1 answers at 8861 baud, M1.5 at 9600).</source>
        <translation>После сигнала пробуждения на %1 бод блок управления не ответил байтом синхронизации. Проверьте: зажигание включено; %2 диагностического разъёма; тип блока в настройках (ML4.1 отвечает на 8861 бод, M1.5 на 9600).</translation>
    </message>
    <message>
        <source>The wake-up at %1 baud was answered with %2 instead of 0x55: the adapter&apos;s speed or the ECU type does not match. Choose the other ECU type or Auto; a USB adapter must accept %1 baud.</source>
        <translation>После сигнала пробуждения на %1 бод пришёл байт %2 вместо 0x55: скорость адаптера или тип блока не совпадает. Выберите другой тип блока или &quot;Авто&quot;; адаптер USB должен поддерживать %1 бод.</translation>
    </message>
    <message>
        <source>The ECU sent the sync byte at %1 baud but key byte %2 did not come. Check the contacts on pins A and G and try again after switching the ignition off and on; the ECU type may be wrong.</source>
        <translation>Блок управления ответил байтом синхронизации на %1 бод, но ключевой байт %2 не пришёл. Проверьте контакты A и G и повторите после нового включения зажигания; возможно, выбран не тот тип блока.</translation>
    </message>
    <message>
        <source>nothing</source>
        <translation>ничего</translation>
    </message>
    <message>
        <source>Our bytes are not echoed (sent %1, read: %2). The adapter is not a single-wire K-line adapter, or it gets no power from pin F of the diagnostic socket.</source>
        <translation>Наши байты не возвращаются эхом (отправлен %1, прочитано: %2). Адаптер не однопроводный адаптер K-линии, или на него не подаётся питание с контакта F диагностического разъёма.</translation>
    </message>
    <message>
        <source>The connection attempt was stopped.</source>
        <translation>Подключение прервано.</translation>
    </message>
    <message>
        <source> Auto tried %1.</source>
        <translation> Авто: %1.</translation>
    </message>
    <message>
        <source>no answer in time</source>
        <translation>нет ответа вовремя</translation>
    </message>
    <message>
        <source>wrong complement</source>
        <translation>неверное дополнение</translation>
    </message>
    <message>
        <source>no echo</source>
        <translation>нет эха</translation>
    </message>
    <message>
        <source>block length out of range</source>
        <translation>недопустимая длина блока</translation>
    </message>
    <message>
        <source>port went away</source>
        <translation>порт пропал</translation>
    </message>
    <message>
        <source>disconnected by the user</source>
        <translation>отключено пользователем</translation>
    </message>
    <message>
        <source>Connection lost: after %1 blocks the ECU sent no next block in time. Check the ignition and the contacts on pins A and G; with an FTDI USB adapter, set its latency timer to 1 ms.</source>
        <translation>Связь потеряна: после %1 блоков блок управления не прислал следующий блок вовремя. Проверьте зажигание и контакты A и G; если адаптер USB на FTDI, уменьшите его таймер задержки (latency timer) до 1 мс.</translation>
    </message>
    <message>
        <source>Connection lost: byte %1 of the ECU&apos;s block %2 did not come in time. Check the contacts on pins A and G.</source>
        <translation>Связь потеряна: байт %1 блока %2 от блока управления не пришёл вовремя. Проверьте контакты A и G.</translation>
    </message>
    <message>
        <source>Connection lost after a wrong complement: the ECU answered byte %1 of our block %2 with %3 instead of %4, so it did not read our byte correctly. Check the contacts, noise on the line, the adapter&apos;s speed and the ECU type.</source>
        <translation>Связь потеряна после неверного дополнения: на байт %1 нашего блока %2 блок управления ответил %3 вместо %4, то есть принял байт с ошибкой. Проверьте контакты и помехи на линии, скорость адаптера и тип блока.</translation>
    </message>
    <message>
        <source>Connection lost: our complement of byte %1 of the ECU&apos;s block %2 did not come back as its echo (read: %3). The adapter lost its power (pin F) or the line is disturbed.</source>
        <translation>Связь потеряна: наше дополнение к байту %1 блока %2 от блока управления не вернулось эхом (прочитано: %3). Адаптер потерял питание (контакт F) или на линии помехи.</translation>
    </message>
    <message>
        <source>Connection lost: byte %1 of our block %2 did not come back as its echo (read: %3). The adapter lost its power (pin F) or the line is disturbed.</source>
        <translation>Связь потеряна: байт %1 нашего блока %2 не вернулся эхом (прочитано: %3). Адаптер потерял питание (контакт F) или на линии помехи.</translation>
    </message>
    <message>
        <source>Connection lost: the ECU&apos;s block %1 has the length %2, more than a block can hold: tester and ECU are out of step (noise on the line, or the wrong ECU type).</source>
        <translation>Связь потеряна: блок %1 от блока управления имеет длину %2, больше допустимой: тестер и блок управления рассинхронизированы (помехи на линии или не тот тип блока).</translation>
    </message>
    <message>
        <source>Connection lost: the port reported an error (%1). The adapter was unplugged or lost its power.</source>
        <translation>Связь потеряна: порт сообщил об ошибке (%1). Адаптер отключён или потерял питание.</translation>
    </message>
    <message>
        <source>The connection was ended by the user.</source>
        <translation>Связь завершена пользователем.</translation>
    </message>
    <message>
        <source>the adapter&apos;s ground on pin %1 and its K-line on pin %2</source>
        <translation>масса адаптера на контакте %1 и его K-линия на контакте %2</translation>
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
    <message>
        <source>a name Windows keeps for a device</source>
        <translation>имя, которое Windows резервирует для устройства</translation>
    </message>
    <message>
        <source>a name ending in a dot or a space, which Windows drops</source>
        <translation>имя, оканчивающееся точкой или пробелом, которые Windows отбрасывает</translation>
    </message>
</context>
<context>
    <name>ParamSelection</name>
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
    <message>
        <source>Air Temperature Sensor (°C)</source>
        <translation>Температура входящего воздуха (°C)</translation>
    </message>
    <message>
        <source>Coolant Temperature Sensor (°C)</source>
        <translation>Температура охлаждающей жидкости (°C)</translation>
    </message>
</context>
<context>
    <name>PortCatalogue</name>
    <message>
        <source>Virtual ECU ML4.1</source>
        <translation>Виртуальный ЭБУ ML4.1</translation>
    </message>
    <message>
        <source>Virtual ECU M1.5</source>
        <translation>Виртуальный ЭБУ M1.5</translation>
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
    <name>RecordingCsv</name>
    <message>
        <source>Cannot write file %1: %2</source>
        <translation>Не удалось записать файл %1: %2</translation>
    </message>
    <message>
        <source>The file</source>
        <translation>Файл</translation>
    </message>
    <message>
        <source>The file </source>
        <translation>Файл </translation>
    </message>
    <message>
        <source>Cannot open file %1: %2</source>
        <translation>Не удалось открыть файл %1: %2</translation>
    </message>
    <message>
        <source>%1 is empty: it holds no recording.</source>
        <translation>%1 пуст: в нём нет записи.</translation>
    </message>
    <message>
        <source>%1 is not a recording: it is not a CSV text file.</source>
        <translation>%1 не является записью: это не текстовый файл CSV.</translation>
    </message>
    <message>
        <source>%1 is not a recording: its first line must hold time_s and the parameters&apos; captions.</source>
        <translation>%1 не является записью: первая строка должна начинаться с time_s и содержать названия параметров.</translation>
    </message>
    <message>
        <source>%1 holds no known parameter.</source>
        <translation>%1 не содержит ни одного известного параметра.</translation>
    </message>
    <message>
        <source>%1 holds no recorded sweep.</source>
        <translation>%1 не содержит ни одного записанного цикла опроса.</translation>
    </message>
    <message>
        <source>%1 is too large to open (%2 bytes).</source>
        <translation>%1 слишком велик для открытия (%2 байт).</translation>
    </message>
    <message>
        <source>Column &quot;%1&quot; is not a known parameter and was skipped.</source>
        <translation>Столбец «%1» не является известным параметром и пропущен.</translation>
    </message>
    <message>
        <source>Column &quot;%1&quot; appears again and was skipped.</source>
        <translation>Столбец «%1» повторяется и пропущен.</translation>
    </message>
    <message>
        <source>Column &quot;%1&quot; was skipped: at most seven parameters are shown.</source>
        <translation>Столбец «%1» пропущен: показывается не более семи параметров.</translation>
    </message>
    <message>
        <source>Line %1: %2 fields instead of %3; the row was skipped.</source>
        <translation>Строка %1: полей %2 вместо %3; строка пропущена.</translation>
    </message>
    <message>
        <source>Line %1: the time &quot;%2&quot; is not a number of seconds; the row was skipped.</source>
        <translation>Строка %1: время «%2» не является числом секунд; строка пропущена.</translation>
    </message>
    <message>
        <source>Line %1: the value &quot;%2&quot; in column &quot;%3&quot; is not a number; the row was skipped.</source>
        <translation>Строка %1: значение «%2» в столбце «%3» не является числом; строка пропущена.</translation>
    </message>
    <message>
        <source>Line %1 holds binary data; the row was skipped.</source>
        <translation>Строка %1 содержит двоичные данные; строка пропущена.</translation>
    </message>
    <message>
        <source>%1 more unknown columns were skipped.</source>
        <translation>Пропущено ещё неизвестных столбцов: %1.</translation>
    </message>
    <message>
        <source>%1 more malformed rows were skipped.</source>
        <translation>Пропущено ещё строк с ошибками: %1.</translation>
    </message>
</context>
<context>
    <name>RecordingReview</name>
    <message>
        <source>Save recording…</source>
        <translation>Сохранить запись…</translation>
    </message>
    <message>
        <source>Write a copy of every recorded sweep to a CSV file (every session is kept in the recordings folder anyway)</source>
        <translation>Записать копию всех снятых развёрток в файл CSV (каждый сеанс и так сохраняется в папку записей)</translation>
    </message>
    <message>
        <source>Open recording…</source>
        <translation>Открыть запись…</translation>
    </message>
    <message>
        <source>Show a recording from a CSV file, without a connection (starting in the recordings folder, newest first)</source>
        <translation>Показать запись из файла CSV без связи с ЭБУ (начиная с папки записей, новые сверху)</translation>
    </message>
    <message>
        <source>The session is not being kept in the recordings folder: %1</source>
        <translation>Сеанс не сохраняется в папку записей: %1</translation>
    </message>
    <message>
        <source>The recording of the last session (%1 sweeps) has not been saved. Save it before connecting again?</source>
        <translation>Запись прошлого сеанса (%1 развёрток) не сохранена. Сохранить её перед новым соединением?</translation>
    </message>
    <message>
        <source>Save recording</source>
        <translation>Сохранить запись</translation>
    </message>
    <message>
        <source>Open recording</source>
        <translation>Открыть запись</translation>
    </message>
    <message>
        <source>CSV (*.csv);;All files (*)</source>
        <translation>CSV (*.csv);;Все файлы (*)</translation>
    </message>
    <message>
        <source>Disconnect first: a recording is opened without a connection.</source>
        <translation>Сначала разорвите связь с ЭБУ: запись открывается без связи.</translation>
    </message>
    <message>
        <source>The recording of the last session has not been saved. Open the file without saving it?</source>
        <translation>Запись прошлого сеанса не сохранена. Открыть файл без сохранения?</translation>
    </message>
    <message>
        <source>%1 opened; skipped:
</source>
        <translation>Файл %1 открыт; пропущено:
</translation>
    </message>
    <message>
        <source>Recording (not live):
%1</source>
        <translation>Запись (не в реальном времени):
%1</translation>
    </message>
    <message>
        <source>Seven strips are shown; these parameters of the file are not: %1</source>
        <translation>Показаны семь полос; эти параметры файла не показаны: %1</translation>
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
    <message>
        <source>%1 Fault memory erased; it held: %2</source>
        <translation>%1 Память ошибок стёрта; в ней было: %2</translation>
    </message>
    <message>
        <source>%1 Fault memory read: no faults stored</source>
        <translation>%1 Память ошибок прочитана: ошибок нет</translation>
    </message>
    <message>
        <source>%1 Fault memory read: %2</source>
        <translation>%1 Память ошибок прочитана: %2</translation>
    </message>
    <message>
        <source>More tools of the preview</source>
        <translation>Другие инструменты просмотра</translation>
    </message>
    <message>
        <source>Report</source>
        <comment>the file name the report is offered under</comment>
        <translation>Отчёт</translation>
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
    <name>StateWords</name>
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
</context>
<context>
    <name>TFormMain</name>
    <message>
        <source>Note: %1</source>
        <translation>Внимание: %1</translation>
    </message>
    <message>
        <source>Port #%1 not found</source>
        <translation>Порт №%1 не найден</translation>
    </message>
</context>
<context>
    <name>TextFiles</name>
    <message>
        <source>File %1 is larger than 4 MB and was not read</source>
        <translation>Файл %1 больше 4 МБ и не прочитан</translation>
    </message>
</context>
<context>
    <name>TfmAdParams</name>
    <message>
        <source>Additional params</source>
        <translation>Дополнительные параметры</translation>
    </message>
    <message>
        <source>Close; the switch states are no longer read</source>
        <translation>Закрыть; состояния выключателей больше не читаются</translation>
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
    <message>
        <source>Close the report</source>
        <translation>Закрыть отчёт</translation>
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
    <message>
        <source>State unknown (link lost)</source>
        <translation>Состояние неизвестно (связь потеряна)</translation>
    </message>
    <message>
        <source>State unknown (no link)</source>
        <translation>Состояние неизвестно (нет связи)</translation>
    </message>
    <message>
        <source>Switching off, awaiting the ECU…</source>
        <translation>Выключается, ожидание ответа ЭБУ…</translation>
    </message>
    <message>
        <source>Let the ECU drive the chosen actuator (engine stopped, ignition on)</source>
        <translation>ЭБУ включит выбранное устройство (двигатель заглушен, зажигание включено)</translation>
    </message>
    <message>
        <source>End the drive and read the fault memory once</source>
        <translation>Выключить устройство и один раз прочитать память ошибок</translation>
    </message>
    <message>
        <source>Switch off and close</source>
        <translation>Выключить и закрыть</translation>
    </message>
    <message>
        <source>Actuator that On switches on</source>
        <translation>Устройство, которое включит кнопка «Вкл.»</translation>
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
    <message>
        <source>Write the trace of the line, byte by byte, to a text file</source>
        <translation>Записать трассу линии, байт за байтом, в текстовый файл</translation>
    </message>
    <message>
        <source>Close the link view; the link goes on</source>
        <translation>Закрыть окно линии; связь продолжается</translation>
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
    <message>
        <source>Plot this parameter (at most seven)</source>
        <translation>Показывать этот параметр на графике (не больше семи)</translation>
    </message>
    <message>
        <source>Plot the chosen parameters and keep them for the next start</source>
        <translation>Показать выбранные параметры и запомнить их до следующего запуска</translation>
    </message>
</context>
<context>
    <name>TfmROMRead</name>
    <message>
        <source>Read the ECU&apos;s 32 KB program memory over the line</source>
        <translation>Прочитать 32 КБ памяти программы ЭБУ по линии</translation>
    </message>
    <message>
        <source>Save the memory read to the file named above, with a text file describing the ECU</source>
        <translation>Сохранить прочитанную память в файл, названный выше, с текстовым файлом описания ЭБУ</translation>
    </message>
    <message>
        <source>Close; a download still running is cancelled</source>
        <translation>Закрыть; идущее чтение прерывается</translation>
    </message>
</context>
<context>
    <name>TfmSettings</name>
    <message>
        <source> COM-port </source>
        <translation> COM-порт </translation>
    </message>
    <message>
        <source> Interface </source>
        <translation> Интерфейс </translation>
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
        <source>Russian</source>
        <translation>Русский</translation>
    </message>
    <message>
        <source>English</source>
        <translation>Английский</translation>
    </message>
    <message>
        <source>German</source>
        <translation>Немецкий</translation>
    </message>
    <message>
        <source> Show axis Y </source>
        <translation> Отображение шкалы Y </translation>
    </message>
    <message>
        <source>Device path, for example /dev/ttyUSB0 or /dev/serial/by-id/…</source>
        <translation>Путь к устройству, например /dev/ttyUSB0 или /dev/serial/by-id/…</translation>
    </message>
    <message>
        <source>Adapter…</source>
        <translation>Адаптер…</translation>
    </message>
    <message>
        <source>Check adapter of the chosen port (no ECU needed)</source>
        <translation>Проверить адаптер выбранного порта (без ЭБУ)</translation>
    </message>
    <message>
        <source> Session recordings </source>
        <translation> Записи сеансов </translation>
    </message>
    <message>
        <source>Keep every session in this folder</source>
        <translation>Сохранять каждый сеанс в этой папке</translation>
    </message>
    <message>
        <source>Each session&apos;s recording is written as it runs; a failed link also keeps its trace beside it</source>
        <translation>Запись каждого сеанса пишется по мере снятия; при сбое связи рядом сохраняется трасса</translation>
    </message>
    <message>
        <source>At most:</source>
        <translation>Не больше:</translation>
    </message>
    <message>
        <source> MB</source>
        <translation> МБ</translation>
    </message>
    <message>
        <source>or</source>
        <translation>или</translation>
    </message>
    <message>
        <source> sessions</source>
        <translation> сеансов</translation>
    </message>
    <message>
        <source>The oldest sessions are removed when the folder holds more</source>
        <translation>Самые старые сеансы удаляются, когда папка больше предела</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>Настройки</translation>
    </message>
    <message>
        <source>Show the numbers of the plots&apos; value axis</source>
        <translation>Показывать числа на оси значений графиков</translation>
    </message>
    <message>
        <source>Language of the program; it changes at once</source>
        <translation>Язык программы; меняется сразу</translation>
    </message>
    <message>
        <source>ECU type the next connection looks for (Auto: found from the ECU&apos;s answer)</source>
        <translation>Тип ЭБУ, который ищет следующее подключение (Авто: по ответу ЭБУ)</translation>
    </message>
    <message>
        <source>Connect through the device path typed beside</source>
        <translation>Подключаться через путь устройства, введённый рядом</translation>
    </message>
    <message>
        <source>Keep these settings</source>
        <translation>Сохранить эти настройки</translation>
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
        <source>The data of the virtual ECU come from the emulator, not from a car, and are not sent to the workshop database.</source>
        <translation>Данные виртуального ЭБУ получены от эмулятора, а не от автомобиля, и в базу данных мастерской не передаются.</translation>
    </message>
    <message>
        <source>baud</source>
        <translation>бод</translation>
    </message>
    <message>
        <source>Kalverin Help</source>
        <translation>Помощь Kalverin</translation>
    </message>
    <message>
        <source>VIRTUAL ECU
emulated data, not a car</source>
        <translation>ВИРТУАЛЬНЫЙ ЭБУ
данные эмулятора, не автомобиля</translation>
    </message>
    <message>
        <source>Rewind: stop and scroll back through the recorded samples (press again to stop scrolling)</source>
        <translation>Перемотка назад: остановить и листать записанные отсчёты назад (нажмите ещё раз, чтобы остановить)</translation>
    </message>
    <message>
        <source>Stop: freeze the plots; nothing is recorded until Play</source>
        <translation>Стоп: остановить графики; до воспроизведения ничего не записывается</translation>
    </message>
    <message>
        <source>Play: live display, recording the samples</source>
        <translation>Воспроизведение: текущие данные с записью отсчётов</translation>
    </message>
    <message>
        <source>Fast forward: stop and scroll forward to the newest sample (press again to stop scrolling)</source>
        <translation>Перемотка вперёд: остановить и листать вперёд до последнего отсчёта (нажмите ещё раз, чтобы остановить)</translation>
    </message>
    <message>
        <source>Print a one-page report of the plots shown (preview first, also as PDF)</source>
        <translation>Напечатать отчёт на одной странице с показанными графиками (сначала просмотр, также в PDF)</translation>
    </message>
    <message>
        <source>Additional parameters: switch states and codings of the ECU</source>
        <translation>Дополнительные параметры: состояния выключателей и кодировки ЭБУ</translation>
    </message>
    <message>
        <source>Choose the parameters to plot (up to seven)</source>
        <translation>Выбрать параметры для графиков (до семи)</translation>
    </message>
    <message>
        <source>Erase the ECU&apos;s fault memory (asks first)</source>
        <translation>Стереть память ошибок ЭБУ (сначала спросит)</translation>
    </message>
    <message>
        <source>Send the identification to the workshop database</source>
        <translation>Отправить идентификацию в базу данных автосервиса</translation>
    </message>
    <message>
        <source>Send the fault list to the workshop database</source>
        <translation>Отправить список ошибок в базу данных автосервиса</translation>
    </message>
    <message>
        <source>Download the ECU&apos;s program memory (EPROM) and save it to a file</source>
        <translation>Прочитать память программы ЭБУ (EPROM) и сохранить её в файл</translation>
    </message>
    <message>
        <source>Connection and identification of the ECU</source>
        <translation>Подключение и идентификация ЭБУ</translation>
    </message>
    <message>
        <source>Live parameters as plots, the recording and printing</source>
        <translation>Текущие параметры на графиках, запись и печать</translation>
    </message>
    <message>
        <source>Fault memory of the ECU: read, explain, erase</source>
        <translation>Память ошибок ЭБУ: чтение, пояснения, стирание</translation>
    </message>
    <message>
        <source>Guided checks that measure a part from the live data</source>
        <translation>Проверки с подсказками, измеряющие деталь по текущим данным</translation>
    </message>
    <message>
        <source>To begin, press the connect button at the top left; choose the port (or a virtual ECU) in the settings, the gear button at the top right.</source>
        <translation>Чтобы начать, нажмите кнопку подключения слева вверху; порт (или виртуальный ЭБУ) выбирается в настройках, кнопка-шестерёнка справа вверху.</translation>
    </message>
</context>
<context>
    <name>Wiring</name>
    <message>
        <source>adapter ground</source>
        <translation>масса адаптера</translation>
    </message>
    <message>
        <source>leave free</source>
        <translation>не подключать</translation>
    </message>
    <message>
        <source>adapter K-line</source>
        <translation>K-line адаптера</translation>
    </message>
    <message>
        <source>adapter supply, if it takes power from the car</source>
        <translation>питание адаптера, если он питается от автомобиля</translation>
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
    <message>
        <source>cannot write %1: %2</source>
        <translation>не удаётся записать %1: %2</translation>
    </message>
    <message>
        <source>cannot write standard output: %1</source>
        <translation>не удаётся писать в стандартный вывод: %1</translation>
    </message>
    <message>
        <source>an ML4.1 does not deliver %1</source>
        <translation>ML4.1 не передаёт %1</translation>
    </message>
    <message>
        <source>none of the parameters is delivered by this ECU</source>
        <translation>ни один из параметров не передаётся этим ЭБУ</translation>
    </message>
    <message>
        <source>standard output</source>
        <translation>стандартный вывод</translation>
    </message>
    <message>
        <source>Step %1 of %2: %3
</source>
        <translation>Шаг %1 из %2: %3
</translation>
    </message>
    <message>
        <source>Measured: %1
</source>
        <translation>Измерено: %1
</translation>
    </message>
    <message>
        <source>Reference: %1
</source>
        <translation>Норма: %1
</translation>
    </message>
    <message>
        <source>Result: %1
</source>
        <translation>Итог: %1
</translation>
    </message>
    <message>
        <source>Measured on a virtual ECU (the emulator&apos;s model), not on a car
</source>
        <translation>Измерено на виртуальном ЭБУ (модель эмулятора), а не на автомобиле
</translation>
    </message>
    <message>
        <source>VIRTUAL ECU: read from the emulator&apos;s model, not from a car</source>
        <translation>ВИРТУАЛЬНЫЙ ЭБУ: данные из модели эмулятора, а не с автомобиля</translation>
    </message>
    <message>
        <source>the data come from a virtual ECU, and without its &apos;#&apos; lines the CSV does not say so</source>
        <translation>данные получены от виртуального ЭБУ, а без строк «#» файл CSV об этом не говорит</translation>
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
