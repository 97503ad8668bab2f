// The selected-parameter list: sweeps of both ECU types, the sample
// counter, and keeping values on their own strips when answers are extra,
// lost, or arrive while the list is rebuilt.
#include "TestBlocks.h"

#include <ParamSelection.h>
#include <QueryCatalogue.h>

#include <QtTest>

using namespace kalverin;
using namespace kalverin::test;

// Builds a selection list by looking up each code by position in the English parameter table. The
// order follows the argument list, so an entry's position in the result is the strip its values
// land on.
static QList<TParameter> params(std::initializer_list<int> codes)
{
    QList<TParameter> out;
    for (int c : codes)
        out.append(paramTable(Lang::English)[static_cast<std::size_t>(c)]);
    return out;
}

// Memory answers carry the raw value as their only data byte, and channel answers carry a zero
// byte first with the value second, so a test only states the raw byte.
static Block mem1(std::uint8_t b3) { return makeBlock(title::MemoryAnswer, {b3}); }
static Block chan(std::uint8_t b4) { return makeBlock(title::ChannelAnswer, {0x00, b4}); }

// Lists a sweep's codes in entry order, so a single QList comparison shows which parameters a
// sweep carried.
static QList<int> entryCodes(const Sweep &s)
{
    QList<int> out;
    for (const auto &e : s.entries)
        out.append(e.code);
    return out;
}
// Lists a sweep's positions in the selection list, which name the strips its values go to. In
// m15Order, code 5 comes back at position 1 and code 2 at position 0.
static QList<int> entryIndexes(const Sweep &s)
{
    QList<int> out;
    for (const auto &e : s.entries)
        out.append(e.index);
    return out;
}

class TestSelection : public QObject {
    Q_OBJECT
private slots:
    // The C locale makes decoded text such as "0.60" or "13.2" the same on every machine, whatever
    // its locale settings.
    void initTestCase() { QLocale::setDefault(QLocale::c()); }
    void table_data();
    void table();
    void addAndSelect();
    void m15Order();
    void m15Frame12Only();
    void m15Frame1CAdvancesAlways();
    void ml41OneSweepPerCycle();
    void ml41ExtraAnswerDoesNotShift();
    void ml41LostAnswerDoesNotShift();
    void ml41LostLastAnswer();
    void ml41LastQueryMissing();
    void ml41RebuiltMeanwhile();
    void ml41EmptySelection();
    void generationAndReset();
};

// Each row pins one table entry by code: its flag name, caption, plot range, and English and
// Russian hints.
void TestSelection::table_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("flag");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<double>("min");
    QTest::addColumn<double>("max");
    QTest::addColumn<QString>("en");
    QTest::addColumn<QString>("ru");
    QTest::newRow("0") << 0 << "ES" << "ES (rpm)" << 0.0 << 6000.0 << "Engine Speed (rpm)"
                       << "Обороты двигателя (об/мин)";
    QTest::newRow("4") << 4 << "BAT" << "BATT (V)" << 5.0 << 22.0 << "Battery Voltage (V)"
                       << "Напряжение бортсети (В)";
    QTest::newRow("5") << 5 << "AT" << "ATS (C)" << -40.0 << 200.0 << "Air Temperature Sensor (°C)"
                       << "Температура входящего воздуха (°C)";
    QTest::newRow("8") << 8 << "O2" << "O2S (mV)" << -200.0 << 1100.0 << "Oxygen Sensor (mV)"
                       << "Лямбда-зонд (мВ)";
    QTest::newRow("9") << 9 << "TPS" << "TVS pos." << 0.0 << 1.0
                       << "Throttle Valve Switch (position - IDLE,MID,FULL)"
                       << "Положение др.заслонки (позиция - ХХ,средняя,максимальнае)";
    QTest::newRow("10") << 10 << "EngPwr" << "TC (ms)" << 0.0 << 13.0 << "Torque Control (ms)"
                        << "Нагрузка ДВС (мс)";
    QTest::newRow("12") << 12 << "ADS" << "FTVV (%)" << 0.0 << 100.0 << "Fuel tank vent valve (%)"
                        << "Клапан адсорбера (%)";
}

void TestSelection::table()
{
    QFETCH(int, code);
    QFETCH(QString, flag);
    QFETCH(QString, caption);
    QFETCH(double, min);
    QFETCH(double, max);
    QFETCH(QString, en);
    QFETCH(QString, ru);
    // The entry is looked up by position, so the Code check below proves that position and code
    // agree for every row.
    const auto &t = paramTable(Lang::English)[static_cast<std::size_t>(code)];
    QCOMPARE(int(t.Code), code);
    QCOMPARE(paramFlagName(code), flag);
    QCOMPARE(t.Caption, caption);
    QCOMPARE(t.PlotMin, min);
    QCOMPARE(t.PlotMax, max);
    QCOMPARE(t.Hint, en);
    QCOMPARE(paramTable(Lang::Russian)[static_cast<std::size_t>(code)].Hint, ru);
    QCOMPARE(paramLongName(code, Lang::Russian), ru);
    // Entries in the table start with value zero and empty text. Decoded values appear only on a
    // selection's stored copies (see m15Order).
    QCOMPARE(t.Value, 0.0);
    QVERIFY(t.Text.isEmpty());
}

void TestSelection::addAndSelect()
{
    ParamSelection s;
    // add returns the position it filled, so seven adds give 0 to 6 in turn.
    for (int c = 0; c < 7; ++c)
        QCOMPARE(s.add(paramTable(Lang::English)[static_cast<std::size_t>(c)]), c);
    QCOMPARE(s.add(paramTable(Lang::English)[7]), -1);   // seven at most
    QCOMPARE(s.count(), 7);
    QVERIFY(s.isSelected(6));
    QVERIFY(!s.isSelected(7));
    // replace with nine codes keeps only seven of them, so the count stays at the limit and does
    // not grow to nine.
    s.replace(params({2, 5, 0, 1, 3, 4, 6, 8, 9}));
    QCOMPARE(s.count(), 7);
    s.clear();
    QCOMPARE(s.count(), 0);
    QVERIFY(!s.isSelected(2));
}

void TestSelection::m15Order()
{
    // Codes 2 and 5: the 0xF4 block publishes 5 at n, the 0xEE block
    // publishes 2 at the same n and then advances.
    ParamSelection s;
    s.replace(params({2, 5}));
    // A fresh selection counts samples from kFirstSampleIndex, and every expected sample index
    // below is an offset from it.
    const int n = s.sampleIndex();
    QCOMPARE(n, kFirstSampleIndex);

    // This frame yields only code 5, because code 2 comes from the other frame. It does not end
    // the sample while code 2 is still due.
    const Sweep a = s.takeM15Frame12(makeBlock(title::M15Frame12Answer, dataWith(28, {{5, 214}, {13, 60}})));
    QCOMPARE(entryCodes(a), QList<int>{5});
    QCOMPARE(entryIndexes(a), QList<int>{1});
    QCOMPARE(a.sampleIndex, n);
    QVERIFY(!a.advances);
    QCOMPARE(a.entries[0].value, 1.0);
    QCOMPARE(s.sampleIndex(), n);

    // The second frame supplies code 2 under the same n, so both strips share one sample. Only
    // this frame moves the counter on to n + 1.
    const Sweep b = s.takeM15Frame1C(makeBlock(title::M15Frame1CAnswer, dataWith(10, {{4, 0x81}, {5, 0x2C}})));
    QCOMPARE(entryCodes(b), QList<int>{2});
    QCOMPARE(entryIndexes(b), QList<int>{0});
    QCOMPARE(b.sampleIndex, n);
    QVERIFY(b.advances);
    QCOMPARE(b.entries[0].text, QStringLiteral("0.60"));
    QCOMPARE(s.sampleIndex(), n + 1);

    // The stored copies hold the decoded values.
    const auto e = s.entries();
    QCOMPARE(e[0].Text, QStringLiteral("0.60"));
    QCOMPARE(e[1].Value, 1.0);
}

void TestSelection::m15Frame12Only()
{
    ParamSelection s;
    s.replace(params({0, 1, 3, 9}));
    // All four selected codes come from this one frame, so it alone fills the sample and advances
    // the counter.
    const Sweep a = s.takeM15Frame12(
        makeBlock(title::M15Frame12Answer, dataWith(28, {{3, 128}, {11, 1}, {13, 60}, {15, 146}})));
    QCOMPARE(entryCodes(a), (QList<int>{0, 1, 3, 9}));
    QStringList texts;
    for (const auto &e : a.entries)
        texts << e.text;
    // Texts come back in selection order, one per code. The switch code 9 gives a word rather than
    // a number.
    QCOMPARE(texts, (QStringList{"2400", "-1", "2.50", "FULL"}));
    QVERIFY(a.advances);
    QCOMPARE(s.sampleIndex(), kFirstSampleIndex + 1);
}

void TestSelection::m15Frame1CAdvancesAlways()
{
    ParamSelection s;
    s.replace(params({0}));
    // Frame 1C advances the sample even when it yields no entry. Here the data is empty and code 0
    // is not among its outputs.
    const Sweep a = s.takeM15Frame1C(makeBlock(title::M15Frame1CAnswer, dataWith(10, {})));
    QVERIFY(a.entries.isEmpty());
    QVERIFY(a.advances);
    QCOMPARE(s.sampleIndex(), kFirstSampleIndex + 1);
}

void TestSelection::ml41OneSweepPerCycle()
{
    // Four parameters: the strips change together once per four answers.
    ParamSelection s;
    s.replace(params({0, 2, 4, 9}));
    // valueIndex counts the answers taken in the current cycle, and the reset starts it at 0.
    s.resetValueIndex();
    for (int cycle = 0; cycle < 3; ++cycle) {
        const std::uint8_t rpm = static_cast<std::uint8_t>(10 + cycle);
        // takeML41Value returns nothing until the cycle's last value answer. valueIndex reads 1
        // after the first answer and 3 after the third.
        QVERIFY(!s.takeML41Value(qcode::Mem003A, mem1(rpm)));
        QCOMPARE(s.valueIndex(), 1);
        QVERIFY(!s.takeML41Value(qcode::Mem0062, makeBlock(title::MemoryAnswer, {0xFF, 0xFF})));
        QVERIFY(!s.takeML41Value(qcode::Channel1, chan(192)));
        QCOMPARE(s.valueIndex(), 3);
        // The fourth answer closes the cycle: a sweep comes back and valueIndex returns to 0.
        // Cycle k is stamped kFirstSampleIndex + k, so three cycles move the counter by three.
        const auto sw = s.takeML41Value(qcode::Mem0020, mem1(0x02));
        QVERIFY(sw.has_value());
        QCOMPARE(s.valueIndex(), 0);
        QCOMPARE(sw->sampleIndex, kFirstSampleIndex + cycle);
        QCOMPARE(entryCodes(*sw), (QList<int>{0, 2, 4, 9}));
        // Speed is the raw byte times 40. Cycle 0 sends 10 and expects 400, and cycle 2 sends 12
        // and expects 480.
        QCOMPARE(sw->entries[0].value, rpm * 40.0);
        QCOMPARE(sw->entries[1].text, QStringLiteral("0.00"));
        QCOMPARE(sw->entries[2].text, QStringLiteral("13.2"));
        QCOMPARE(sw->entries[3].text, QStringLiteral("IDLE"));
    }
    QCOMPARE(s.sampleIndex(), kFirstSampleIndex + 3);
}

void TestSelection::ml41ExtraAnswerDoesNotShift()
{
    // The additional-parameters dialog adds qMem0020 and four switch
    // queries while code 9 is not selected: their answers must not land on
    // another strip, and the cycle still ends with the last value query.
    ParamSelection s;
    // Only codes 0 and 6 are selected, so the Mem0020 and Mem0022 answers match neither and are
    // skipped instead of counted.
    s.replace(params({0, 6}));
    QVERIFY(!s.takeML41Value(qcode::Mem003A, mem1(50)));
    QVERIFY(!s.takeML41Value(qcode::Mem0020, mem1(0x01)));
    QVERIFY(!s.takeML41Value(qcode::Mem0022, mem1(0xFF)));
    // The Channel3 answer is the last query the selection needs, so it closes the cycle. The speed
    // is 50 × 40 = 2000.
    const auto sw = s.takeML41Value(qcode::Channel3, chan(0));
    QVERIFY(sw.has_value());
    QCOMPARE(entryCodes(*sw), (QList<int>{0, 6}));
    QCOMPARE(sw->entries[0].value, 2000.0);
    QCOMPARE(sw->entries[1].value, 197.0);
    // After the sweep, a stray Mem0020 answer neither yields a sweep nor starts counting, so the
    // sample index stays at first + 1.
    QVERIFY(!s.takeML41Value(qcode::Mem0020, mem1(0x01)));
    QCOMPARE(s.sampleIndex(), kFirstSampleIndex + 1);
}

void TestSelection::ml41LostAnswerDoesNotShift()
{
    ParamSelection s;
    s.replace(params({0, 5, 10}));
    // Cycle 1 complete.
    QVERIFY(!s.takeML41Value(qcode::Mem003A, mem1(20)));
    QVERIFY(!s.takeML41Value(qcode::Channel2, chan(214)));
    QVERIFY(s.takeML41Value(qcode::Mem0042, mem1(100)).has_value());
    // Cycle 2 loses the temperature answer: the torque value stays on the
    // torque strip and the temperature keeps its last value.
    QVERIFY(!s.takeML41Value(qcode::Mem003A, mem1(30)));
    // Mem0042 still closes cycle 2 although the Channel2 answer is missing. The speed is 30 × 40 =
    // 1200, and entry 1 keeps the value cycle 1 left there.
    const auto sw = s.takeML41Value(qcode::Mem0042, mem1(40));
    QVERIFY(sw.has_value());
    QCOMPARE(sw->entries[0].value, 1200.0);
    QCOMPARE(sw->entries[1].value, 1.0);
    QCOMPARE(sw->entries[2].value, 2.0);
    QCOMPARE(sw->entries[2].text, QStringLiteral("2.00"));
    QCOMPARE(s.sampleIndex(), kFirstSampleIndex + 2);
}

void TestSelection::ml41LostLastAnswer()
{
    // The answer for the last parameter of cycle 2 is lost: cycle 2 still
    // gives one sweep, when cycle 3 begins, and nothing shifts.
    ParamSelection s;
    s.replace(params({0, 5, 10}));
    QVERIFY(!s.takeML41Value(qcode::Mem003A, mem1(20)));
    QVERIFY(!s.takeML41Value(qcode::Channel2, chan(214)));
    QVERIFY(s.takeML41Value(qcode::Mem0042, mem1(100)).has_value());
    QVERIFY(!s.takeML41Value(qcode::Mem003A, mem1(30)));
    QVERIFY(!s.takeML41Value(qcode::Channel2, chan(0)));
    // A repeated first query (Mem003A) shows that cycle 2 ended without its last answer. Cycle 2's
    // sweep is emitted now, and the new answer counts as the first of cycle 3.
    const auto wrapped = s.takeML41Value(qcode::Mem003A, mem1(40));   // cycle 3
    QVERIFY(wrapped.has_value());
    QCOMPARE(wrapped->sampleIndex, kFirstSampleIndex + 1);
    QCOMPARE(wrapped->entries[0].value, 1200.0);   // cycle 2's speed, not cycle 3's
    QCOMPARE(wrapped->entries[1].value, 197.0);
    // Cycle 2's Mem0042 answer was lost, so this is cycle 1's value for mem1(100).
    QCOMPARE(wrapped->entries[2].value, 5.0);      // last known torque
    QCOMPARE(s.valueIndex(), 1);
    QVERIFY(!s.takeML41Value(qcode::Channel2, chan(214)));
    // Cycle 3 closes normally under first + 2, with a speed of 40 × 40 = 1600.
    const auto third = s.takeML41Value(qcode::Mem0042, mem1(20));
    QVERIFY(third.has_value());
    QCOMPARE(third->sampleIndex, kFirstSampleIndex + 2);
    QCOMPARE(third->entries[0].value, 1600.0);
    QCOMPARE(s.sampleIndex(), kFirstSampleIndex + 3);
}

void TestSelection::ml41LastQueryMissing()
{
    // Live display stopped, additional-parameters dialog open: only
    // qMem0020 is polled while codes 9 and 10 are selected.  Every cycle
    // still gives one sweep.
    ParamSelection s;
    s.replace(params({9, 10}));
    // The first Mem0020 answer only fills a value. Each later one repeats the query and so closes
    // the previous cycle.
    QVERIFY(!s.takeML41Value(qcode::Mem0020, mem1(0)));
    for (int i = 0; i < 3; ++i) {
        const auto sw = s.takeML41Value(qcode::Mem0020, mem1(static_cast<std::uint8_t>(i % 3)));
        QVERIFY(sw.has_value());
        // Sweep i carries first + i, one per repeated Mem0020, although the selection never sees a
        // different query.
        QCOMPARE(sw->sampleIndex, kFirstSampleIndex + i);
        QCOMPARE(entryCodes(*sw), (QList<int>{9, 10}));
    }
}

void TestSelection::ml41RebuiltMeanwhile()
{
    ParamSelection s;
    s.replace(params({0, 1, 2, 3, 4, 5, 6}));
    // Five of the seven answers are taken, so the old list's cycle is left half done.
    for (std::uint8_t q : {qcode::Mem003A, qcode::Channel7, qcode::Mem0062, qcode::Channel0, qcode::Channel1})
        QVERIFY(!s.takeML41Value(q, mem1(1)));
    const quint64 before = s.generation();
    // The window rebuilds a shorter list while answers of the old one are
    // still arriving.
    s.replace(params({8}));
    QVERIFY(s.generation() != before);
    QCOMPARE(s.valueIndex(), 0);
    // Channel2 and Channel3 match no code in the new one-code list, so they are skipped and
    // valueIndex stays at 0.
    QVERIFY(!s.takeML41Value(qcode::Channel2, chan(1)));
    QVERIFY(!s.takeML41Value(qcode::Channel3, chan(1)));
    QCOMPARE(s.valueIndex(), 0);
    // The Channel5 answer fills code 8, the only entry, so it closes the cycle at once. The sweep
    // carries the current generation, so it can be told apart from sweeps built for the old list.
    const auto sw = s.takeML41Value(qcode::Channel5, chan(100));
    QVERIFY(sw.has_value());
    QCOMPARE(sw->generation, s.generation());
    QCOMPARE(entryIndexes(*sw), QList<int>{0});
    QCOMPARE(sw->entries[0].value, 487.0);
}

void TestSelection::ml41EmptySelection()
{
    ParamSelection s;
    // With nothing selected, answers are ignored and neither counter moves.
    QVERIFY(!s.takeML41Value(qcode::Mem003A, mem1(1)));
    QCOMPARE(s.valueIndex(), 0);
    QCOMPARE(s.sampleIndex(), kFirstSampleIndex);
    // Only M1.5 codes selected on an ML4.1: nothing to store.
    s.replace(params({11, 12}));
    QVERIFY(!s.takeML41Value(qcode::Mem0020, mem1(1)));
    QCOMPARE(s.sampleIndex(), kFirstSampleIndex);
}

void TestSelection::generationAndReset()
{
    ParamSelection s;
    s.replace(params({0}));
    // With a single code, each Mem003A answer both starts and ends a cycle, so each one yields a
    // sweep and advances the sample index.
    QVERIFY(s.takeML41Value(qcode::Mem003A, mem1(1)));
    QVERIFY(s.takeML41Value(qcode::Mem003A, mem1(1)));
    QCOMPARE(s.sampleIndex(), kFirstSampleIndex + 2);
    const quint64 g = s.generation();
    // Resetting the sample index also bumps the generation.
    s.resetSampleIndex();
    QCOMPARE(s.sampleIndex(), kFirstSampleIndex);
    QVERIFY(s.generation() > g);   // sweeps computed before are dropped
    const quint64 g2 = s.generation();
    // add bumps the generation too, just as replace does in ml41RebuiltMeanwhile.
    s.add(paramTable(Lang::English)[3]);
    QVERIFY(s.generation() > g2);
}

QTEST_GUILESS_MAIN(TestSelection)
#include "tst_selection.moc"
