<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ru_RU">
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
</context>
<context>
    <name>kalverin::TopBar</name>
    <message>
        <source>diagnostic tester for Bosch Motronic ML4.1 / M1.5</source>
        <translation>диагностический тестер для Bosch Motronic ML4.1 / M1.5</translation>
    </message>
</context>
</TS>
