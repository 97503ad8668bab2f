// The dispatch table: which title and query code reaches which decoder,
// when switch-state texts are produced, and that bytes after a block's end
// always read as zero.
#include "InterpFixture.h"
#include "TestBlocks.h"

#include <QtTest>

using namespace kalverin;
using namespace kalverin::test;

static QList<TParameter> allML41()
{
    QList<TParameter> out;
    for (int c : {0, 1, 2, 3, 9, 10})
        out.append(paramTable(Lang::English)[static_cast<std::size_t>(c)]);
    return out;
}

class TestDispatch : public QObject {
    Q_OBJECT
private slots:
    void valueRouting_data();
    void valueRouting();
    void switchTextsOnlyWhileDialogShows();
    void ml41SensorThenLoop();
    void fuelPumpM15Always();
    void languageOfTexts();
    void bytesAfterEndReadZero();
    void m15BothFrames();
};

void TestDispatch::valueRouting_data()
{
    QTest::addColumn<int>("title");
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("param");   // code of the stored entry, -1 none
    QTest::newRow("FE qMem003A") << 0xFE << int(qcode::Mem003A) << 0;
    QTest::newRow("FE qChannel7") << 0xFE << int(qcode::Channel7) << 1;
    QTest::newRow("FB qChannel7") << 0xFB << int(qcode::Channel7) << 1;
    QTest::newRow("FE qMem0062") << 0xFE << int(qcode::Mem0062) << 2;
    QTest::newRow("FB qChannel0") << 0xFB << int(qcode::Channel0) << 3;
    QTest::newRow("FE qChannel0 not routed") << 0xFE << int(qcode::Channel0) << -1;
    QTest::newRow("FE qMem0020") << 0xFE << int(qcode::Mem0020) << 9;
    QTest::newRow("FE qMem0042") << 0xFE << int(qcode::Mem0042) << 10;
    QTest::newRow("FE qFaultRead ignored") << 0xFE << int(qcode::FaultRead) << -1;
    QTest::newRow("FB ack code ignored") << 0xFB << int(qcode::Ack) << -1;
    QTest::newRow("F6 never a value") << 0xF6 << int(qcode::Mem003A) << -1;
    QTest::newRow("09 never a value") << 0x09 << int(qcode::Mem003A) << -1;
}

void TestDispatch::valueRouting()
{
    QFETCH(int, title);
    QFETCH(int, code);
    QFETCH(int, param);
    InterpFixture fx;
    fx.flags.DetectedEcuType = EcuML41;
    fx.selection.replace(allML41());
    fx.feed(static_cast<std::uint8_t>(code), makeBlock(static_cast<std::uint8_t>(title), {0x21, 0x42}));
    QCOMPARE(fx.pulses.count(), 1);
    const auto entries = fx.selection.entries();
    int stored = -1;
    for (const auto &e : entries)
        if (!e.Text.isEmpty())
            stored = e.Code;
    QCOMPARE(stored, param);
    // Code 10 is the last selected: its answer completes a sweep.
    QCOMPARE(fx.sweeps.count(), param == 10 ? 1 : 0);
}

void TestDispatch::switchTextsOnlyWhileDialogShows()
{
    InterpFixture fx;
    fx.flags.DetectedEcuType = EcuML41;
    fx.selection.replace({paramTable(Lang::English)[9]});
    const Block tps = makeBlock(title::MemoryAnswer, {0x24});
    fx.feed(qcode::Mem0020, tps);
    fx.feed(qcode::Mem0022, makeBlock(title::MemoryAnswer, {0x08}));
    fx.feed(qcode::M15Frame12, makeBlock(title::M15Frame12Answer, dataWith(28, {{11, 0x20}})));
    QCOMPARE(fx.switches.count(), 0);
    QCOMPARE(fx.sweeps.count(), 2);   // values still flow

    fx.control.setAdParamsShowing(true);
    fx.feed(qcode::Mem0020, tps);
    QCOMPARE(fx.switches.count(), 1);
    QCOMPARE(fx.switchTexts(0), (SwitchTexts{{SwitchField::Trans, "Auto"}, {SwitchField::LZond, "absent"}}));
    fx.feed(qcode::Mem01B0, makeBlock(title::MemoryAnswer, {0x20}));
    QCOMPARE(fx.switchTexts(1), (SwitchTexts{{SwitchField::Ads, "Close"}}));
    fx.feed(qcode::Mem003A, makeBlock(title::MemoryAnswer, {1}));   // no switch of its own
    QCOMPARE(fx.switches.count(), 2);

    fx.control.setAdParamsShowing(false);
    fx.feed(qcode::Mem01B0, makeBlock(title::MemoryAnswer, {0x20}));
    QCOMPARE(fx.switches.count(), 2);
}

void TestDispatch::ml41SensorThenLoop()
{
    InterpFixture fx;
    fx.flags.DetectedEcuType = EcuML41;
    fx.control.setAdParamsShowing(true);
    // Before the sensor state is known the loop reads "absent".
    fx.feed(qcode::Mem0029, makeBlock(title::MemoryAnswer, {0x20}));
    QCOMPARE(fx.switchTexts(0), (SwitchTexts{{SwitchField::LZondReg, "absent"}}));
    fx.feed(qcode::Mem0020, makeBlock(title::MemoryAnswer, {0x00}));   // sensor present
    fx.feed(qcode::Mem0029, makeBlock(title::MemoryAnswer, {0x20}));
    QCOMPARE(fx.switchTexts(2), (SwitchTexts{{SwitchField::LZondReg, "Close"}}));
    fx.feed(qcode::Mem0029, makeBlock(title::MemoryAnswer, {0x00}));
    QCOMPARE(fx.switchTexts(3), (SwitchTexts{{SwitchField::LZondReg, "Open"}}));
}

void TestDispatch::fuelPumpM15Always()
{
    InterpFixture fx;
    fx.flags.DetectedEcuType = EcuM15;
    fx.feed(qcode::Mem01F8, makeBlock(title::MemoryAnswer, {0x04}));
    QCOMPARE(fx.switches.count(), 1);
    QCOMPARE(fx.switchTexts(0), (SwitchTexts{{SwitchField::FuelPump, "On"}}));
    // On an ML4.1 the same answer means nothing.
    fx.flags.DetectedEcuType = EcuML41;
    fx.feed(qcode::Mem01F8, makeBlock(title::MemoryAnswer, {0x04}));
    QCOMPARE(fx.switches.count(), 1);
    // No value decoding for the fuel pump.
    QCOMPARE(fx.sweeps.count(), 0);
}

void TestDispatch::languageOfTexts()
{
    InterpFixture fx;
    fx.flags.DetectedEcuType = EcuM15;
    fx.control.setLanguage(langFromSetting("RUS"));
    fx.control.setAdParamsShowing(true);
    fx.feed(qcode::M15Frame12, makeBlock(title::M15Frame12Answer, dataWith(28, {{11, 0xA4}, {12, 0x06}})));
    QCOMPARE(fx.switchTexts(0),
             (SwitchTexts{{SwitchField::Trans, "автомат"}, {SwitchField::LZond, "есть"},
                          {SwitchField::LZondReg, "замкнуто"}, {SwitchField::EngPwr, "вкл."},
                          {SwitchField::ACDrive, "выкл."}, {SwitchField::ACSwitch, "выкл."},
                          {SwitchField::IgnCod, "4.70 K"}}));
    // "rus" is not Russian.
    fx.control.setLanguage(langFromSetting("rus"));
    fx.feed(qcode::Mem01F8, makeBlock(title::MemoryAnswer, {0x00}));
    QCOMPARE(fx.switchTexts(1), (SwitchTexts{{SwitchField::FuelPump, "Off"}}));
    // The fault rows take the language's missing-description text.
    fx.control.setLanguage(Lang::Russian);
    fx.feed(qcode::FaultRead, makeBlock(title::FaultAnswer, {7, 0x40, 0, 0, 1}));
    QCOMPARE(fx.rows(0).at(0).description, QStringLiteral("Нет описания"));
}

void TestDispatch::bytesAfterEndReadZero()
{
    InterpFixture fx;
    fx.flags.DetectedEcuType = EcuM15;
    fx.selection.replace({paramTable(Lang::English)[0], paramTable(Lang::English)[4]});
    // A short 0xF4 block with stale bytes from an earlier, longer block
    // after its end: engine speed (B[13]) must read 0, and the battery
    // (B[4]) reads 0 too, B[4] lying past the end byte.
    Block b = makeBlock(title::M15Frame12Answer, {});   // L = 3, end byte at B[3]
    for (int i = 4; i < kBlockSize; ++i)
        b[static_cast<std::size_t>(i)] = 0xEE;
    fx.feed(qcode::M15Frame12, b);
    QCOMPARE(fx.sweeps.count(), 1);
    const Sweep s = fx.sweep(0);
    QCOMPARE(s.entries[0].value, 0.0);
    QCOMPARE(s.entries[1].value, 0.4);   // 0 / 15 + 0.4
}

void TestDispatch::m15BothFrames()
{
    InterpFixture fx;
    fx.flags.DetectedEcuType = EcuM15;
    fx.selection.replace({paramTable(Lang::English)[2], paramTable(Lang::English)[5],
                          paramTable(Lang::English)[12]});
    for (int i = 0; i < 3; ++i) {
        fx.feed(qcode::M15Frame12, makeBlock(title::M15Frame12Answer, dataWith(28, {{5, 214}})));
        fx.feed(qcode::M15Frame1C, makeBlock(title::M15Frame1CAnswer, dataWith(10, {{4, 0x81}, {5, 0x2C}, {9, 128}})));
    }
    QCOMPARE(fx.sweeps.count(), 6);
    for (int i = 0; i < 3; ++i) {
        const Sweep a = fx.sweep(2 * i), b = fx.sweep(2 * i + 1);
        QCOMPARE(a.sampleIndex, kFirstSampleIndex + i);
        QCOMPARE(b.sampleIndex, kFirstSampleIndex + i);
        QCOMPARE(a.entries.size(), 1);
        QCOMPARE(a.entries[0].index, 1);
        QCOMPARE(b.entries.size(), 2);
        QCOMPARE(b.entries[0].index, 0);
        QCOMPARE(b.entries[0].text, QStringLiteral("0.60"));
        QCOMPARE(b.entries[1].index, 2);
        QCOMPARE(b.entries[1].text, QStringLiteral("50"));
    }
    QCOMPARE(fx.selection.sampleIndex(), kFirstSampleIndex + 3);
}

QTEST_GUILESS_MAIN(TestDispatch)
#include "tst_dispatch.moc"
