// Live-data decoders of both ECU types, the value tables, the two display
// formats and the switch-state texts.
#include "TestBlocks.h"

#include <Decoders.h>
#include <QueryCatalogue.h>

#include <QtTest>

using namespace kalverin;
using namespace kalverin::test;

using Bytes = QList<QPair<int, int>>;   // block position -> byte value

static Block blockWith(std::uint8_t title, int dataLen, const Bytes &bytes)
{
    std::vector<std::uint8_t> d(static_cast<std::size_t>(dataLen), 0);
    for (const auto &[pos, v] : bytes)
        d[static_cast<std::size_t>(pos - 3)] = static_cast<std::uint8_t>(v);
    return makeBlock(title, d);
}

class TestDecoders : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QLocale::setDefault(QLocale::c()); }

    void m15Frame12_data();
    void m15Frame12();
    void m15Frame1C_data();
    void m15Frame1C();
    void ml41Value_data();
    void ml41Value();
    void codesWithoutDecoder();
    void ignTable();
    void tempTable_data();
    void tempTable();
    void formats_data();
    void formats();
    void markerFormat_data();
    void markerFormat();
    void fixedEveryRaw_data();
    void fixedEveryRaw();
    void switchM15_data();
    void switchM15();
    void switchML41_data();
    void switchML41();
    void fuelPumpM15();
};

void TestDecoders::m15Frame12_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<Bytes>("bytes");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");

    QTest::newRow("ES 60") << 0 << Bytes{{13, 60}} << 2400.0 << "2400";
    QTest::newRow("ES 255") << 0 << Bytes{{13, 255}} << 10200.0 << "10200";
    QTest::newRow("IGN 0 -> 10") << 1 << Bytes{{15, 0}} << 10.0 << "10";
    QTest::newRow("IGN 1 -> 108") << 1 << Bytes{{15, 1}} << 108.0 << "108";
    QTest::newRow("IGN 146 -> -1") << 1 << Bytes{{15, 146}} << -1.0 << "-1";
    QTest::newRow("IGN 255 -> -83") << 1 << Bytes{{15, 255}} << -83.0 << "-83";
    QTest::newRow("AFS 128") << 3 << Bytes{{3, 128}, {4, 7}} << 2.5 << "2.50";
    QTest::newRow("BAT 192") << 4 << Bytes{{4, 192}, {3, 9}} << 13.2 << "13.2";
    QTest::newRow("BAT 0") << 4 << Bytes{{4, 0}} << 0.4 << "0.4";
    QTest::newRow("ATS 214") << 5 << Bytes{{5, 214}, {6, 0}} << 1.0 << "1";
    QTest::newRow("CTS 255") << 6 << Bytes{{6, 255}, {5, 0}} << -38.0 << "-38";
    QTest::newRow("CO 51") << 7 << Bytes{{8, 51}} << 51 * 5.0 / 256 << "1.00";
    QTest::newRow("O2 100") << 8 << Bytes{{8, 100}} << 487.0 << "487";
    QTest::newRow("O2 tie 50 to even") << 8 << Bytes{{8, 50}} << 244.0 << "244";
    QTest::newRow("O2 tie 150 to even") << 8 << Bytes{{8, 150}} << 730.0 << "730";
    QTest::newRow("TPS bits 0 MID") << 9 << Bytes{{11, 0xFC}} << 0.5 << "MID";
    QTest::newRow("TPS bits 1 FULL") << 9 << Bytes{{11, 0x01}} << 1.0 << "FULL";
    QTest::newRow("TPS bits 2 IDLE") << 9 << Bytes{{11, 0x06}} << 0.0 << "IDLE";
    QTest::newRow("TPS bits 3 ERR") << 9 << Bytes{{11, 0x03}} << 0.0 << "ERR";
    QTest::newRow("TC 255") << 10 << Bytes{{3, 255}} << 12.75 << "12.75";
    QTest::newRow("TC 3") << 10 << Bytes{{3, 3}} << 0.15 << "0.15";
    QTest::newRow("TPSens 255") << 11 << Bytes{{10, 255}} << 255 * 5.0 / 256 << "4.98";
}

void TestDecoders::m15Frame12()
{
    QFETCH(int, code);
    QFETCH(Bytes, bytes);
    QFETCH(double, value);
    QFETCH(QString, text);
    const Block b = blockWith(title::M15Frame12Answer, 28, bytes);
    const auto d = decodeM15Frame12(code, b);
    QVERIFY(d.has_value());
    QCOMPARE(d->value, value);
    QCOMPARE(d->text, text);
}

void TestDecoders::m15Frame1C_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<Bytes>("bytes");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("INJ 81 2C, bit 7 ignored") << 2 << Bytes{{4, 0x81}, {5, 0x2C}} << 0.6 << "0.60";
    QTest::newRow("INJ FF FF") << 2 << Bytes{{4, 0xFF}, {5, 0xFF}} << 65.534 << "65.53";
    QTest::newRow("INJ 0") << 2 << Bytes{{3, 0xFF}} << 0.0 << "0.00";
    QTest::newRow("ADS 128") << 12 << Bytes{{9, 128}} << 50.0 << "50";
    QTest::newRow("ADS 1") << 12 << Bytes{{9, 1}} << 0.390625 << "0.390625";
}

void TestDecoders::m15Frame1C()
{
    QFETCH(int, code);
    QFETCH(Bytes, bytes);
    QFETCH(double, value);
    QFETCH(QString, text);
    const Block b = blockWith(title::M15Frame1CAnswer, 10, bytes);
    const auto d = decodeM15Frame1C(code, b);
    QVERIFY(d.has_value());
    QCOMPARE(d->value, value);
    QCOMPARE(d->text, text);
}

void TestDecoders::ml41Value_data()
{
    QTest::addColumn<int>("query");
    QTest::addColumn<int>("param");
    QTest::addColumn<Bytes>("bytes");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    // Channel answers carry the value in B[4]; B[3] is set to a decoy.
    QTest::newRow("qMem003A ES") << int(qcode::Mem003A) << 0 << Bytes{{3, 60}} << 2400.0 << "2400";
    QTest::newRow("qChannel7 IGN") << int(qcode::Channel7) << 1 << Bytes{{3, 146}, {4, 1}} << -1.0 << "-1";
    QTest::newRow("qMem0062 FF FF") << int(qcode::Mem0062) << 2 << Bytes{{3, 0xFF}, {4, 0xFF}} << 0.0 << "0.00";
    QTest::newRow("qMem0062 00 00") << int(qcode::Mem0062) << 2 << Bytes{{3, 0}, {4, 0}} << 78.642 << "78.64";
    QTest::newRow("qChannel0 AFS") << int(qcode::Channel0) << 3 << Bytes{{3, 1}, {4, 255}} << 255 * 5.0 / 256 << "4.98";
    QTest::newRow("qChannel1 BAT") << int(qcode::Channel1) << 4 << Bytes{{3, 1}, {4, 192}} << 13.2 << "13.2";
    QTest::newRow("qChannel2 ATS") << int(qcode::Channel2) << 5 << Bytes{{3, 1}, {4, 216}} << 0.0 << "0";
    QTest::newRow("qChannel3 CTS") << int(qcode::Channel3) << 6 << Bytes{{3, 1}, {4, 0}} << 197.0 << "197";
    QTest::newRow("qChannel4 CO") << int(qcode::Channel4) << 7 << Bytes{{3, 1}, {4, 128}} << 2.5 << "2.50";
    QTest::newRow("qChannel5 O2") << int(qcode::Channel5) << 8 << Bytes{{3, 1}, {4, 250}} << 1218.0 << "1218";
    QTest::newRow("qMem0020 TPS ERR") << int(qcode::Mem0020) << 9 << Bytes{{3, 0x23}} << 0.0 << "ERR";
    QTest::newRow("qMem0020 TPS IDLE") << int(qcode::Mem0020) << 9 << Bytes{{3, 0x02}} << 0.0 << "IDLE";
    QTest::newRow("qMem0042 TC") << int(qcode::Mem0042) << 10 << Bytes{{3, 100}} << 5.0 << "5.00";
}

void TestDecoders::ml41Value()
{
    QFETCH(int, query);
    QFETCH(int, param);
    QFETCH(Bytes, bytes);
    QFETCH(double, value);
    QFETCH(QString, text);
    QCOMPARE(ml41ParamForQuery(static_cast<std::uint8_t>(query)), param);
    const Block b = blockWith(title::MemoryAnswer, 2, bytes);
    const auto d = decodeML41Value(static_cast<std::uint8_t>(query), b);
    QVERIFY(d.has_value());
    QCOMPARE(d->value, value);
    QCOMPARE(d->text, text);
}

void TestDecoders::codesWithoutDecoder()
{
    const Block b = blockWith(title::M15Frame12Answer, 28, {{3, 5}});
    QVERIFY(!decodeM15Frame12(2, b));
    QVERIFY(!decodeM15Frame12(12, b));
    QVERIFY(!decodeM15Frame12(13, b));
    QVERIFY(!decodeM15Frame1C(0, b));
    for (std::uint8_t q : {qcode::Ack, qcode::EpromRead, qcode::FaultRead, qcode::Mem01F8, qcode::Mem0022,
                           qcode::Mem0029, qcode::Mem0190, qcode::Mem01B0, qcode::M15Frame12}) {
        QCOMPARE(ml41ParamForQuery(q), -1);
        QVERIFY(!decodeML41Value(q, b));
    }
}

void TestDecoders::ignTable()
{
    QCOMPARE(IgnTable[0], 10);
    for (int r = 1; r < 256; ++r)
        QCOMPARE(IgnTable[static_cast<std::size_t>(r)],
                 static_cast<int>(std::floor((435.0 - 3.0 * r) / 4.0)));
    QCOMPARE(IgnTable[144], 0);
    QCOMPARE(IgnTable[145], 0);
}

void TestDecoders::tempTable_data()
{
    QTest::addColumn<int>("raw");
    QTest::addColumn<int>("celsius");
    QTest::newRow("0") << 0 << 197;
    QTest::newRow("15") << 15 << 158;
    QTest::newRow("49") << 49 << 95;
    QTest::newRow("185") << 185 << 17;
    QTest::newRow("214") << 214 << 1;
    QTest::newRow("215") << 215 << 0;
    QTest::newRow("216") << 216 << 0;
    QTest::newRow("217") << 217 << 0;
    QTest::newRow("218") << 218 << -1;
    QTest::newRow("244") << 244 << -24;
    QTest::newRow("255") << 255 << -38;
}

void TestDecoders::tempTable()
{
    QFETCH(int, raw);
    QFETCH(int, celsius);
    QCOMPARE(TempTable[static_cast<std::size_t>(raw)], celsius);
    // The sensor curve never rises with the raw value.
    for (int r = 1; r < 256; ++r)
        QVERIFY(TempTable[static_cast<std::size_t>(r)] <= TempTable[static_cast<std::size_t>(r - 1)]);
}

void TestDecoders::formats_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("decimals");   // -1 general
    QTest::addColumn<QString>("text");
    QTest::newRow("general int") << "C" << 2400.0 << -1 << "2400";
    QTest::newRow("general neg") << "C" << -12.0 << -1 << "-12";
    QTest::newRow("general frac") << "C" << 39.0625 << -1 << "39.0625";
    QTest::newRow("general 15 digits") << "C" << 1.0 / 3.0 << -1 << "0.333333333333333";
    QTest::newRow("general zero") << "C" << -0.0 << -1 << "0";
    QTest::newRow("fixed 1") << "C" << 1.5 << 2 << "1.50";
    QTest::newRow("fixed 4 sig") << "C" << 12.345678 << 1 << "12.3";
    QTest::newRow("fixed rounds to 4 sig first") << "C" << 78.642 << 2 << "78.64";
    QTest::newRow("fixed 4 sig then pad") << "C" << 4.98046875 << 2 << "4.98";
    QTest::newRow("de general") << "de_DE" << 39.0625 << -1 << "39,0625";
    QTest::newRow("de general no grouping") << "de_DE" << 10200.0 << -1 << "10200";
    QTest::newRow("de fixed") << "de_DE" << 13.2 << 1 << "13,2";
    QTest::newRow("ru fixed") << "ru_RU" << 0.6 << 2 << "0,60";
}

void TestDecoders::formats()
{
    QFETCH(QString, locale);
    QFETCH(double, value);
    QFETCH(int, decimals);
    QFETCH(QString, text);
    const QLocale l(locale);
    QCOMPARE(decimals < 0 ? formatGeneral(value, l) : formatFixed(value, decimals, l), text);
}

void TestDecoders::markerFormat_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("TPS 1 is MAX") << 9 << 1.0 << "MAX";
    QTest::newRow("TPS 0.5 MID") << 9 << 0.5 << "MID";
    QTest::newRow("TPS 0 IDLE") << 9 << 0.0 << "IDLE";
    QTest::newRow("INJ fixed 2") << 2 << 78.642 << "78.64";
    QTest::newRow("TPSens fixed 2") << 11 << 1.0 << "1.00";
    QTest::newRow("BAT fixed 1") << 4 << 13.2 << "13.2";
    QTest::newRow("TC fixed 1") << 10 << 12.75 << "12.8";
    QTest::newRow("ES general") << 0 << 2400.0 << "2400";
    QTest::newRow("ADS general") << 12 << 0.390625 << "0.390625";
}

void TestDecoders::markerFormat()
{
    QFETCH(int, code);
    QFETCH(double, value);
    QFETCH(QString, text);
    QCOMPARE(formatMarkerValue(code, value, QLocale::c()), text);
}

// Every raw value of every fixed-format parameter, in the value box and at
// the marker, against the same value worked out in integers: the exact
// ratio rounded half up to the shown decimals.
enum class Formula { Volts5, Battery, TwoHundredths, InjML41, InjM15 };

// The shown value in units of the last decimal.
static long long expectedUnits(Formula f, int x, int decimals)
{
    switch (f) {
    case Formula::Volts5:   // x * 5 / 256
        Q_ASSERT(decimals == 2);
        return (x * 1000LL + 256) / 512;
    case Formula::Battery:  // x / 15 + 0.4
        Q_ASSERT(decimals == 1);
        return (20LL * x + 135) / 30;
    case Formula::TwoHundredths:   // x * 0.05
        return decimals == 2 ? 5LL * x : (x + 1LL) / 2;
    case Formula::InjML41:  // (65535 - x) * 0.3 / 250
        Q_ASSERT(decimals == 2);
        return ((65535LL - x) * 600 + 2500) / 5000;
    case Formula::InjM15:   // (x & 0x7FFF) / 500
        Q_ASSERT(decimals == 2);
        return (2LL * (x & 0x7FFF) + 5) / 10;
    }
    return -1;
}

static QString unitsText(long long units, int decimals)
{
    const long long scale = decimals == 2 ? 100 : 10;
    return QStringLiteral("%1.%2").arg(units / scale).arg(units % scale, decimals, 10, QLatin1Char('0'));
}

void TestDecoders::fixedEveryRaw_data()
{
    QTest::addColumn<int>("ecu");      // 0 ML4.1 value answer, 1 M1.5 frame 12, 2 M1.5 frame 1C
    QTest::addColumn<int>("query");    // ML4.1 only
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("hi");       // position of the high byte, -1 for one-byte values
    QTest::addColumn<int>("lo");
    QTest::addColumn<int>("formula");
    QTest::addColumn<int>("boxDecimals");
    QTest::addColumn<int>("markerDecimals");
    const auto F = [](Formula f) { return static_cast<int>(f); };
    QTest::newRow("ML4.1 INJ") << 0 << int(qcode::Mem0062) << 2 << 3 << 4 << F(Formula::InjML41) << 2 << 2;
    QTest::newRow("ML4.1 AFS") << 0 << int(qcode::Channel0) << 3 << -1 << 4 << F(Formula::Volts5) << 2 << 2;
    QTest::newRow("ML4.1 BAT") << 0 << int(qcode::Channel1) << 4 << -1 << 4 << F(Formula::Battery) << 1 << 1;
    QTest::newRow("ML4.1 CO") << 0 << int(qcode::Channel4) << 7 << -1 << 4 << F(Formula::Volts5) << 2 << 2;
    QTest::newRow("ML4.1 TC") << 0 << int(qcode::Mem0042) << 10 << -1 << 3 << F(Formula::TwoHundredths) << 2 << 1;
    QTest::newRow("M1.5 INJ") << 2 << 0 << 2 << 4 << 5 << F(Formula::InjM15) << 2 << 2;
    QTest::newRow("M1.5 AFS") << 1 << 0 << 3 << -1 << 3 << F(Formula::Volts5) << 2 << 2;
    QTest::newRow("M1.5 BAT") << 1 << 0 << 4 << -1 << 4 << F(Formula::Battery) << 1 << 1;
    QTest::newRow("M1.5 CO") << 1 << 0 << 7 << -1 << 8 << F(Formula::Volts5) << 2 << 2;
    QTest::newRow("M1.5 TC") << 1 << 0 << 10 << -1 << 3 << F(Formula::TwoHundredths) << 2 << 1;
    QTest::newRow("M1.5 TPSens") << 1 << 0 << 11 << -1 << 10 << F(Formula::Volts5) << 2 << 2;
}

void TestDecoders::fixedEveryRaw()
{
    QFETCH(int, ecu);
    QFETCH(int, query);
    QFETCH(int, code);
    QFETCH(int, hi);
    QFETCH(int, lo);
    QFETCH(int, formula);
    QFETCH(int, boxDecimals);
    QFETCH(int, markerDecimals);
    const int count = hi < 0 ? 256 : 65536;
    int wrong = 0;
    QString first;
    for (int x = 0; x < count; ++x) {
        Bytes bytes{{lo, x & 0xFF}};
        if (hi >= 0)
            bytes.append({hi, x >> 8});
        std::optional<Decoded> d;
        if (ecu == 0)
            d = decodeML41Value(static_cast<std::uint8_t>(query), blockWith(title::MemoryAnswer, 2, bytes));
        else if (ecu == 1)
            d = decodeM15Frame12(code, blockWith(title::M15Frame12Answer, 28, bytes));
        else
            d = decodeM15Frame1C(code, blockWith(title::M15Frame1CAnswer, 10, bytes));
        QVERIFY(d.has_value());
        const auto f = static_cast<Formula>(formula);
        const QString box = unitsText(expectedUnits(f, x, boxDecimals), boxDecimals);
        const QString marker = unitsText(expectedUnits(f, x, markerDecimals), markerDecimals);
        const QString gotMarker = formatMarkerValue(code, d->value, QLocale::c());
        if (d->text != box || gotMarker != marker) {
            if (!wrong++)
                first = QStringLiteral("raw %1: box %2 (want %3), marker %4 (want %5)")
                            .arg(x).arg(d->text, box, gotMarker, marker);
        }
    }
    QVERIFY2(wrong == 0, qPrintable(QStringLiteral("%1 wrong, first %2").arg(wrong).arg(first)));
}

using Texts = QList<QPair<int, QString>>;

static Texts toTexts(const SwitchTexts &t)
{
    Texts out;
    for (const auto &[f, s] : t)
        out.append({static_cast<int>(f), s});
    return out;
}

static int F(SwitchField f) { return static_cast<int>(f); }

void TestDecoders::switchM15_data()
{
    QTest::addColumn<bool>("russian");
    QTest::addColumn<int>("b11");
    QTest::addColumn<int>("b12");
    QTest::addColumn<Texts>("expected");

    QTest::newRow("all clear, en") << false << 0x00 << 0x00
        << Texts{{F(SwitchField::Trans), "Manual"}, {F(SwitchField::LZond), "absent"},
                 {F(SwitchField::LZondReg), "absent"}, {F(SwitchField::EngPwr), "Off"},
                 {F(SwitchField::ACDrive), "Off"}, {F(SwitchField::ACSwitch), "Off"},
                 {F(SwitchField::IgnCod), "0 K"}};
    QTest::newRow("sensor, loop closed, en") << false << (0x04 | 0x20 | 0x80) << (0x08 | 0x10 | 7)
        << Texts{{F(SwitchField::Trans), "Auto"}, {F(SwitchField::LZond), "present"},
                 {F(SwitchField::LZondReg), "Close"}, {F(SwitchField::EngPwr), "On"},
                 {F(SwitchField::ACDrive), "On"}, {F(SwitchField::ACSwitch), "On"},
                 {F(SwitchField::IgnCod), "> 22 K"}};
    QTest::newRow("sensor, loop open, ru") << true << 0x20 << 0x04
        << Texts{{F(SwitchField::Trans), "ручная"}, {F(SwitchField::LZond), "есть"},
                 {F(SwitchField::LZondReg), "открыто"}, {F(SwitchField::EngPwr), "выкл."},
                 {F(SwitchField::ACDrive), "выкл."}, {F(SwitchField::ACSwitch), "выкл."},
                 {F(SwitchField::IgnCod), "1.20 K"}};
    QTest::newRow("no sensor but bit 7, ru") << true << 0x80 << 0x0A
        << Texts{{F(SwitchField::Trans), "ручная"}, {F(SwitchField::LZond), "нет"},
                 {F(SwitchField::LZondReg), "нет"}, {F(SwitchField::EngPwr), "вкл."},
                 {F(SwitchField::ACDrive), "вкл."}, {F(SwitchField::ACSwitch), "выкл."},
                 {F(SwitchField::IgnCod), "0.47 K"}};
}

void TestDecoders::switchM15()
{
    QFETCH(bool, russian);
    QFETCH(int, b11);
    QFETCH(int, b12);
    QFETCH(Texts, expected);
    const Block b = blockWith(title::M15Frame12Answer, 28, {{11, b11}, {12, b12}});
    QString lzond;
    const auto &w = StateWords::forLang(russian ? Lang::Russian : Lang::English);
    QCOMPARE(toTexts(switchTextsM15Frame12(b, w, lzond)), expected);
    QCOMPARE(lzond, (b11 & 0x20) ? w.present : w.absent);
}

void TestDecoders::switchML41_data()
{
    QTest::addColumn<int>("query");
    QTest::addColumn<int>("b3");
    QTest::addColumn<QString>("lzondBefore");
    QTest::addColumn<Texts>("expected");
    QTest::addColumn<QString>("lzondAfter");

    QTest::newRow("0020 bit 5 means absent") << int(qcode::Mem0020) << 0x24 << ""
        << Texts{{F(SwitchField::Trans), "Auto"}, {F(SwitchField::LZond), "absent"}} << "absent";
    QTest::newRow("0020 clear means present") << int(qcode::Mem0020) << 0x00 << "absent"
        << Texts{{F(SwitchField::Trans), "Manual"}, {F(SwitchField::LZond), "present"}} << "present";
    QTest::newRow("0022 A/C") << int(qcode::Mem0022) << 0x08 << ""
        << Texts{{F(SwitchField::ACDrive), "On"}, {F(SwitchField::ACSwitch), "Off"}} << "";
    QTest::newRow("0022 A/C switch") << int(qcode::Mem0022) << 0x10 << ""
        << Texts{{F(SwitchField::ACDrive), "Off"}, {F(SwitchField::ACSwitch), "On"}} << "";
    QTest::newRow("0029 sensor present, closed") << int(qcode::Mem0029) << 0x20 << "present"
        << Texts{{F(SwitchField::LZondReg), "Close"}} << "present";
    QTest::newRow("0029 sensor present, open") << int(qcode::Mem0029) << 0x00 << "present"
        << Texts{{F(SwitchField::LZondReg), "Open"}} << "present";
    QTest::newRow("0029 sensor absent") << int(qcode::Mem0029) << 0x20 << "absent"
        << Texts{{F(SwitchField::LZondReg), "absent"}} << "absent";
    QTest::newRow("0029 sensor not read yet") << int(qcode::Mem0029) << 0x20 << ""
        << Texts{{F(SwitchField::LZondReg), "absent"}} << "";
    QTest::newRow("0190 pump inverted") << int(qcode::Mem0190) << 0x04 << ""
        << Texts{{F(SwitchField::FuelPump), "Off"}, {F(SwitchField::EngPwr), "Off"}} << "";
    QTest::newRow("0190 pump on, torque on") << int(qcode::Mem0190) << 0x20 << ""
        << Texts{{F(SwitchField::FuelPump), "On"}, {F(SwitchField::EngPwr), "On"}} << "";
    QTest::newRow("01B0 vent closed") << int(qcode::Mem01B0) << 0x20 << ""
        << Texts{{F(SwitchField::Ads), "Close"}} << "";
    QTest::newRow("01B0 vent open") << int(qcode::Mem01B0) << 0xDF << ""
        << Texts{{F(SwitchField::Ads), "Open"}} << "";
    QTest::newRow("value query gives none") << int(qcode::Mem003A) << 0xFF << "" << Texts{} << "";
}

void TestDecoders::switchML41()
{
    QFETCH(int, query);
    QFETCH(int, b3);
    QFETCH(QString, lzondBefore);
    QFETCH(Texts, expected);
    QFETCH(QString, lzondAfter);
    const Block b = blockWith(title::MemoryAnswer, 1, {{3, b3}});
    QString lzond = lzondBefore;
    QCOMPARE(toTexts(switchTextsML41(static_cast<std::uint8_t>(query), b,
                                     StateWords::forLang(Lang::English), lzond)),
             expected);
    QCOMPARE(lzond, lzondAfter);
}

void TestDecoders::fuelPumpM15()
{
    const auto &en = StateWords::forLang(Lang::English);
    const auto &ru = StateWords::forLang(Lang::Russian);
    QCOMPARE(toTexts(switchTextsFuelPumpM15(blockWith(title::MemoryAnswer, 1, {{3, 0x04}}), en)),
             (Texts{{F(SwitchField::FuelPump), "On"}}));
    QCOMPARE(toTexts(switchTextsFuelPumpM15(blockWith(title::MemoryAnswer, 1, {{3, 0xFB}}), ru)),
             (Texts{{F(SwitchField::FuelPump), "выкл."}}));
}

QTEST_GUILESS_MAIN(TestDecoders)
#include "tst_decoders.moc"
