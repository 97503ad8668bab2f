// Fault memory: the description file format, assembly of the 25 fault
// bytes from one or two blocks, the rows and their pictures, the info tip.
#include "InterpFixture.h"
#include "TestBlocks.h"

#include <FaultMemory.h>

#include <QtTest>

using namespace kalverin;
using namespace kalverin::test;

// 0xFC block from fault bytes (L = 3 + bytes).
static Block faultBlock(const std::vector<std::uint8_t> &bytes)
{
    return makeBlock(title::FaultAnswer, bytes);
}

static std::vector<std::uint8_t> entries(std::initializer_list<std::array<std::uint8_t, 5>> es)
{
    std::vector<std::uint8_t> out;
    for (const auto &e : es)
        out.insert(out.end(), e.begin(), e.end());
    out.resize(25, 0);
    return out;
}

using Errs = QList<QStringList>;   // code, short, long
Q_DECLARE_METATYPE(Errs)

class TestFaults : public QObject {
    Q_OBJECT
private slots:
    void parse_data();
    void parse();
    void status_data();
    void status();
    void singleBlock();
    void sameBlockTwice();
    void twoBlocks();
    void noFaultBetweenHalves();
    void noFaultEmptiesOnce();
    void erasedViewShowsSurvivingFaults();
    void erasedFaultsStayGone();
    void connectionResetRebuilds();
    void missingDescriptionFile();
    void infoTip();
    void languageReloadKeepsOneCopy();
};

void TestFaults::parse_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<Errs>("expected");
    QTest::newRow("entry with long lines")
        << QByteArray("[12]\r\nTitle\r\nLine A\r\nLine B\r\n")
        << Errs{{"12", "Title", "Line A\n\rLine B"}};
    QTest::newRow("[5] is no header, [05] is")
        << QByteArray("[5]\nlost\nlost too\n[05]\nFive\n")
        << Errs{{"5", "Five", ""}};
    QTest::newRow("comments and blanks inside an entry")
        << QByteArray("* head\n[07]\n\n  Short  \n* note\nLong 1\n   \nLong 2\n*\n")
        << Errs{{"7", "Short", "Long 1\n\rLong 2"}};
    QTest::newRow("text after the code ignored")
        << QByteArray("[21] engine speed sensor\nRPM\n") << Errs{{"21", "RPM", ""}};
    QTest::newRow("bad header ends the entry before once")
        << QByteArray("[01]\nOne\nmore\n[x1]\nignored\n[02]\nTwo\n")
        << Errs{{"1", "One", "more"}, {"2", "Two", ""}};
    QTest::newRow("text before any header ignored")
        << QByteArray("stray\n[33]\nS\n") << Errs{{"33", "S", ""}};
    QTest::newRow("header only") << QByteArray("[44]") << Errs{{"44", "", ""}};
    QTest::newRow("three digits read two") << QByteArray("[123]\nX\n") << Errs{{"12", "X", ""}};
    QTest::newRow("lone CR line ends") << QByteArray("[03]\rA\rB\rC") << Errs{{"3", "A", "B\n\rC"}};
    QTest::newRow("duplicates kept in order")
        << QByteArray("[09]\nfirst\n[09]\nsecond\n") << Errs{{"9", "first", ""}, {"9", "second", ""}};
    QTest::newRow("empty file") << QByteArray() << Errs{};
}

void TestFaults::parse()
{
    QFETCH(QByteArray, file);
    QFETCH(Errs, expected);
    Errs got;
    for (const TError &e : parseErrList(QString::fromUtf8(file)))
        got.append({QString::number(e.Code), e.ShortText, e.LongText});
    QCOMPARE(got, expected);
}

void TestFaults::status_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("picture");
    QTest::addColumn<int>("imageIndex");
    QTest::addColumn<bool>("blinks");
    QTest::newRow("0x40") << 0x40 << 4 << 4 << false;
    QTest::newRow("0x60") << 0x60 << 1 << 1 << true;
    QTest::newRow("0xA0") << 0xA0 << 2 << 2 << false;
    QTest::newRow("0xE0") << 0xE0 << 0 << 0 << true;
    QTest::newRow("other") << 0x20 << -1 << 0 << true;
}

void TestFaults::status()
{
    QFETCH(int, status);
    QFETCH(int, picture);
    QFETCH(int, imageIndex);
    QFETCH(bool, blinks);
    FaultDescriptions d;
    const auto row = makeFaultRow(99, static_cast<std::uint8_t>(status), 250, d, Lang::English);
    QVERIFY(row.has_value());
    QCOMPARE(row->picture, picture);
    QCOMPARE(row->imageIndex, imageIndex);
    QCOMPARE(row->blinks, blinks);
    QCOMPARE(row->caption, QStringLiteral("99"));
    QCOMPARE(row->counter, QStringLiteral("250"));
    QVERIFY(!makeFaultRow(0, 0xE0, 1, d, Lang::English));
}

void TestFaults::singleBlock()
{
    InterpFixture fx;
    fx.faults.set({{12, "Coolant sensor", "long"}});
    fx.feed(qcode::FaultRead, faultBlock(entries({{12, 0xE0, 0, 0, 3}})));
    QCOMPARE(fx.faultRows.count(), 1);
    const auto rows = fx.rows(0);
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows[0].caption, QStringLiteral("12"));
    QCOMPARE(rows[0].description, QStringLiteral("Coolant sensor"));
    QCOMPARE(rows[0].picture, 0);
    QVERIFY(rows[0].blinks);
    QCOMPARE(rows[0].counter, QStringLiteral("3"));
    QCOMPARE(fx.interp.faults().errBlockCount(), 0);
}

void TestFaults::sameBlockTwice()
{
    InterpFixture fx;
    const Block b = faultBlock(entries({{12, 0xE0, 0, 0, 3}, {7, 0x40, 1, 1, 1}}));
    fx.feed(qcode::FaultRead, b);
    fx.feed(qcode::FaultRead, b);
    QCOMPARE(fx.faultRows.count(), 1);
    QCOMPARE(fx.rows(0).size(), 2);
    // A change of one byte rebuilds.
    fx.feed(qcode::FaultRead, faultBlock(entries({{12, 0xE0, 0, 0, 4}, {7, 0x40, 1, 1, 1}})));
    QCOMPARE(fx.faultRows.count(), 2);
    QCOMPARE(fx.rows(1)[0].counter, QStringLiteral("4"));
}

void TestFaults::twoBlocks()
{
    InterpFixture fx;
    const auto all = entries({{1, 0x40, 0, 0, 1}, {2, 0x60, 0, 0, 2}, {3, 0xA0, 0, 0, 3},
                              {4, 0xE0, 0, 0, 4}, {5, 0x11, 0, 0, 5}});
    std::vector<std::uint8_t> first(all.begin(), all.begin() + 13);
    std::vector<std::uint8_t> second(all.begin() + 13, all.end());
    fx.feed(qcode::FaultRead, faultBlock(first));    // L = 16
    QCOMPARE(fx.faultRows.count(), 0);
    QCOMPARE(fx.interp.faults().errBlockCount(), 1);
    fx.feed(qcode::FaultRead, faultBlock(second));   // L = 15
    QCOMPARE(fx.faultRows.count(), 1);
    const auto bytes = fx.interp.faults().errBytesShown();
    QVERIFY(std::equal(bytes.begin(), bytes.end(), all.begin()));
    const auto rows = fx.rows(0);
    QCOMPARE(rows.size(), 5);
    QStringList captions, counters;
    for (const auto &r : rows) {
        captions << r.caption;
        counters << r.counter;
        QCOMPARE(r.description, QStringLiteral("No description"));
    }
    QCOMPARE(captions, (QStringList{"1", "2", "3", "4", "5"}));
    QCOMPARE(counters, (QStringList{"1", "2", "3", "4", "5"}));
}

void TestFaults::noFaultBetweenHalves()
{
    InterpFixture fx;
    auto all = entries({{1, 0x40, 0, 0, 1}, {0, 0, 0, 0, 0}, {3, 0xA0, 0, 0, 3}});
    fx.feed(qcode::FaultRead, faultBlock(std::vector<std::uint8_t>(all.begin(), all.begin() + 13)));
    fx.feed(qcode::FaultRead, faultBlock({0x00}));   // no faults: count stays 1
    QCOMPARE(fx.interp.faults().errBlockCount(), 1);
    fx.feed(qcode::FaultRead, faultBlock(std::vector<std::uint8_t>(all.begin() + 13, all.end())));
    QCOMPARE(fx.interp.faults().errBlockCount(), 0);
    QCOMPARE(fx.faultRows.count(), 1);
    const auto rows = fx.rows(0);
    QCOMPARE(rows.size(), 2);
    QCOMPARE(rows[1].caption, QStringLiteral("3"));
}

void TestFaults::noFaultEmptiesOnce()
{
    InterpFixture fx;
    const Block faults = faultBlock(entries({{12, 0xE0, 0, 0, 3}}));
    fx.feed(qcode::FaultRead, faults);
    fx.feed(qcode::FaultRead, faultBlock({0x00}));
    QCOMPARE(fx.faultRows.count(), 2);
    QVERIFY(fx.rows(1).isEmpty());
    fx.feed(qcode::FaultRead, faultBlock({0x00}));
    QCOMPARE(fx.faultRows.count(), 2);
    // The view is empty now, so the same faults coming back are listed.
    fx.feed(qcode::FaultRead, faults);
    QCOMPARE(fx.faultRows.count(), 3);
    QCOMPARE(fx.rows(2).size(), 1);
    QCOMPARE(fx.rows(2)[0].caption, QStringLiteral("12"));
}

void TestFaults::erasedViewShowsSurvivingFaults()
{
    // The erase button empties the view; the read sent before the erase is
    // still answered with the old faults, which must not come back.  Faults
    // still stored after the erase's answer come back with the same bytes;
    // the emptied view must then list them again, once.
    InterpFixture fx;
    const Block faults = faultBlock(entries({{12, 0xE0, 0, 0, 3}, {44, 0xA0, 0, 0, 7}}));
    fx.feed(qcode::FaultRead, faults);
    QCOMPARE(fx.faultRows.count(), 1);
    fx.control.requestFaultViewCleared();
    fx.feed(qcode::FaultRead, faults);
    QCOMPARE(fx.faultRows.count(), 1);
    fx.feed(qcode::FaultErase, makeBlock(title::Ack, {}));
    fx.feed(qcode::FaultRead, faults);
    QCOMPARE(fx.faultRows.count(), 2);
    QCOMPARE(fx.rows(1).size(), 2);
    fx.feed(qcode::FaultRead, faults);
    QCOMPARE(fx.faultRows.count(), 2);
}

void TestFaults::erasedFaultsStayGone()
{
    // The erase worked: whatever answers arrive around it, the old rows
    // never return.
    InterpFixture fx;
    const Block faults = faultBlock(entries({{12, 0xE0, 0, 0, 3}}));
    const Block none = faultBlock(entries({}));
    fx.feed(qcode::FaultRead, faults);
    QCOMPARE(fx.faultRows.count(), 1);
    fx.control.requestFaultViewCleared();
    fx.feed(qcode::FaultRead, faults);
    fx.feed(qcode::FaultRead, faults);
    fx.feed(qcode::FaultErase, makeBlock(title::Ack, {}));
    fx.feed(qcode::FaultRead, none);
    fx.feed(qcode::FaultRead, none);
    for (int i = 1; i < fx.faultRows.count(); ++i)
        QVERIFY(fx.rows(i).isEmpty());
}

void TestFaults::connectionResetRebuilds()
{
    InterpFixture fx;
    const Block faults = faultBlock(entries({{12, 0xE0, 0, 0, 3}}));
    fx.feed(qcode::FaultRead, faults);
    fx.feed(qcode::FaultRead, faults);
    QCOMPARE(fx.faultRows.count(), 1);
    fx.control.requestConnectionReset();
    fx.feed(qcode::FaultRead, faults);
    QCOMPARE(fx.faultRows.count(), 2);
    QCOMPARE(fx.rows(1).size(), 1);
}

void TestFaults::missingDescriptionFile()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    {
        QFile f(dir.filePath("ErrR.lst"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("[12]\nДатчик\n");
    }
    FaultDescriptions d;
    d.loadFile(dir.filePath("ErrR.lst"));
    QCOMPARE(d.find(12)->ShortText, QStringLiteral("Датчик"));
    // English chosen, "ErrE.lst" missing: empty list even though the
    // Russian file is there.
    d.loadFile(dir.filePath("ErrE.lst"));
    QVERIFY(d.list().isEmpty());
    QCOMPARE(makeFaultRow(12, 0x40, 0, d, Lang::English)->description, QStringLiteral("No description"));
    QCOMPARE(makeFaultRow(12, 0x40, 0, d, Lang::Russian)->description, QStringLiteral("Нет описания"));
    QCOMPARE(faultFileName(Lang::Russian), QStringLiteral("ErrR.lst"));
    QCOMPARE(faultFileName(Lang::English), QStringLiteral("ErrE.lst"));
}

void TestFaults::infoTip()
{
    FaultDescriptions d;
    d.set({{12, "S", "A\n\rB"}, {12, "S2", "other"}});
    QCOMPARE(d.infoTip("12"), std::optional<QString>(QStringLiteral("A\n\rB")));
    QVERIFY(!d.infoTip("13"));
    QVERIFY(!d.infoTip("x"));
}

void TestFaults::languageReloadKeepsOneCopy()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    {
        QFile f(dir.filePath("ErrE.lst"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("[01]\nOne\n[02]\nTwo\n");
    }
    FaultDescriptions d;
    d.loadFile(dir.filePath("ErrE.lst"));
    d.loadFile(dir.filePath("ErrE.lst"));
    QCOMPARE(d.list().size(), 2);
}

QTEST_GUILESS_MAIN(TestFaults)
#include "tst_faults.moc"
