<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>AdapterCheck</name>
    <message>
        <source>If the connection fails at the wake-up (no sync byte), use an adapter with an FTDI or PL2303 chip.</source>
        <translation>Scheitert die Verbindung bei der Reizung (kein Synchronbyte), verwenden Sie einen Adapter mit FTDI- oder PL2303-Chip.</translation>
    </message>
    <message>
        <source>%1 is not listed in sysfs: a pseudo-terminal (such as a virtual ECU) or not a serial device.</source>
        <translation>%1 ist nicht in sysfs aufgeführt: ein Pseudoterminal (etwa ein virtuelles Steuergerät) oder kein serielles Gerät.</translation>
    </message>
    <message>
        <source>FTDI adapter, driver ftdi_sio%1: makes a real break and the rates 8861 and 9600.</source>
        <translation>FTDI-Adapter, Treiber ftdi_sio%1: erzeugt einen echten Break und die Baudraten 8861 und 9600.</translation>
    </message>
    <message>
        <source>Prolific PL2303 adapter, driver pl2303%1: makes a real break and custom rates.</source>
        <translation>Prolific-PL2303-Adapter, Treiber pl2303%1: erzeugt einen echten Break und beliebige Baudraten.</translation>
    </message>
    <message>
        <source>WCH CH340/CH341 adapter, driver %1%2. Many of these cannot hold a break: the driver fakes one of about 200 ms, too short for the 1000 ms and 600 ms spaces of the wake-up.</source>
        <translation>WCH-CH340/CH341-Adapter, Treiber %1%2. Viele davon können keinen Break halten: Der Treiber täuscht einen von etwa 200 ms vor, zu kurz für die Pausen von 1000 ms und 600 ms bei der Reizung.</translation>
    </message>
    <message>
        <source>Silicon Labs CP210x adapter, driver cp210x%1. Some CP210x chips make only rates from a fixed table; the rate check shows what the driver set.</source>
        <translation>Silicon-Labs-CP210x-Adapter, Treiber cp210x%1. Manche CP210x-Chips erzeugen nur Baudraten aus einer festen Tabelle; die Baudratenprüfung zeigt, was der Treiber eingestellt hat.</translation>
    </message>
    <message>
        <source>A USB modem-class device (driver cdc_acm%1), not a usual K-line adapter: break and custom rates depend on its firmware.</source>
        <translation>Ein USB-Gerät der Modemklasse (Treiber cdc_acm%1), kein üblicher K-Leitungs-Adapter: Break und beliebige Baudraten hängen von seiner Firmware ab.</translation>
    </message>
    <message>
        <source>Prefer an FTDI or PL2303 K-line adapter.</source>
        <translation>Verwenden Sie vorzugsweise einen K-Leitungs-Adapter mit FTDI oder PL2303.</translation>
    </message>
    <message>
        <source>USB serial adapter with driver &quot;%1&quot;%2, not one known to work with this tester.</source>
        <translation>USB-Seriell-Adapter mit Treiber &quot;%1&quot;%2, nicht als funktionierend mit diesem Tester bekannt.</translation>
    </message>
    <message>
        <source>If the connection fails, try an FTDI or PL2303 adapter.</source>
        <translation>Scheitert die Verbindung, versuchen Sie einen FTDI- oder PL2303-Adapter.</translation>
    </message>
    <message>
        <source>Not a USB adapter (driver &quot;%1&quot;): a built-in serial port.</source>
        <translation>Kein USB-Adapter (Treiber &quot;%1&quot;): eine eingebaute serielle Schnittstelle.</translation>
    </message>
    <message>
        <source>The FTDI latency timer could not be read.</source>
        <translation>Der FTDI-Latency-Timer konnte nicht gelesen werden.</translation>
    </message>
    <message>
        <source>Set it to 1 ms: %1</source>
        <translation>Stellen Sie ihn auf 1 ms: %1</translation>
    </message>
    <message>
        <source>The FTDI latency timer is %1 ms: each byte from the ECU may wait that long before the tester sees it, which slows every exchange and can make the ECU give up.</source>
        <translation>Der FTDI-Latency-Timer steht auf %1 ms: Jedes Byte vom Steuergerät kann so lange warten, bevor der Tester es sieht; das verlangsamt jeden Austausch und kann das Steuergerät zum Abbruch bringen.</translation>
    </message>
    <message>
        <source>Set it to 1 ms now: %1
To keep it after replugging, put this line into %2:
%3
then run: sudo udevadm control --reload-rules, and plug the adapter in again.</source>
        <translation>Stellen Sie ihn jetzt auf 1 ms: %1
Damit die Einstellung nach dem erneuten Einstecken erhalten bleibt, tragen Sie diese Zeile in %2 ein:
%3
führen Sie dann aus: sudo udevadm control --reload-rules, und stecken Sie den Adapter erneut ein.</translation>
    </message>
    <message>
        <source>The FTDI latency timer is %1 ms.</source>
        <translation>Der FTDI-Latency-Timer steht auf %1 ms.</translation>
    </message>
    <message>
        <source>%1 can be opened.</source>
        <translation>%1 lässt sich öffnen.</translation>
    </message>
    <message>
        <source>No permission to open %1 (it belongs to the group &quot;%2&quot;, of which you are a member).</source>
        <translation>Keine Berechtigung zum Öffnen von %1 (gehört zur Gruppe &quot;%2&quot;, deren Mitglied Sie sind).</translation>
    </message>
    <message>
        <source>No permission to open %1 (it belongs to the group &quot;%2&quot;, of which you are not a member).</source>
        <translation>Keine Berechtigung zum Öffnen von %1 (gehört zur Gruppe &quot;%2&quot;, deren Mitglied Sie nicht sind).</translation>
    </message>
    <message>
        <source>Add yourself to the group: sudo usermod -aG %1 $USER, then log out and in again.</source>
        <translation>Treten Sie der Gruppe bei: sudo usermod -aG %1 $USER, danach ab- und wieder anmelden.</translation>
    </message>
    <message>
        <source>%1 is in use by another program.</source>
        <translation>%1 wird von einem anderen Programm belegt.</translation>
    </message>
    <message>
        <source>Close the other program (or another copy of this tester).</source>
        <translation>Schließen Sie das andere Programm (oder eine weitere Instanz dieses Testers).</translation>
    </message>
    <message>
        <source>%1 does not exist (%2).</source>
        <translation>%1 existiert nicht (%2).</translation>
    </message>
    <message>
        <source>Plug the adapter in and choose its port again.</source>
        <translation>Stecken Sie den Adapter ein und wählen Sie seinen Port erneut.</translation>
    </message>
    <message>
        <source>%1 cannot be opened: %2.</source>
        <translation>%1 lässt sich nicht öffnen: %2.</translation>
    </message>
    <message>
        <source>%1 baud is refused: %2.</source>
        <translation>%1 Baud wird abgelehnt: %2.</translation>
    </message>
    <message>
        <source>The adapter cannot talk to this ECU type; use an FTDI or PL2303 adapter.</source>
        <translation>Der Adapter kann mit diesem Steuergerätetyp nicht kommunizieren; verwenden Sie einen FTDI- oder PL2303-Adapter.</translation>
    </message>
    <message>
        <source>%1 baud is accepted; the driver&apos;s rate cannot be read back.</source>
        <translation>%1 Baud wird akzeptiert; die Baudrate des Treibers lässt sich nicht zurücklesen.</translation>
    </message>
    <message>
        <source>%1 baud is accepted; the driver set %2.</source>
        <translation>%1 Baud wird akzeptiert; der Treiber hat %2 eingestellt.</translation>
    </message>
    <message>
        <source>%1 baud was asked for, but the driver set %2: too far off for the ECU.</source>
        <translation>%1 Baud wurde angefordert, aber der Treiber hat %2 eingestellt: zu weit entfernt für das Steuergerät.</translation>
    </message>
    <message>
        <source>Use an adapter that makes custom rates (FTDI, PL2303).</source>
        <translation>Verwenden Sie einen Adapter, der beliebige Baudraten erzeugt (FTDI, PL2303).</translation>
    </message>
    <message>
        <source>Our bytes come back as the echo: a single-wire K-line adapter with power.</source>
        <translation>Unsere Bytes kommen als Echo zurück: ein Eindraht-Adapter für die K-Leitung mit Spannungsversorgung.</translation>
    </message>
    <message>
        <source>Our bytes are not echoed. With no car connected this can be normal: most adapters take their power from pin %1 of the diagnostic socket.</source>
        <translation>Unsere Bytes kommen nicht als Echo zurück. Ohne angeschlossenes Fahrzeug kann das normal sein: Die meisten Adapter beziehen ihre Spannung von Pin %1 des Diagnoseanschlusses.</translation>
    </message>
    <message>
        <source>With the car connected and the ignition on, an adapter that still does not echo is not a single-wire K-line adapter or gets no power.</source>
        <translation>Gibt der Adapter bei angeschlossenem Fahrzeug und eingeschalteter Zündung immer noch kein Echo, ist er kein Eindraht-Adapter für die K-Leitung oder bekommt keine Spannung.</translation>
    </message>
    <message>
        <source>Sent %1, read back %2: the echo is changed or incomplete.</source>
        <translation>Gesendet %1, zurückgelesen %2: Das Echo ist verändert oder unvollständig.</translation>
    </message>
    <message>
        <source>Check the adapter&apos;s wiring and power; the rate may be wrong for this adapter.</source>
        <translation>Prüfen Sie Verdrahtung und Spannungsversorgung des Adapters; eventuell passt die Baudrate nicht zu diesem Adapter.</translation>
    </message>
    <message>
        <source>The driver refuses the break (%1): the wake-up cannot be sent.</source>
        <translation>Der Treiber verweigert den Break (%1): Die Reizung kann nicht gesendet werden.</translation>
    </message>
    <message>
        <source>Use an adapter that makes a real break (FTDI, PL2303).</source>
        <translation>Verwenden Sie einen Adapter, der einen echten Break erzeugt (FTDI, PL2303).</translation>
    </message>
    <message>
        <source>Setting the break took %1 ms, clearing it %2 ms: the driver seems to imitate the break, and the wake-up&apos;s edges will be late.</source>
        <translation>Das Setzen des Breaks dauerte %1 ms, das Aufheben %2 ms: Der Treiber scheint den Break nur nachzubilden, und die Flanken der Reizung kommen zu spät.</translation>
    </message>
    <message>
        <source>If the connection fails at the wake-up, use an FTDI or PL2303 adapter.</source>
        <translation>Scheitert die Verbindung bei der Reizung, verwenden Sie einen FTDI- oder PL2303-Adapter.</translation>
    </message>
    <message>
        <source>The break is set in %1 ms and cleared in %2 ms.</source>
        <translation>Der Break wird in %1 ms gesetzt und in %2 ms aufgehoben.</translation>
    </message>
    <message>
        <source>Set it to 1 ms: Device Manager, Ports (COM &amp; LPT), the adapter&apos;s port, Properties, Port Settings, Advanced, Latency Timer (msec): 1; then unplug the adapter and plug it in again.</source>
        <translation>Auf 1 ms stellen: Geräte-Manager, Anschlüsse (COM &amp; LPT), der Anschluss des Adapters, Eigenschaften, Anschlusseinstellungen, Erweitert, Wartezeit (ms): 1; dann den Adapter abziehen und wieder einstecken.</translation>
    </message>
    <message>
        <source>%1 is not in the system&apos;s list of serial ports.</source>
        <translation>%1 steht nicht in der Liste der seriellen Anschlüsse des Systems.</translation>
    </message>
    <message>
        <source>FTDI adapter (Windows driver %1): makes a real break and the rates 8861 and 9600.</source>
        <translation>FTDI-Adapter (Windows-Treiber %1): erzeugt ein echtes Break und die Raten 8861 und 9600.</translation>
    </message>
    <message>
        <source>Prolific PL2303 adapter (Windows driver %1): makes a real break and custom rates.</source>
        <translation>Prolific-PL2303-Adapter (Windows-Treiber %1): erzeugt ein echtes Break und eigene Raten.</translation>
    </message>
    <message>
        <source>WCH CH340/CH341 adapter (Windows driver %1). Many of these cannot hold a break long enough for the 1000 ms and 600 ms spaces of the wake-up.</source>
        <translation>WCH-CH340/CH341-Adapter (Windows-Treiber %1). Viele davon können ein Break nicht lange genug für die Pausen von 1000 ms und 600 ms des Weckens halten.</translation>
    </message>
    <message>
        <source>Silicon Labs CP210x adapter (Windows driver %1). Some CP210x chips make only rates from a fixed table; the rate check shows what the driver set.</source>
        <translation>Silicon-Labs-CP210x-Adapter (Windows-Treiber %1). Manche CP210x-Chips erzeugen nur Raten aus einer festen Tabelle; die Ratenprüfung zeigt, was der Treiber eingestellt hat.</translation>
    </message>
    <message>
        <source>A USB modem-class device (Windows driver %1), not a usual K-line adapter: break and custom rates depend on its firmware.</source>
        <translation>Ein USB-Gerät der Modemklasse (Windows-Treiber %1), kein üblicher K-Line-Adapter: Break und eigene Raten hängen von seiner Firmware ab.</translation>
    </message>
    <message>
        <source>Serial port with the Windows driver %1.</source>
        <translation>Serieller Anschluss mit dem Windows-Treiber %1.</translation>
    </message>
    <message>
        <source>Plug the adapter in and choose its port again; close any other program that uses the port.</source>
        <translation>Den Adapter einstecken und seinen Anschluss erneut wählen; jedes andere Programm schließen, das den Anschluss benutzt.</translation>
    </message>
</context>
<context>
    <name>ChecksPage</name>
    <message>
        <source>Checks</source>
        <translation>Prüfungen</translation>
    </message>
    <message>
        <source>Start</source>
        <translation>Starten</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Choose a check; it reads the live data of the ECU on the line.</source>
        <translation>Wählen Sie eine Prüfung; sie liest die Live-Daten des verbundenen Steuergeräts.</translation>
    </message>
    <message>
        <source>Step %1 of %2: %3</source>
        <translation>Schritt %1 von %2: %3</translation>
    </message>
    <message>
        <source>Measured: %1</source>
        <translation>Gemessen: %1</translation>
    </message>
    <message>
        <source>Reference: %1</source>
        <translation>Sollwert: %1</translation>
    </message>
    <message>
        <source>Result: %1</source>
        <translation>Ergebnis: %1</translation>
    </message>
    <message>
        <source>Measured on a virtual ECU (the emulator&apos;s model), not on a car</source>
        <translation>Gemessen an einem virtuellen Steuergerät (Modell des Emulators), nicht an einem Fahrzeug</translation>
    </message>
    <message>
        <source>Cancelled at %p%</source>
        <translation>Abgebrochen bei %p%</translation>
    </message>
    <message>
        <source>Cancelled at step %1 of %2.</source>
        <translation>Abgebrochen bei Schritt %1 von %2.</translation>
    </message>
    <message>
        <source>Not measured, stopped at %p%</source>
        <translation>Nicht gemessen, angehalten bei %p%</translation>
    </message>
    <message>
        <source>Not measured: stopped at step %1 of %2.</source>
        <translation>Nicht gemessen: angehalten bei Schritt %1 von %2.</translation>
    </message>
    <message>
        <source>Done: the result is below.</source>
        <translation>Fertig: das Ergebnis steht unten.</translation>
    </message>
    <message>
        <source>Start the chosen check: it says what to do and waits for the conditions it needs</source>
        <translation>Die gewählte Prüfung starten: sie sagt, was zu tun ist, und wartet auf die Bedingungen, die sie braucht</translation>
    </message>
    <message>
        <source>Cancel the running check; the plots get their parameters back</source>
        <translation>Die laufende Prüfung abbrechen; die Diagramme bekommen ihre Parameter zurück</translation>
    </message>
</context>
<context>
    <name>DbExport</name>
    <message>
        <source>Application Brevik DB was not installed</source>
        <translation>Anwendung Brevik DB ist nicht installiert</translation>
    </message>
</context>
<context>
    <name>Eprom</name>
    <message>
        <source>EPROM downloading, wait please...</source>
        <translation>EPROM wird ausgelesen, bitte warten...</translation>
    </message>
    <message>
        <source>Process done</source>
        <translation>Vorgang abgeschlossen</translation>
    </message>
    <message>
        <source>Download failure!</source>
        <translation>Auslesen fehlgeschlagen!</translation>
    </message>
    <message>
        <source>EPROM was saved in file </source>
        <translation>EPROM gespeichert in Datei </translation>
    </message>
    <message>
        <source>EPROM file name</source>
        <translation>EPROM-Dateiname</translation>
    </message>
    <message>
        <source>Download</source>
        <translation>Auslesen</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Speichern</translation>
    </message>
    <message>
        <source>Exit</source>
        <translation>Schließen</translation>
    </message>
    <message>
        <source>, ECU description in file </source>
        <translation>, Steuergerätebeschreibung in Datei </translation>
    </message>
    <message>
        <source>File %1 exists. Overwrite?</source>
        <translation>Datei %1 existiert bereits. Überschreiben?</translation>
    </message>
    <message>
        <source>Cannot write file </source>
        <translation>Fehler beim Schreiben der Datei </translation>
    </message>
</context>
<context>
    <name>FaultGuide</name>
    <message>
        <source>Stored when: %1</source>
        <translation>Gespeichert, wenn: %1</translation>
    </message>
    <message>
        <source>What to check, in order:</source>
        <translation>Was zu prüfen ist, der Reihe nach:</translation>
    </message>
    <message>
        <source>These facts come only from general lists or other systems: check against the workshop manual for your car.</source>
        <translation>Diese Angaben stammen nur aus allgemeinen Listen oder von anderen Systemen: laut Werkstatthandbuch des Fahrzeugs prüfen.</translation>
    </message>
</context>
<context>
    <name>FaultMemory</name>
    <message>
        <source>No description</source>
        <translation>Keine Beschreibung</translation>
    </message>
</context>
<context>
    <name>FaultPage</name>
    <message>
        <source>Erase the fault memory?</source>
        <translation>Fehlerspeicher löschen?</translation>
    </message>
    <message>
        <source>The ECU will forget the faults listed: %1. This cannot be undone.</source>
        <translation>Das Steuergerät vergisst die aufgelisteten Fehler: %1. Das lässt sich nicht rückgängig machen.</translation>
    </message>
    <message>
        <source>No fault is listed; the ECU will forget any fault it stores. This cannot be undone.</source>
        <translation>Es ist kein Fehler aufgelistet; das Steuergerät vergisst jeden gespeicherten Fehler. Das lässt sich nicht rückgängig machen.</translation>
    </message>
    <message>
        <source>Red disc, blinking: present now (status E0)</source>
        <translation>Roter Kreis, blinkt: jetzt vorhanden (Status E0)</translation>
    </message>
    <message>
        <source>Orange triangle, blinking: present now (status 60)</source>
        <translation>Orangefarbenes Dreieck, blinkt: jetzt vorhanden (Status 60)</translation>
    </message>
    <message>
        <source>Yellow square, steady: stored (status A0)</source>
        <translation>Gelbes Quadrat, ständig: gespeichert (Status A0)</translation>
    </message>
    <message>
        <source>Blue disc, steady: stored, not present now (status 40)</source>
        <translation>Blauer Kreis, ständig: gespeichert, jetzt nicht vorhanden (Status 40)</translation>
    </message>
    <message>
        <source>Blinking, no picture at first: a status this program does not know</source>
        <translation>Blinkt, zuerst ohne Bild: ein Status, den das Programm nicht kennt</translation>
    </message>
    <message>
        <source>Code</source>
        <translation>Fehlercode</translation>
    </message>
    <message>
        <source>Description</source>
        <translation>Beschreibung</translation>
    </message>
    <message>
        <source>Count</source>
        <translation>Anzahl</translation>
    </message>
    <message>
        <source>The picture shows the fault&apos;s status; rest the mouse on it to read the status</source>
        <translation>Das Bild zeigt den Status des Fehlers; mit der Maus darauf lesen Sie den Status</translation>
    </message>
    <message>
        <source>The counter the ECU keeps with the fault</source>
        <translation>Der Zähler, den das Steuergerät mit dem Fehler speichert</translation>
    </message>
</context>
<context>
    <name>GuidedChecks</name>
    <message>
        <source>Idle speed</source>
        <translation>Leerlaufdrehzahl</translation>
    </message>
    <message>
        <source>Oxygen sensor</source>
        <translation>Lambdasonde</translation>
    </message>
    <message>
        <source>Coolant sensor</source>
        <translation>Kühlmitteltemperaturfühler</translation>
    </message>
    <message>
        <source>Supply voltage</source>
        <translation>Bordspannung</translation>
    </message>
    <message>
        <source>Throttle switch</source>
        <translation>Drosselklappenschalter</translation>
    </message>
    <message>
        <source>Warm the engine up (coolant above 80 °C), then let it idle with the pedal released.</source>
        <translation>Motor warmfahren (Kühlmittel über 80 °C), dann mit losgelassenem Gaspedal im Leerlauf laufen lassen.</translation>
    </message>
    <message>
        <source>With a warm engine (coolant above 70 °C) hold about 2000 rpm.</source>
        <translation>Bei warmem Motor (Kühlmittel über 70 °C) etwa 2000 1/min halten.</translation>
    </message>
    <message>
        <source>With a cold engine that has stood for some hours (best after a night): switch the ignition on, do not start the engine.</source>
        <translation>Bei kaltem Motor, der einige Stunden gestanden hat (am besten über Nacht): Zündung einschalten, Motor nicht starten.</translation>
    </message>
    <message>
        <source>Ignition on, engine stopped.</source>
        <translation>Zündung an, Motor steht.</translation>
    </message>
    <message>
        <source>Start the engine and let it idle.</source>
        <translation>Motor starten und im Leerlauf laufen lassen.</translation>
    </message>
    <message>
        <source>Hold about 2000 rpm.</source>
        <translation>Etwa 2000 1/min halten.</translation>
    </message>
    <message>
        <source>Ignition on; leave the pedal released.</source>
        <translation>Zündung an; Gaspedal nicht betätigen.</translation>
    </message>
    <message>
        <source>Press the pedal slowly to the floor and let it go again.</source>
        <translation>Gaspedal langsam ganz durchtreten und wieder loslassen.</translation>
    </message>
    <message>
        <source>the engine is not running</source>
        <translation>der Motor läuft nicht</translation>
    </message>
    <message>
        <source>coolant %1 °C, the check needs above %2 °C</source>
        <translation>Kühlmittel %1 °C, die Prüfung braucht über %2 °C</translation>
    </message>
    <message>
        <source>the throttle switch reads %1, not IDLE</source>
        <translation>der Drosselklappenschalter meldet %1, nicht IDLE</translation>
    </message>
    <message>
        <source>engine speed %1 rpm, hold %2 to %3 rpm</source>
        <translation>Motordrehzahl %1 1/min, %2 bis %3 1/min halten</translation>
    </message>
    <message>
        <source>the engine runs (%1 rpm): the sensors must be read before the start</source>
        <translation>der Motor läuft (%1 1/min): Die Fühler müssen vor dem Start gelesen werden</translation>
    </message>
    <message>
        <source>the engine runs (%1 rpm)</source>
        <translation>der Motor läuft (%1 1/min)</translation>
    </message>
    <message>
        <source>engine speed %1 rpm, not idling</source>
        <translation>Motordrehzahl %1 1/min, kein Leerlauf</translation>
    </message>
    <message>
        <source>no live data arrived</source>
        <translation>es kamen keine Live-Daten</translation>
    </message>
    <message>
        <source>the conditions were not met within %1 s: %2</source>
        <translation>die Bedingungen waren innerhalb von %1 s nicht erfüllt: %2</translation>
    </message>
    <message>
        <source>cancelled before the end</source>
        <translation>vor dem Ende abgebrochen</translation>
    </message>
    <message>
        <source>measuring: %1 of %2 s</source>
        <translation>Messung: %1 von %2 s</translation>
    </message>
    <message>
        <source>waiting for live data</source>
        <translation>warte auf Live-Daten</translation>
    </message>
    <message>
        <source>waiting: %1</source>
        <translation>warte: %1</translation>
    </message>
    <message>
        <source>idle speed %1 rpm on average (%2 to %3) over %4 s, coolant %5 °C</source>
        <translation>Leerlaufdrehzahl im Mittel %1 1/min (%2 bis %3) über %4 s, Kühlmittel %5 °C</translation>
    </message>
    <message>
        <source>no idle speed is known for this engine (the identification names none of 20NE, C20NE, 20SEH)</source>
        <translation>für diesen Motor ist keine Leerlaufdrehzahl bekannt (die Identifikation nennt keinen von 20NE, C20NE, 20SEH)</translation>
    </message>
    <message>
        <source>specified idle speed of the %1: %2 ± %3 rpm</source>
        <translation>vorgeschriebene Leerlaufdrehzahl des %1: %2 ± %3 1/min</translation>
    </message>
    <message>
        <source>the average is within the specified range</source>
        <translation>der Mittelwert liegt im Sollbereich</translation>
    </message>
    <message>
        <source>the average is outside the specified range</source>
        <translation>der Mittelwert liegt außerhalb des Sollbereichs</translation>
    </message>
    <message>
        <source>signal %1 to %2 V, crossed 0.45 V %3 times in %4 s (from below 0.38 to above 0.63 V or back)</source>
        <translation>Signal %1 bis %2 V, hat 0,45 V %3-mal in %4 s gekreuzt (von unter 0,38 auf über 0,63 V oder zurück)</translation>
    </message>
    <message>
        <source>the ECU stores fault 44 (lean) when the signal stays below 0.09 V for over 3 minutes</source>
        <translation>das Steuergerät speichert Fehler 44 (mager), wenn das Signal länger als 3 Minuten unter 0,09 V bleibt</translation>
    </message>
    <message>
        <source>the signal stayed below 0.09 V throughout</source>
        <translation>das Signal blieb durchgehend unter 0,09 V</translation>
    </message>
    <message>
        <source>the ECU stores fault 45 (rich) when the signal stays above 1.1 V for over 3 minutes</source>
        <translation>das Steuergerät speichert Fehler 45 (fett), wenn das Signal länger als 3 Minuten über 1,1 V bleibt</translation>
    </message>
    <message>
        <source>the signal stayed above 1.1 V throughout</source>
        <translation>das Signal blieb durchgehend über 1,1 V</translation>
    </message>
    <message>
        <source>a signal that stays between 0.38 and 0.63 V is what the ECU reads as fault 13 (no signal)</source>
        <translation>ein Signal, das zwischen 0,38 und 0,63 V bleibt, wertet das Steuergerät als Fehler 13 (kein Signal)</translation>
    </message>
    <message>
        <source>the signal stayed within that band</source>
        <translation>das Signal blieb innerhalb dieses Bereichs</translation>
    </message>
    <message>
        <source>the signal left that band</source>
        <translation>das Signal verließ diesen Bereich</translation>
    </message>
    <message>
        <source>coolant %1 °C, intake air %2 °C: a difference of %3 °C</source>
        <translation>Kühlmittel %1 °C, Ansaugluft %2 °C: ein Unterschied von %3 °C</translation>
    </message>
    <message>
        <source>the ECU reads the sensor as faulty above about 140 °C (fault 14) and below about -35 °C (fault 15)</source>
        <translation>das Steuergerät wertet den Fühler über etwa 140 °C (Fehler 14) und unter etwa -35 °C (Fehler 15) als defekt</translation>
    </message>
    <message>
        <source>the coolant reading is in fault 14&apos;s range</source>
        <translation>der Kühlmittelwert liegt im Bereich von Fehler 14</translation>
    </message>
    <message>
        <source>the coolant reading is in fault 15&apos;s range</source>
        <translation>der Kühlmittelwert liegt im Bereich von Fehler 15</translation>
    </message>
    <message>
        <source>engine stopped %1 V, idling %2 V, at 2000 rpm %3 V (highest %4 V)</source>
        <translation>Motor steht %1 V, Leerlauf %2 V, bei 2000 1/min %3 V (höchstens %4 V)</translation>
    </message>
    <message>
        <source>a charging alternator raises the voltage above that of the stopped engine; above about 17 V the ECU stores fault 49</source>
        <translation>eine ladende Lichtmaschine hebt die Spannung über die bei stehendem Motor; über etwa 17 V speichert das Steuergerät Fehler 49</translation>
    </message>
    <message>
        <source>the voltage went above 17 V (fault 49&apos;s range)</source>
        <translation>die Spannung stieg über 17 V (Bereich von Fehler 49)</translation>
    </message>
    <message>
        <source>the running engine did not raise the voltage: not charging</source>
        <translation>der laufende Motor hob die Spannung nicht an: keine Ladung</translation>
    </message>
    <message>
        <source>charging, and below 17 V</source>
        <translation>Ladung vorhanden, Spannung unter 17 V</translation>
    </message>
    <message>
        <source>the switch reads IDLE with the pedal released and leaves it as the pedal moves</source>
        <translation>der Schalter meldet IDLE bei losgelassenem Pedal und verlässt IDLE, sobald sich das Pedal bewegt</translation>
    </message>
    <message>
        <source>it does both</source>
        <translation>beides trifft zu</translation>
    </message>
    <message>
        <source>the connection was lost</source>
        <translation>die Verbindung ist abgebrochen</translation>
    </message>
    <message>
        <source>Raise the engine speed with the pedal to about 3000 rpm and let it go again.</source>
        <translation>Mit dem Gaspedal die Drehzahl auf etwa 3000 1/min anheben und wieder loslassen.</translation>
    </message>
    <message>
        <source>waiting for the pedal to be pressed and let go (the switch reads %1)</source>
        <translation>Warten, bis das Gaspedal getreten und losgelassen wird (der Schalter meldet %1)</translation>
    </message>
    <message>
        <source>the ECU&apos;s limits for the coolant sensor, -35 to 140 °C: the reading lies within them</source>
        <translation>die Grenzen des Steuergeräts für den Kühlmittelfühler, -35 bis 140 °C: der Wert liegt darin</translation>
    </message>
    <message>
        <source>no verdict on the difference: no published figure says how close coolant and intake air must read. After a night both sensors read the air around the car, so sound sensors differ by a few degrees; a large difference after a night is worth a look at both sensors, after a drive it is only the engine&apos;s warmth</source>
        <translation>keine Bewertung des Unterschieds: kein veröffentlichter Wert sagt, wie nah Kühlmittel und Ansaugluft beieinander liegen müssen. Nach einer Nacht messen beide Fühler die Luft um das Auto, intakte Fühler weichen also um wenige Grad ab; ein großer Unterschied nach einer Nacht ist einen Blick auf beide Fühler wert, nach einer Fahrt ist er nur die Wärme des Motors</translation>
    </message>
    <message>
        <source>the throttle potentiometer</source>
        <translation>das Drosselklappenpotentiometer</translation>
    </message>
    <message>
        <source>the engine speed</source>
        <translation>die Motordrehzahl</translation>
    </message>
    <message>
        <source>the switch read IDLE in %1 of %2 readings; as %3 showed the pedal: at rest IDLE in %4 of %5, pressed IDLE in %6 of %7</source>
        <translation>der Schalter meldete IDLE in %1 von %2 Werten; wie %3 das Pedal zeigte: in Ruhe IDLE in %4 von %5, getreten IDLE in %6 von %7</translation>
    </message>
    <message>
        <source>it left IDLE at %1 V on the potentiometer</source>
        <translation>er verließ IDLE bei %1 V am Potentiometer</translation>
    </message>
    <message>
        <source>the pedal was pressed and the switch stayed at IDLE: it does not leave IDLE</source>
        <translation>das Pedal war getreten und der Schalter blieb auf IDLE: er verlässt IDLE nicht</translation>
    </message>
    <message>
        <source>the pedal was back at rest and the switch never read IDLE: it does not close at IDLE</source>
        <translation>das Pedal war wieder in Ruhe und der Schalter meldete nie IDLE: er schließt bei IDLE nicht</translation>
    </message>
    <message>
        <source>(an ML4.1 shows the pedal only through the engine speed: run the check with the engine idling)</source>
        <translation>(ein ML4.1 zeigt das Pedal nur über die Motordrehzahl: die Prüfung bei laufendem Motor im Leerlauf durchführen)</translation>
    </message>
    <message>
        <source>the pedal was never seen moving: the switch read IDLE in all %1 readings and nothing showed the pedal pressed</source>
        <translation>keine Pedalbewegung gesehen: der Schalter meldete IDLE in allen %1 Werten und nichts zeigte das Pedal getreten</translation>
    </message>
    <message>
        <source>the pedal was never seen released: the switch read IDLE in none of %1 readings and nothing showed the pedal back at rest</source>
        <translation>das Pedal wurde nie losgelassen gesehen: der Schalter meldete IDLE in keinem von %1 Werten und nichts zeigte das Pedal wieder in Ruhe</translation>
    </message>
    <message>
        <source>the pedal was never seen released: the switch read IDLE in none of %1 readings, and with no movement nothing shows where the pedal rests</source>
        <translation>das Pedal wurde nie losgelassen gesehen: der Schalter meldete IDLE in keinem von %1 Werten, und ohne Bewegung zeigt nichts, wo das Pedal ruht</translation>
    </message>
    <message>
        <source>Let the engine idle with the pedal released: on this ECU the engine speed shows the pedal.</source>
        <translation>Den Motor mit losgelassenem Gaspedal im Leerlauf laufen lassen: bei diesem Steuergerät zeigt die Motordrehzahl das Pedal.</translation>
    </message>
</context>
<context>
    <name>HelpWindow</name>
    <message>
        <source>&lt;p&gt;The help files were not found (help/%1).&lt;/p&gt;</source>
        <translation>&lt;p&gt;Die Hilfedateien wurden nicht gefunden (help/%1).&lt;/p&gt;</translation>
    </message>
</context>
<context>
    <name>LinkReasons</name>
    <message>
        <source>answered 0x55</source>
        <translation>Antwort 0x55</translation>
    </message>
    <message>
        <source>port not opened</source>
        <translation>Port nicht geöffnet</translation>
    </message>
    <message>
        <source>break not set</source>
        <translation>Break nicht gesetzt</translation>
    </message>
    <message>
        <source>no answer</source>
        <translation>keine Antwort</translation>
    </message>
    <message>
        <source>byte %1</source>
        <translation>Byte %1</translation>
    </message>
    <message>
        <source>stopped</source>
        <translation>abgebrochen</translation>
    </message>
    <message>
        <source>%1 baud (%2): %3</source>
        <translation>%1 Baud (%2): %3</translation>
    </message>
    <message>
        <source>you are a member of the &quot;dialout&quot; group (sudo usermod -aG dialout $USER, then log in again)</source>
        <translation>Ihr Benutzer zur Gruppe &quot;dialout&quot; gehört (sudo usermod -aG dialout $USER, danach neu anmelden)</translation>
    </message>
    <message>
        <source>no port</source>
        <translation>kein Port</translation>
    </message>
    <message>
        <source>port cannot be opened at %1 baud</source>
        <translation>Port lässt sich mit %1 Baud nicht öffnen</translation>
    </message>
    <message>
        <source>adapter cannot make the break</source>
        <translation>Adapter erzeugt keinen Break</translation>
    </message>
    <message>
        <source>no sync byte at %1 baud</source>
        <translation>kein Synchronbyte bei %1 Baud</translation>
    </message>
    <message>
        <source>byte %1 instead of 0x55 at %2 baud</source>
        <translation>Byte %1 statt 0x55 bei %2 Baud</translation>
    </message>
    <message>
        <source>no key byte %1</source>
        <translation>kein Schlüsselbyte %1</translation>
    </message>
    <message>
        <source>our bytes not echoed</source>
        <translation>kein Echo unserer Bytes</translation>
    </message>
    <message>
        <source>No usable port: %1. Choose the adapter&apos;s port in the settings.</source>
        <translation>Kein nutzbarer Port: %1. Wählen Sie in den Einstellungen den Port des Adapters.</translation>
    </message>
    <message>
        <source>none chosen</source>
        <translation>keiner gewählt</translation>
    </message>
    <message>
        <source>The port cannot be opened at %1 baud: %2. Check that the adapter is plugged in, that no other program uses the port, and that %3.</source>
        <translation>Der Port lässt sich mit %1 Baud nicht öffnen: %2. Prüfen Sie, ob der Adapter eingesteckt ist, ob kein anderes Programm den Port belegt und ob %3.</translation>
    </message>
    <message>
        <source>The adapter cannot set the break condition for the wake-up (%1). Use an adapter that makes a real break (FTDI, PL2303); some CH340 adapters cannot.</source>
        <translation>Der Adapter kann den Break für die Reizung des Steuergeräts nicht setzen (%1). Verwenden Sie einen Adapter, der einen echten Break erzeugt (FTDI, PL2303); manche CH340-Adapter können das nicht.</translation>
    </message>
    <message>
        <source>No sync byte came after the wake-up at %1 baud. Check: ignition on; %2 of the diagnostic socket; the ECU type in the settings (ML4.1 answers at 8861 baud, M1.5 at 9600).</source>
        <translation>Nach der Reizung bei %1 Baud kam kein Synchronbyte. Prüfen Sie: Zündung an; %2 des Diagnoseanschlusses; den Steuergerätetyp in den Einstellungen (ML4.1 antwortet mit 8861 Baud, M1.5 mit 9600).</translation>
    </message>
    <message>
        <source>The wake-up at %1 baud was answered with %2 instead of 0x55: the adapter&apos;s speed or the ECU type does not match. Choose the other ECU type or Auto; a USB adapter must accept %1 baud.</source>
        <translation>Auf die Reizung bei %1 Baud kam %2 statt 0x55: Die Geschwindigkeit des Adapters oder der Steuergerätetyp passt nicht. Wählen Sie den anderen Steuergerätetyp oder &quot;Auto&quot;; ein USB-Adapter muss %1 Baud unterstützen.</translation>
    </message>
    <message>
        <source>The ECU sent the sync byte at %1 baud but key byte %2 did not come. Check the contacts on pins A and G and try again after switching the ignition off and on; the ECU type may be wrong.</source>
        <translation>Das Steuergerät sandte das Synchronbyte bei %1 Baud, aber das Schlüsselbyte %2 kam nicht. Prüfen Sie die Kontakte an Pin A und G und versuchen Sie es nach dem Aus- und Einschalten der Zündung erneut; eventuell ist der Steuergerätetyp falsch.</translation>
    </message>
    <message>
        <source>nothing</source>
        <translation>nichts</translation>
    </message>
    <message>
        <source>Our bytes are not echoed (sent %1, read: %2). The adapter is not a single-wire K-line adapter, or it gets no power from pin F of the diagnostic socket.</source>
        <translation>Unsere Bytes kommen nicht als Echo zurück (gesendet %1, gelesen: %2). Der Adapter ist kein Eindraht-Adapter für die K-Leitung, oder er bekommt keine Spannung von Pin F des Diagnoseanschlusses.</translation>
    </message>
    <message>
        <source>The connection attempt was stopped.</source>
        <translation>Der Verbindungsversuch wurde abgebrochen.</translation>
    </message>
    <message>
        <source> Auto tried %1.</source>
        <translation> Versuche mit Auto: %1.</translation>
    </message>
    <message>
        <source>no answer in time</source>
        <translation>keine rechtzeitige Antwort</translation>
    </message>
    <message>
        <source>wrong complement</source>
        <translation>falsches Komplement</translation>
    </message>
    <message>
        <source>no echo</source>
        <translation>kein Echo</translation>
    </message>
    <message>
        <source>block length out of range</source>
        <translation>unzulässige Blocklänge</translation>
    </message>
    <message>
        <source>port went away</source>
        <translation>Port verschwunden</translation>
    </message>
    <message>
        <source>disconnected by the user</source>
        <translation>vom Benutzer getrennt</translation>
    </message>
    <message>
        <source>Connection lost: after %1 blocks the ECU sent no next block in time. Check the ignition and the contacts on pins A and G; with an FTDI USB adapter, set its latency timer to 1 ms.</source>
        <translation>Verbindung verloren: Nach %1 Blöcken sandte das Steuergerät den nächsten Block nicht rechtzeitig. Prüfen Sie die Zündung und die Kontakte an Pin A und G; bei einem FTDI-USB-Adapter stellen Sie dessen Latency-Timer auf 1 ms.</translation>
    </message>
    <message>
        <source>Connection lost: byte %1 of the ECU&apos;s block %2 did not come in time. Check the contacts on pins A and G.</source>
        <translation>Verbindung verloren: Byte %1 des Steuergeräte-Blocks %2 kam nicht rechtzeitig. Prüfen Sie die Kontakte an Pin A und G.</translation>
    </message>
    <message>
        <source>Connection lost after a wrong complement: the ECU answered byte %1 of our block %2 with %3 instead of %4, so it did not read our byte correctly. Check the contacts, noise on the line, the adapter&apos;s speed and the ECU type.</source>
        <translation>Verbindung verloren nach falschem Komplement: Das Steuergerät beantwortete Byte %1 unseres Blocks %2 mit %3 statt %4, hat unser Byte also nicht richtig gelesen. Prüfen Sie die Kontakte, Störungen auf der Leitung, die Geschwindigkeit des Adapters und den Steuergerätetyp.</translation>
    </message>
    <message>
        <source>Connection lost: our complement of byte %1 of the ECU&apos;s block %2 did not come back as its echo (read: %3). The adapter lost its power (pin F) or the line is disturbed.</source>
        <translation>Verbindung verloren: Unser Komplement zu Byte %1 des Steuergeräte-Blocks %2 kam nicht als Echo zurück (gelesen: %3). Der Adapter hat seine Spannung verloren (Pin F) oder die Leitung ist gestört.</translation>
    </message>
    <message>
        <source>Connection lost: byte %1 of our block %2 did not come back as its echo (read: %3). The adapter lost its power (pin F) or the line is disturbed.</source>
        <translation>Verbindung verloren: Byte %1 unseres Blocks %2 kam nicht als Echo zurück (gelesen: %3). Der Adapter hat seine Spannung verloren (Pin F) oder die Leitung ist gestört.</translation>
    </message>
    <message>
        <source>Connection lost: the ECU&apos;s block %1 has the length %2, more than a block can hold: tester and ECU are out of step (noise on the line, or the wrong ECU type).</source>
        <translation>Verbindung verloren: Der Steuergeräte-Block %1 hat die Länge %2, mehr als ein Block fassen kann: Tester und Steuergerät sind aus dem Takt (Störungen auf der Leitung oder falscher Steuergerätetyp).</translation>
    </message>
    <message>
        <source>Connection lost: the port reported an error (%1). The adapter was unplugged or lost its power.</source>
        <translation>Verbindung verloren: Der Port meldete einen Fehler (%1). Der Adapter wurde abgezogen oder hat seine Spannung verloren.</translation>
    </message>
    <message>
        <source>The connection was ended by the user.</source>
        <translation>Die Verbindung wurde vom Benutzer beendet.</translation>
    </message>
    <message>
        <source>the adapter&apos;s ground on pin %1 and its K-line on pin %2</source>
        <translation>Masse des Adapters an Pin %1 und seine K-Leitung an Pin %2</translation>
    </message>
</context>
<context>
    <name>LinkStatus</name>
    <message>
        <source>Link</source>
        <translation>Verbindung</translation>
    </message>
    <message>
        <source>Counters and trace of the link to the ECU</source>
        <translation>Zähler und Protokoll der Verbindung zum Steuergerät</translation>
    </message>
</context>
<context>
    <name>OutputPlan</name>
    <message>
        <source>EPROM image</source>
        <translation>EPROM-Abbild</translation>
    </message>
    <message>
        <source>ECU description</source>
        <translation>Steuergerätebeschreibung</translation>
    </message>
    <message>
        <source>link trace</source>
        <translation>Verbindungsprotokoll</translation>
    </message>
    <message>
        <source>recording</source>
        <translation>Aufzeichnung</translation>
    </message>
    <message>
        <source>report</source>
        <translation>Bericht</translation>
    </message>
    <message>
        <source>the same file as the %1 (%2)</source>
        <translation>bereits als %1 vorgesehen (%2)</translation>
    </message>
    <message>
        <source>not a regular file</source>
        <translation>keine reguläre Datei</translation>
    </message>
    <message>
        <source>These files exist: %1. Overwrite?</source>
        <translation>Diese Dateien existieren bereits: %1. Überschreiben?</translation>
    </message>
    <message>
        <source>a name Windows keeps for a device</source>
        <translation>ein Name, den Windows für ein Gerät reserviert</translation>
    </message>
    <message>
        <source>a name ending in a dot or a space, which Windows drops</source>
        <translation>ein Name, der auf einen Punkt oder ein Leerzeichen endet, die Windows weglässt</translation>
    </message>
</context>
<context>
    <name>ParamSelection</name>
    <message>
        <source>Engine Speed (rpm)</source>
        <translation>Motordrehzahl (1/min)</translation>
    </message>
    <message>
        <source>Spark advance (deg.)</source>
        <translation>Zündwinkel (Grad)</translation>
    </message>
    <message>
        <source>Injection Pulse (ms)</source>
        <translation>Einspritzzeit (ms)</translation>
    </message>
    <message>
        <source>Air Flow Sensor (V)</source>
        <translation>Luftmengenmesser (V)</translation>
    </message>
    <message>
        <source>Battery Voltage (V)</source>
        <translation>Bordspannung (V)</translation>
    </message>
    <message>
        <source>CO potentiometer (V)</source>
        <translation>CO-Potentiometer (V)</translation>
    </message>
    <message>
        <source>Oxygen Sensor (mV)</source>
        <translation>Lambdasonde (mV)</translation>
    </message>
    <message>
        <source>Throttle Valve Switch (position - IDLE,MID,FULL)</source>
        <translation>Drosselklappenschalter (Stellung - IDLE,MID,FULL)</translation>
    </message>
    <message>
        <source>Torque Control (ms)</source>
        <translation>Momenteneingriff (ms)</translation>
    </message>
    <message>
        <source>Throttle Position Sensor (V)</source>
        <translation>Drosselklappenpotentiometer (V)</translation>
    </message>
    <message>
        <source>Fuel tank vent valve (%)</source>
        <translation>Tankentlüftungsventil (%)</translation>
    </message>
    <message>
        <source>Air Temperature Sensor (°C)</source>
        <translation>Ansauglufttemperatur (°C)</translation>
    </message>
    <message>
        <source>Coolant Temperature Sensor (°C)</source>
        <translation>Kühlmitteltemperatur (°C)</translation>
    </message>
</context>
<context>
    <name>PortCatalogue</name>
    <message>
        <source>Virtual ECU ML4.1</source>
        <translation>Virtuelles Steuergerät ML4.1</translation>
    </message>
    <message>
        <source>Virtual ECU M1.5</source>
        <translation>Virtuelles Steuergerät M1.5</translation>
    </message>
</context>
<context>
    <name>Provenance</name>
    <message>
        <source>ECU</source>
        <translation>Steuergerät</translation>
    </message>
    <message>
        <source>Engine</source>
        <translation>Motor</translation>
    </message>
    <message>
        <source>Alpha code</source>
        <translation>Alpha-Code</translation>
    </message>
    <message>
        <source>file: %1</source>
        <translation>Datei: %1</translation>
    </message>
    <message>
        <source>port: %1</source>
        <translation>Port: %1</translation>
    </message>
    <message>
        <source>baud</source>
        <translation>Baud</translation>
    </message>
    <message>
        <source>started: %1</source>
        <translation>Beginn: %1</translation>
    </message>
</context>
<context>
    <name>RecordingCsv</name>
    <message>
        <source>Cannot write file %1: %2</source>
        <translation>Die Datei %1 kann nicht geschrieben werden: %2</translation>
    </message>
    <message>
        <source>The file</source>
        <translation>Die Datei</translation>
    </message>
    <message>
        <source>The file </source>
        <translation>Die Datei </translation>
    </message>
    <message>
        <source>Cannot open file %1: %2</source>
        <translation>Die Datei %1 kann nicht geöffnet werden: %2</translation>
    </message>
    <message>
        <source>%1 is empty: it holds no recording.</source>
        <translation>%1 ist leer und enthält keine Aufzeichnung.</translation>
    </message>
    <message>
        <source>%1 is not a recording: it is not a CSV text file.</source>
        <translation>%1 ist keine Aufzeichnung: keine CSV-Textdatei.</translation>
    </message>
    <message>
        <source>%1 is not a recording: its first line must hold time_s and the parameters&apos; captions.</source>
        <translation>%1 ist keine Aufzeichnung: Die erste Zeile muss time_s und die Bezeichnungen der Parameter enthalten.</translation>
    </message>
    <message>
        <source>%1 holds no known parameter.</source>
        <translation>%1 enthält keinen bekannten Parameter.</translation>
    </message>
    <message>
        <source>%1 holds no recorded sweep.</source>
        <translation>%1 enthält keinen aufgezeichneten Abfragezyklus.</translation>
    </message>
    <message>
        <source>%1 is too large to open (%2 bytes).</source>
        <translation>%1 ist zu groß zum Öffnen (%2 Bytes).</translation>
    </message>
    <message>
        <source>Column &quot;%1&quot; is not a known parameter and was skipped.</source>
        <translation>Spalte &quot;%1&quot; ist kein bekannter Parameter und wurde übersprungen.</translation>
    </message>
    <message>
        <source>Column &quot;%1&quot; appears again and was skipped.</source>
        <translation>Spalte &quot;%1&quot; kommt doppelt vor und wurde übersprungen.</translation>
    </message>
    <message>
        <source>Column &quot;%1&quot; was skipped: at most seven parameters are shown.</source>
        <translation>Spalte &quot;%1&quot; wurde übersprungen: Es werden höchstens sieben Parameter angezeigt.</translation>
    </message>
    <message>
        <source>Line %1: %2 fields instead of %3; the row was skipped.</source>
        <translation>Zeile %1: %2 Felder statt %3; der Datensatz wurde übersprungen.</translation>
    </message>
    <message>
        <source>Line %1: the time &quot;%2&quot; is not a number of seconds; the row was skipped.</source>
        <translation>Zeile %1: Die Zeit &quot;%2&quot; ist keine Sekundenzahl; der Datensatz wurde übersprungen.</translation>
    </message>
    <message>
        <source>Line %1: the value &quot;%2&quot; in column &quot;%3&quot; is not a number; the row was skipped.</source>
        <translation>Zeile %1: Der Wert &quot;%2&quot; in Spalte &quot;%3&quot; ist keine Zahl; der Datensatz wurde übersprungen.</translation>
    </message>
    <message>
        <source>Line %1 holds binary data; the row was skipped.</source>
        <translation>Zeile %1 enthält Binärdaten; der Datensatz wurde übersprungen.</translation>
    </message>
    <message>
        <source>%1 more unknown columns were skipped.</source>
        <translation>%1 weitere unbekannte Spalten wurden übersprungen.</translation>
    </message>
    <message>
        <source>%1 more malformed rows were skipped.</source>
        <translation>%1 weitere fehlerhafte Datensätze wurden übersprungen.</translation>
    </message>
</context>
<context>
    <name>RecordingReview</name>
    <message>
        <source>Save recording…</source>
        <translation>Aufzeichnung speichern…</translation>
    </message>
    <message>
        <source>Write a copy of every recorded sweep to a CSV file (every session is kept in the recordings folder anyway)</source>
        <translation>Eine Kopie aller aufgezeichneten Abfragezyklen in eine CSV-Datei schreiben (jede Sitzung wird ohnehin im Aufzeichnungsordner abgelegt)</translation>
    </message>
    <message>
        <source>Open recording…</source>
        <translation>Aufzeichnung öffnen…</translation>
    </message>
    <message>
        <source>Show a recording from a CSV file, without a connection (starting in the recordings folder, newest first)</source>
        <translation>Eine Aufzeichnung aus einer CSV-Datei anzeigen, ohne Verbindung (beginnend im Aufzeichnungsordner, neueste zuerst)</translation>
    </message>
    <message>
        <source>The session is not being kept in the recordings folder: %1</source>
        <translation>Die Sitzung wird nicht im Aufzeichnungsordner abgelegt: %1</translation>
    </message>
    <message>
        <source>The recording of the last session (%1 sweeps) has not been saved. Save it before connecting again?</source>
        <translation>Die Aufzeichnung der letzten Sitzung (%1 Abfragezyklen) wurde nicht gespeichert. Vor dem erneuten Verbinden speichern?</translation>
    </message>
    <message>
        <source>Save recording</source>
        <translation>Aufzeichnung speichern</translation>
    </message>
    <message>
        <source>Open recording</source>
        <translation>Aufzeichnung öffnen</translation>
    </message>
    <message>
        <source>CSV (*.csv);;All files (*)</source>
        <translation>CSV (*.csv);;Alle Dateien (*)</translation>
    </message>
    <message>
        <source>Disconnect first: a recording is opened without a connection.</source>
        <translation>Trennen Sie zuerst die Verbindung: Eine Aufzeichnung wird ohne Verbindung geöffnet.</translation>
    </message>
    <message>
        <source>The recording of the last session has not been saved. Open the file without saving it?</source>
        <translation>Die Aufzeichnung der letzten Sitzung wurde nicht gespeichert. Die Datei öffnen, ohne sie zu speichern?</translation>
    </message>
    <message>
        <source>%1 opened; skipped:
</source>
        <translation>%1 geöffnet; übersprungen:
</translation>
    </message>
    <message>
        <source>Recording (not live):
%1</source>
        <translation>Aufzeichnung (nicht live):
%1</translation>
    </message>
    <message>
        <source>Seven strips are shown; these parameters of the file are not: %1</source>
        <translation>Sieben Streifen werden gezeigt; diese Parameter der Datei nicht: %1</translation>
    </message>
</context>
<context>
    <name>Report</name>
    <message>
        <source>Parameters Refresh Frequency ~%1 Hz; Time Segment ~%2 sec.</source>
        <translation>Aktualisierungsrate der Parameter ~%1 Hz; Zeitabschnitt ~%2 s.</translation>
    </message>
    <message>
        <source>VIRTUAL ECU: emulated data, not from a car</source>
        <translation>VIRTUELLES STEUERGERÄT: emulierte Daten, nicht aus einem Fahrzeug</translation>
    </message>
    <message>
        <source>Recording from file %1 (not live)</source>
        <translation>Aufzeichnung aus Datei %1 (nicht live)</translation>
    </message>
    <message>
        <source>Save as PDF</source>
        <translation>Als PDF speichern</translation>
    </message>
    <message>
        <source>Save report</source>
        <translation>Bericht speichern</translation>
    </message>
    <message>
        <source>Could not save the file %1</source>
        <translation>Die Datei %1 konnte nicht gespeichert werden</translation>
    </message>
    <message>
        <source>%1 Fault memory erased; it held: %2</source>
        <translation>%1 Fehlerspeicher gelöscht; er enthielt: %2</translation>
    </message>
    <message>
        <source>%1 Fault memory read: no faults stored</source>
        <translation>%1 Fehlerspeicher gelesen: keine Fehler gespeichert</translation>
    </message>
    <message>
        <source>%1 Fault memory read: %2</source>
        <translation>%1 Fehlerspeicher gelesen: %2</translation>
    </message>
    <message>
        <source>More tools of the preview</source>
        <translation>Weitere Werkzeuge der Vorschau</translation>
    </message>
    <message>
        <source>Report</source>
        <comment>the file name the report is offered under</comment>
        <translation>Bericht</translation>
    </message>
</context>
<context>
    <name>Session</name>
    <message>
        <source>listed as %1, answered as %2 at %3 baud</source>
        <translation>laut Liste %1, antwortete als %2 bei %3 Baud</translation>
    </message>
</context>
<context>
    <name>SessionTexts</name>
    <message>
        <source>Connecting, please wait</source>
        <translation>Verbindung wird aufgebaut, bitte warten</translation>
    </message>
    <message>
        <source>No connection with ECU or unknown ECU</source>
        <translation>Keine Verbindung zum Steuergerät oder unbekanntes Steuergerät</translation>
    </message>
    <message>
        <source>Connection lost</source>
        <translation>Verbindung unterbrochen</translation>
    </message>
    <message>
        <source>ECU</source>
        <translation>Steuergerät</translation>
    </message>
    <message>
        <source>Engine</source>
        <translation>Motor</translation>
    </message>
    <message>
        <source>Alpha code</source>
        <translation>Alpha-Code</translation>
    </message>
    <message>
        <source>Bosch number</source>
        <translation>Bosch-Nummer</translation>
    </message>
    <message>
        <source>GM number</source>
        <translation>GM-Nummer</translation>
    </message>
    <message>
        <source>EPROM number</source>
        <translation>EPROM-Nummer</translation>
    </message>
    <message>
        <source>Oxygen sensor</source>
        <translation>Lambdasonde</translation>
    </message>
    <message>
        <source>Open/Close loop</source>
        <translation>Lambdaregelung</translation>
    </message>
    <message>
        <source>Torque control</source>
        <translation>Momenteneingriff</translation>
    </message>
    <message>
        <source>Fuel tank vent.</source>
        <translation>Tankentlüftung</translation>
    </message>
    <message>
        <source>Transm. coding</source>
        <translation>Getriebecodierung</translation>
    </message>
    <message>
        <source>A/C compress. switch</source>
        <translation>Klimakompressor</translation>
    </message>
    <message>
        <source>A/C informat. switch</source>
        <translation>Klimaschalter</translation>
    </message>
    <message>
        <source>Fuel pump relay</source>
        <translation>Kraftstoffpumpenrelais</translation>
    </message>
    <message>
        <source>RON coding</source>
        <translation>Oktancodierung</translation>
    </message>
    <message>
        <source>Injector</source>
        <translation>Einspritzventil</translation>
    </message>
    <message>
        <source>Adsorber</source>
        <translation>Tankentlüftung</translation>
    </message>
    <message>
        <source>IAC</source>
        <translation>Leerlaufsteller</translation>
    </message>
    <message>
        <source>Executive units turn On/Off
Turn on available only on not running engine!</source>
        <translation>Stellglieder ein-/ausschalten
Einschalten nur bei stehendem Motor!</translation>
    </message>
</context>
<context>
    <name>StateWords</name>
    <message>
        <source>On</source>
        <translation>ein</translation>
    </message>
    <message>
        <source>Off</source>
        <translation>aus</translation>
    </message>
    <message>
        <source>Open</source>
        <translation>offen</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>geschlossen</translation>
    </message>
    <message>
        <source>Auto</source>
        <translation>Automatik</translation>
    </message>
    <message>
        <source>Manual</source>
        <translation>manuell</translation>
    </message>
    <message>
        <source>present</source>
        <translation>vorhanden</translation>
    </message>
    <message>
        <source>absent</source>
        <translation>fehlt</translation>
    </message>
</context>
<context>
    <name>TFormMain</name>
    <message>
        <source>Note: %1</source>
        <translation>Hinweis: %1</translation>
    </message>
    <message>
        <source>Port #%1 not found</source>
        <translation>Port #%1 nicht gefunden</translation>
    </message>
</context>
<context>
    <name>TextFiles</name>
    <message>
        <source>File %1 is larger than 4 MB and was not read</source>
        <translation>Datei %1 ist größer als 4 MB und wurde nicht gelesen</translation>
    </message>
</context>
<context>
    <name>TfmAdParams</name>
    <message>
        <source>Additional params</source>
        <translation>Zusatzparameter</translation>
    </message>
    <message>
        <source>Close; the switch states are no longer read</source>
        <translation>Schließen; die Schalterzustände werden nicht mehr gelesen</translation>
    </message>
</context>
<context>
    <name>TfmAdapterCheck</name>
    <message>
        <source>Adapter check</source>
        <translation>Adapterprüfung</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Schließen</translation>
    </message>
    <message>
        <source>The virtual ECU runs inside the program: there is no adapter to check. Choose the adapter&apos;s port.</source>
        <translation>Das virtuelle Steuergerät läuft im Programm selbst: Es gibt keinen Adapter zu prüfen. Wählen Sie den Port des Adapters.</translation>
    </message>
    <message>
        <source>The port is in use: the link to the ECU runs on it. Disconnect from the ECU, then check again.</source>
        <translation>Der Port ist belegt: Über ihn läuft die Verbindung zum Steuergerät. Trennen Sie die Verbindung zum Steuergerät und prüfen Sie dann erneut.</translation>
    </message>
    <message>
        <source>No port is chosen.</source>
        <translation>Kein Port gewählt.</translation>
    </message>
    <message>
        <source>Port %1; no ECU needed: the check sends bytes and a break.</source>
        <translation>Port %1; kein Steuergerät nötig: Die Prüfung sendet Bytes und einen Break.</translation>
    </message>
    <message>
        <source>Checking…</source>
        <translation>Prüfe…</translation>
    </message>
    <message>
        <source>Close the report</source>
        <translation>Den Bericht schließen</translation>
    </message>
</context>
<context>
    <name>TfmDevicesActivate</name>
    <message>
        <source>Executable devices</source>
        <translation>Stellglieder</translation>
    </message>
    <message>
        <source>On</source>
        <translation>Ein</translation>
    </message>
    <message>
        <source>Off</source>
        <translation>Aus</translation>
    </message>
    <message>
        <source>Exit</source>
        <translation>Schließen</translation>
    </message>
    <message>
        <source>On: %1</source>
        <translation>Eingeschaltet: %1</translation>
    </message>
    <message>
        <source>All off</source>
        <translation>Alle aus</translation>
    </message>
    <message>
        <source>Switch on only with the engine stopped and the ignition on.</source>
        <translation>Nur bei stehendem Motor und eingeschalteter Zündung einschalten.</translation>
    </message>
    <message>
        <source>State unknown (link lost)</source>
        <translation>Zustand unbekannt (Verbindung verloren)</translation>
    </message>
    <message>
        <source>State unknown (no link)</source>
        <translation>Zustand unbekannt (keine Verbindung)</translation>
    </message>
    <message>
        <source>Switching off, awaiting the ECU…</source>
        <translation>Wird ausgeschaltet, warte auf das Steuergerät…</translation>
    </message>
    <message>
        <source>Let the ECU drive the chosen actuator (engine stopped, ignition on)</source>
        <translation>Das Steuergerät steuert das gewählte Stellglied an (Motor aus, Zündung ein)</translation>
    </message>
    <message>
        <source>End the drive and read the fault memory once</source>
        <translation>Die Ansteuerung beenden und den Fehlerspeicher einmal lesen</translation>
    </message>
    <message>
        <source>Switch off and close</source>
        <translation>Ausschalten und schließen</translation>
    </message>
    <message>
        <source>Actuator that On switches on</source>
        <translation>Stellglied, das „Ein“ einschaltet</translation>
    </message>
</context>
<context>
    <name>TfmLinkView</name>
    <message>
        <source>Link</source>
        <translation>Verbindung</translation>
    </message>
    <message>
        <source>Blocks received / sent:</source>
        <translation>Blöcke empfangen / gesendet:</translation>
    </message>
    <message>
        <source>Time-outs:</source>
        <translation>Timeouts:</translation>
    </message>
    <message>
        <source>Wrong complements / echoes:</source>
        <translation>Falsche Komplemente / Echos:</translation>
    </message>
    <message>
        <source>Connections (reconnects):</source>
        <translation>Verbindungen (Neuverbindungen):</translation>
    </message>
    <message>
        <source>Tester turnaround p50 / p99:</source>
        <translation>Antwortzeit Tester p50 / p99:</translation>
    </message>
    <message>
        <source>Blocks per second:</source>
        <translation>Blöcke pro Sekunde:</translation>
    </message>
    <message>
        <source>Save trace...</source>
        <translation>Protokoll speichern...</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Schließen</translation>
    </message>
    <message>
        <source>Trace saved to %1</source>
        <translation>Protokoll gespeichert in %1</translation>
    </message>
    <message>
        <source>Trace not saved: %1</source>
        <translation>Protokoll nicht gespeichert: %1</translation>
    </message>
    <message>
        <source>trace recording is off</source>
        <translation>Protokollaufzeichnung ist aus</translation>
    </message>
    <message>
        <source>%1 / %2 µs</source>
        <translation>%1 / %2 µs</translation>
    </message>
    <message>
        <source>Link traces (*.trace);;All files (*)</source>
        <translation>Verbindungsprotokolle (*.trace);;Alle Dateien (*)</translation>
    </message>
    <message>
        <source>Write the trace of the line, byte by byte, to a text file</source>
        <translation>Das Protokoll der Leitung, Byte für Byte, in eine Textdatei schreiben</translation>
    </message>
    <message>
        <source>Close the link view; the link goes on</source>
        <translation>Die Verbindungsansicht schließen; die Verbindung läuft weiter</translation>
    </message>
</context>
<context>
    <name>TfmParSet</name>
    <message>
        <source>Engine Speed</source>
        <translation>Drehzahl</translation>
    </message>
    <message>
        <source>Ignition Timing</source>
        <translation>Zündwinkel</translation>
    </message>
    <message>
        <source>Injection Timing</source>
        <translation>Einspritzzeit</translation>
    </message>
    <message>
        <source>Air Flow Sensor</source>
        <translation>Luftmengenmesser</translation>
    </message>
    <message>
        <source>Battery Voltage</source>
        <translation>Bordspannung</translation>
    </message>
    <message>
        <source>Air Temperature Sensor</source>
        <translation>Ansauglufttemperatur</translation>
    </message>
    <message>
        <source>Coolant Temp.Sensor</source>
        <translation>Kühlmitteltemp.</translation>
    </message>
    <message>
        <source>CO Potentiometer</source>
        <translation>CO-Potentiometer</translation>
    </message>
    <message>
        <source>Oxygen Sensor</source>
        <translation>Lambdasonde</translation>
    </message>
    <message>
        <source>Throttle Valve Switch</source>
        <translation>DK-Schalter</translation>
    </message>
    <message>
        <source>Engine Power</source>
        <translation>Momenteneingriff</translation>
    </message>
    <message>
        <source>Throttle Position Sensor</source>
        <translation>DK-Potentiometer</translation>
    </message>
    <message>
        <source>Fuel tank vent valve</source>
        <translation>Tankentlüftung</translation>
    </message>
    <message>
        <source>Parameters Set</source>
        <translation>Parametersatz</translation>
    </message>
    <message>
        <source>Plot this parameter (at most seven)</source>
        <translation>Diesen Parameter als Diagramm zeigen (höchstens sieben)</translation>
    </message>
    <message>
        <source>Plot the chosen parameters and keep them for the next start</source>
        <translation>Die gewählten Parameter zeigen und für den nächsten Start behalten</translation>
    </message>
</context>
<context>
    <name>TfmROMRead</name>
    <message>
        <source>Read the ECU&apos;s 32 KB program memory over the line</source>
        <translation>Den 32-KB-Programmspeicher des Steuergeräts über die Leitung lesen</translation>
    </message>
    <message>
        <source>Save the memory read to the file named above, with a text file describing the ECU</source>
        <translation>Den gelesenen Speicher in die oben genannte Datei sichern, mit einer Textdatei, die das Steuergerät beschreibt</translation>
    </message>
    <message>
        <source>Close; a download still running is cancelled</source>
        <translation>Schließen; ein noch laufendes Auslesen wird abgebrochen</translation>
    </message>
</context>
<context>
    <name>TfmSettings</name>
    <message>
        <source> COM-port </source>
        <translation> COM-Port </translation>
    </message>
    <message>
        <source> Interface </source>
        <translation> Sprache </translation>
    </message>
    <message>
        <source> ECU type </source>
        <translation> Steuergerätetyp </translation>
    </message>
    <message>
        <source> Graphics </source>
        <translation> Grafik </translation>
    </message>
    <message>
        <source>Russian</source>
        <translation>Russisch</translation>
    </message>
    <message>
        <source>English</source>
        <translation>Englisch</translation>
    </message>
    <message>
        <source>German</source>
        <translation>Deutsch</translation>
    </message>
    <message>
        <source> Show axis Y </source>
        <translation> Y-Achse anzeigen </translation>
    </message>
    <message>
        <source>Device path, for example /dev/ttyUSB0 or /dev/serial/by-id/…</source>
        <translation>Gerätepfad, zum Beispiel /dev/ttyUSB0 oder /dev/serial/by-id/…</translation>
    </message>
    <message>
        <source>Adapter…</source>
        <translation>Adapter…</translation>
    </message>
    <message>
        <source>Check adapter of the chosen port (no ECU needed)</source>
        <translation>Adapter am gewählten Port prüfen (kein Steuergerät nötig)</translation>
    </message>
    <message>
        <source> Session recordings </source>
        <translation> Sitzungsaufzeichnungen </translation>
    </message>
    <message>
        <source>Keep every session in this folder</source>
        <translation>Jede Sitzung in diesem Ordner ablegen</translation>
    </message>
    <message>
        <source>Each session&apos;s recording is written as it runs; a failed link also keeps its trace beside it</source>
        <translation>Die Aufzeichnung jeder Sitzung wird laufend geschrieben; bei gescheiterter Verbindung wird auch ihr Protokoll daneben abgelegt</translation>
    </message>
    <message>
        <source>At most:</source>
        <translation>Höchstens:</translation>
    </message>
    <message>
        <source> MB</source>
        <translation> MB</translation>
    </message>
    <message>
        <source>or</source>
        <translation>oder</translation>
    </message>
    <message>
        <source> sessions</source>
        <translation> Sitzungen</translation>
    </message>
    <message>
        <source>The oldest sessions are removed when the folder holds more</source>
        <translation>Die ältesten Sitzungen werden entfernt, wenn der Ordner mehr enthält</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>Einstellungen</translation>
    </message>
    <message>
        <source>Show the numbers of the plots&apos; value axis</source>
        <translation>Die Zahlen der Werteachse der Diagramme zeigen</translation>
    </message>
    <message>
        <source>Language of the program; it changes at once</source>
        <translation>Sprache des Programms; sie wechselt sofort</translation>
    </message>
    <message>
        <source>ECU type the next connection looks for (Auto: found from the ECU&apos;s answer)</source>
        <translation>Steuergerätetyp, den die nächste Verbindung sucht (Auto: aus der Antwort des Steuergeräts)</translation>
    </message>
    <message>
        <source>Connect through the device path typed beside</source>
        <translation>Über den daneben eingegebenen Gerätepfad verbinden</translation>
    </message>
    <message>
        <source>Keep these settings</source>
        <translation>Diese Einstellungen übernehmen</translation>
    </message>
</context>
<context>
    <name>UiTexts</name>
    <message>
        <source>Connect</source>
        <translation>Verbinden</translation>
    </message>
    <message>
        <source>Disconnect</source>
        <translation>Trennen</translation>
    </message>
    <message>
        <source>ECU</source>
        <translation>Steuergerät</translation>
    </message>
    <message>
        <source>Params</source>
        <translation>Parameter</translation>
    </message>
    <message>
        <source>Errors</source>
        <translation>Fehler</translation>
    </message>
    <message>
        <source>Print</source>
        <translation>Drucken</translation>
    </message>
    <message>
        <source>Add.Params</source>
        <translation>Zusatzparam.</translation>
    </message>
    <message>
        <source>Sets</source>
        <translation>Sätze</translation>
    </message>
    <message>
        <source>Executive devices</source>
        <translation>Stellglieder</translation>
    </message>
    <message>
        <source>Errors Erase</source>
        <translation>Fehler löschen</translation>
    </message>
    <message>
        <source>Configuration</source>
        <translation>Einstellungen</translation>
    </message>
    <message>
        <source>Help</source>
        <translation>Hilfe</translation>
    </message>
    <message>
        <source>Brevik Database</source>
        <translation>Brevik-Datenbank</translation>
    </message>
    <message>
        <source>The data of the virtual ECU come from the emulator, not from a car, and are not sent to the workshop database.</source>
        <translation>Die Daten des virtuellen Steuergeräts stammen vom Emulator, nicht aus einem Fahrzeug, und werden nicht an die Werkstattdatenbank übertragen.</translation>
    </message>
    <message>
        <source>baud</source>
        <translation>Baud</translation>
    </message>
    <message>
        <source>Kalverin Help</source>
        <translation>Kalverin-Hilfe</translation>
    </message>
    <message>
        <source>VIRTUAL ECU
emulated data, not a car</source>
        <translation>VIRTUELLES STEUERGERÄT
emulierte Daten, kein Fahrzeug</translation>
    </message>
    <message>
        <source>Rewind: stop and scroll back through the recorded samples (press again to stop scrolling)</source>
        <translation>Zurückspulen: anhalten und durch die aufgezeichneten Werte zurückblättern (erneut drücken zum Anhalten)</translation>
    </message>
    <message>
        <source>Stop: freeze the plots; nothing is recorded until Play</source>
        <translation>Stopp: die Diagramme anhalten; bis Wiedergabe wird nichts aufgezeichnet</translation>
    </message>
    <message>
        <source>Play: live display, recording the samples</source>
        <translation>Wiedergabe: Live-Anzeige, die Werte werden aufgezeichnet</translation>
    </message>
    <message>
        <source>Fast forward: stop and scroll forward to the newest sample (press again to stop scrolling)</source>
        <translation>Vorspulen: anhalten und bis zum neuesten Wert vorblättern (erneut drücken zum Anhalten)</translation>
    </message>
    <message>
        <source>Print a one-page report of the plots shown (preview first, also as PDF)</source>
        <translation>Einen einseitigen Bericht der gezeigten Diagramme drucken (erst Vorschau, auch als PDF)</translation>
    </message>
    <message>
        <source>Additional parameters: switch states and codings of the ECU</source>
        <translation>Zusatzparameter: Schalterzustände und Codierungen des Steuergeräts</translation>
    </message>
    <message>
        <source>Choose the parameters to plot (up to seven)</source>
        <translation>Die Parameter für die Diagramme wählen (bis zu sieben)</translation>
    </message>
    <message>
        <source>Erase the ECU&apos;s fault memory (asks first)</source>
        <translation>Den Fehlerspeicher des Steuergeräts löschen (fragt vorher)</translation>
    </message>
    <message>
        <source>Send the identification to the workshop database</source>
        <translation>Die Identifikation an die Werkstattdatenbank senden</translation>
    </message>
    <message>
        <source>Send the fault list to the workshop database</source>
        <translation>Die Fehlerliste an die Werkstattdatenbank senden</translation>
    </message>
    <message>
        <source>Download the ECU&apos;s program memory (EPROM) and save it to a file</source>
        <translation>Den Programmspeicher (EPROM) des Steuergeräts auslesen und in eine Datei sichern</translation>
    </message>
    <message>
        <source>Connection and identification of the ECU</source>
        <translation>Verbindung und Identifikation des Steuergeräts</translation>
    </message>
    <message>
        <source>Live parameters as plots, the recording and printing</source>
        <translation>Live-Parameter als Diagramme, Aufzeichnung und Druck</translation>
    </message>
    <message>
        <source>Fault memory of the ECU: read, explain, erase</source>
        <translation>Fehlerspeicher des Steuergeräts: lesen, erklären, löschen</translation>
    </message>
    <message>
        <source>Guided checks that measure a part from the live data</source>
        <translation>Geführte Prüfungen, die ein Bauteil anhand der Live-Daten messen</translation>
    </message>
    <message>
        <source>To begin, press the connect button at the top left; choose the port (or a virtual ECU) in the settings, the gear button at the top right.</source>
        <translation>Zum Beginnen die Verbindungsschaltfläche oben links drücken; den Port (oder ein virtuelles Steuergerät) wählen Sie in den Einstellungen, Zahnrad oben rechts.</translation>
    </message>
</context>
<context>
    <name>Wiring</name>
    <message>
        <source>adapter ground</source>
        <translation>Masse des Adapters</translation>
    </message>
    <message>
        <source>leave free</source>
        <translation>frei lassen</translation>
    </message>
    <message>
        <source>adapter K-line</source>
        <translation>K-Leitung des Adapters</translation>
    </message>
    <message>
        <source>adapter supply, if it takes power from the car</source>
        <translation>Versorgung des Adapters, falls er vom Fahrzeug gespeist wird</translation>
    </message>
</context>
<context>
    <name>kalverin-cli</name>
    <message>
        <source>The ECU sent no identification</source>
        <translation>Das Steuergerät hat keine Identifikation gesendet</translation>
    </message>
    <message>
        <source>Interrupted</source>
        <translation>Abgebrochen</translation>
    </message>
    <message>
        <source>stage</source>
        <translation>Schritt</translation>
    </message>
    <message>
        <source>No faults stored
</source>
        <translation>Keine Fehler gespeichert
</translation>
    </message>
    <message>
        <source>blinking</source>
        <translation>blinkt</translation>
    </message>
    <message>
        <source>steady</source>
        <translation>leuchtet</translation>
    </message>
    <message>
        <source>Note: </source>
        <translation>Hinweis: </translation>
    </message>
    <message>
        <source>%1: on, %2 s</source>
        <translation>%1: ein, %2 s</translation>
    </message>
    <message>
        <source>%1: off</source>
        <translation>%1: aus</translation>
    </message>
    <message>
        <source>off</source>
        <translation>aus</translation>
    </message>
    <message>
        <source>cannot write %1: %2</source>
        <translation>%1 kann nicht geschrieben werden: %2</translation>
    </message>
    <message>
        <source>cannot write standard output: %1</source>
        <translation>die Standardausgabe kann nicht geschrieben werden: %1</translation>
    </message>
    <message>
        <source>an ML4.1 does not deliver %1</source>
        <translation>ein ML4.1 liefert %1 nicht</translation>
    </message>
    <message>
        <source>none of the parameters is delivered by this ECU</source>
        <translation>keiner der Parameter wird von diesem Steuergerät geliefert</translation>
    </message>
    <message>
        <source>standard output</source>
        <translation>Standardausgabe</translation>
    </message>
    <message>
        <source>Step %1 of %2: %3
</source>
        <translation>Schritt %1 von %2: %3
</translation>
    </message>
    <message>
        <source>Measured: %1
</source>
        <translation>Gemessen: %1
</translation>
    </message>
    <message>
        <source>Reference: %1
</source>
        <translation>Sollwert: %1
</translation>
    </message>
    <message>
        <source>Result: %1
</source>
        <translation>Ergebnis: %1
</translation>
    </message>
    <message>
        <source>Measured on a virtual ECU (the emulator&apos;s model), not on a car
</source>
        <translation>Gemessen an einem virtuellen Steuergerät (Modell des Emulators), nicht an einem Fahrzeug
</translation>
    </message>
    <message>
        <source>VIRTUAL ECU: read from the emulator&apos;s model, not from a car</source>
        <translation>VIRTUELLES STEUERGERÄT: aus dem Modell des Emulators gelesen, nicht aus einem Fahrzeug</translation>
    </message>
    <message>
        <source>the data come from a virtual ECU, and without its &apos;#&apos; lines the CSV does not say so</source>
        <translation>die Daten stammen von einem virtuellen Steuergerät, und ohne ihre „#“-Zeilen sagt die CSV-Datei das nicht</translation>
    </message>
</context>
<context>
    <name>kalverin::TopBar</name>
    <message>
        <source>diagnostic tester for Bosch Motronic ML4.1 / M1.5</source>
        <translation>Diagnosetester für Bosch Motronic ML4.1 / M1.5</translation>
    </message>
</context>
</TS>
