// Identification blocks: reversal and grouping, the three assignments, the
// list files and the lookup order.
#include "InterpFixture.h"
#include "TestBlocks.h"

#include <IdentLists.h>
#include <TextFiles.h>

#include <QtTest>

using namespace kalverin;
using namespace kalverin::test;

static Block identBlock(const QByteArray &data)
{
    return makeBlock(title::Ident, std::vector<std::uint8_t>(data.begin(), data.end()));
}

static void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    QCOMPARE(f.write(bytes), bytes.size());
}

using Fields = QList<QPair<int, QString>>;
static Fields fieldsOf(const IdentUpdate &u)
{
    Fields out;
    for (const auto &[f, s] : u.fields)
        out.append({static_cast<int>(f), s});
    return out;
}
static int F(IdentField f) { return static_cast<int>(f); }

class TestIdent : public QObject {
    Q_OBJECT
private slots:
    void grouped_data();
    void grouped();
    void block3_data();
    void block3();
    void dataBytes();
    void listLine_data();
    void listLine();
    void listFileSkipsAndKeeps();
    void lookup_data();
    void lookup();
    void loadNeedsBoschList();
    void threeBlocks();
    void ninthByteGivesUnderscore();
    void fourthBlockChangesNothing();
};

void TestIdent::grouped_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QString>("text");
    QTest::newRow("seven") << QByteArray("gfedcba") << "a bcd efg";
    QTest::newRow("six: leading space") << QByteArray("fedcba") << " abc def";
    QTest::newRow("nine: leading space") << QByteArray("ihgfedcba") << " abc def ghi";
    QTest::newRow("ten digits") << QByteArray("3217532620") << "0 262 357 123";
    QTest::newRow("one") << QByteArray("a") << "a";
    QTest::newRow("three") << QByteArray("cba") << " abc";
    QTest::newRow("none") << QByteArray() << "";
}

void TestIdent::grouped()
{
    QFETCH(QByteArray, data);
    QFETCH(QString, text);
    QCOMPARE(identGrouped(data), text);
}

void TestIdent::block3_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QString>("alpha");
    QTest::addColumn<QString>("rest");
    QTest::newRow("XYabcdefg") << QByteArray("gfedcbaYX") << "XY" << "a bcd efg";
    QTest::newRow("rest of six") << QByteArray("fedcbaYX") << "XY" << " abc def";
    QTest::newRow("two only") << QByteArray("YX") << "XY" << "";
    QTest::newRow("one only") << QByteArray("X") << "X" << "";
    QTest::newRow("none") << QByteArray() << "" << "";
}

void TestIdent::block3()
{
    QFETCH(QByteArray, data);
    QFETCH(QString, alpha);
    QFETCH(QString, rest);
    QString a, r;
    identSplitBlock3(data, a, r);
    QCOMPARE(a, alpha);
    QCOMPARE(r, rest);
}

void TestIdent::dataBytes()
{
    QCOMPARE(identDataBytes(identBlock("abc")), QByteArray("abc"));
    Block b = makeBlock(title::Ident, {});
    QCOMPARE(identDataBytes(b), QByteArray());   // L = 3: no characters
    b[0] = 0xFF;                                  // an impossible length
    QCOMPARE(identDataBytes(b).size(), kMaxBlockLength - 3);
    // Windows-1251 byte to character.
    QCOMPARE(identBytesToText(QByteArray("\xC0", 1)), QString(QChar(0x0410)));
}

void TestIdent::listLine_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<bool>("record");
    QTest::addColumn<QStringList>("fields");
    QTest::newRow("plain") << "abcdefg,ECU X,Engine Y" << true << QStringList{"abcdefg", "ECU X", "Engine Y"};
    QTest::newRow("blanks kept") << "abcdefg, ECU X, Engine Y" << true
                                 << QStringList{"abcdefg", " ECU X", " Engine Y"};
    QTest::newRow("outer blanks trimmed") << " \t abc,d,e \r" << true << QStringList{"abc", "d", "e"};
    QTest::newRow("third keeps commas") << "a,b,c,d" << true << QStringList{"a", "b", "c,d"};
    QTest::newRow("one comma") << "A,B" << true << QStringList{"A", "", "B"};
    QTest::newRow("no comma") << "ABC" << true << QStringList{"", "", "ABC"};
    QTest::newRow("empty middle") << "a,,c" << true << QStringList{"a", "", "c"};
    QTest::newRow("commas only") << ",," << true << QStringList{"", "", ""};
    QTest::newRow("comment") << "* 0261200520,x,y" << false << QStringList{};
    QTest::newRow("indented comment") << "   *x" << false << QStringList{};
    QTest::newRow("blank") << " \t " << false << QStringList{};
    QTest::newRow("star later is data") << "a*,b,c" << true << QStringList{"a*", "b", "c"};
}

void TestIdent::listLine()
{
    QFETCH(QString, line);
    QFETCH(bool, record);
    QFETCH(QStringList, fields);
    IdentListRecord r;
    QCOMPARE(parseIdentListLine(line, r), record);
    if (record)
        QCOMPARE((QStringList{r.Ident, r.Ecu, r.Engine}), fields);
}

void TestIdent::listFileSkipsAndKeeps()
{
    const QString text = QStringLiteral("* Bosch numbers\r\n\r\n0261200520,ML4.1 A,2.0i\r\n"
                                        "  \r\n*0261200521,skipped,x\nno comma line\r0261200522, B , C ");
    const auto list = parseIdentList(text);
    QCOMPARE(list.size(), 3);
    QCOMPARE(list[0].Ident, QStringLiteral("0261200520"));
    QCOMPARE(list[1].Engine, QStringLiteral("no comma line"));
    QVERIFY(list[1].Ident.isEmpty());
    QCOMPARE(list[2].Ecu, QStringLiteral(" B "));
    QCOMPARE(list[2].Engine, QStringLiteral(" C"));
}

void TestIdent::lookup_data()
{
    QTest::addColumn<QString>("bosch");
    QTest::addColumn<QString>("alpha");
    QTest::addColumn<int>("ecuType");
    QTest::addColumn<QString>("ecu");
    QTest::addColumn<QString>("engine");
    QTest::newRow("bosch wins over alpha") << "0 261 200 520" << "AB" << int(EcuML41) << "BN ECU" << "BN engine";
    QTest::newRow("first bosch match") << "0261200521" << "" << int(EcuML41) << " first" << " 1";
    QTest::newRow("alpha code") << "9 999 999 999" << "AB" << int(EcuM15) << "AC ECU" << "AC engine";
    QTest::newRow("case-sensitive alpha") << "1" << "ab" << int(EcuM15) << "Motronic M1.5" << "";
    QTest::newRow("no match ML4.1") << "1" << "ZZ" << int(EcuML41) << "Motronic ML4.1" << "";
    QTest::newRow("no match none") << "1" << "ZZ" << int(EcuNone) << "" << "";
}

void TestIdent::lookup()
{
    QFETCH(QString, bosch);
    QFETCH(QString, alpha);
    QFETCH(int, ecuType);
    QFETCH(QString, ecu);
    QFETCH(QString, engine);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    writeFile(dir.filePath("BN.lst"), "* list\n0261200520,BN ECU,BN engine\n0261200521, first, 1\n"
                                      "0261200521,second,2\n");
    writeFile(dir.filePath("AC.lst"), "\n*AB,commented,x\nAB,AC ECU,AC engine\n");
    IdentLists lists;
    lists.loadFiles(dir.filePath("BN.lst"), dir.filePath("AC.lst"));
    QString e = "old", g = "old";
    lists.lookup(bosch, alpha, static_cast<EcuType>(ecuType), e, g);
    QCOMPARE(e, ecu);
    QCOMPARE(g, engine);
}

void TestIdent::loadNeedsBoschList()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString old = QDir::currentPath();
    QVERIFY(QDir::setCurrent(dir.path()));
    writeFile("AC.lst", "AB,x,y\n");
    IdentLists lists;
    lists.load();
    // Without "BN.lst" in the current folder a shipped one may still be
    // found further down the search path; only when none is found at all
    // is "AC.lst" left unread.
    if (findDataFile("BN.lst").isEmpty()) {
        QVERIFY(lists.boschList().isEmpty());
        QVERIFY(lists.aCodeList().isEmpty());
    }
    writeFile("BN.lst", "123,a,b\n");
    lists.load();
    QCOMPARE(lists.boschList().size(), 1);
    QCOMPARE(lists.aCodeList().size(), 1);
    QCOMPARE(lists.aCodeList()[0].Engine, QStringLiteral("y"));
    lists.loadFiles(QString(), dir.filePath("AC.lst"));
    QVERIFY(lists.aCodeList().isEmpty());
    QVERIFY(QDir::setCurrent(old));
}

void TestIdent::threeBlocks()
{
    InterpFixture fx;
    fx.flags.DetectedEcuType = EcuML41;
    fx.flags.TabChangeAllowed = false;
    fx.identLists.set({{"0261200520", "ML4.1 from list", "C20NE"}}, {});

    fx.feed(0, identBlock("0250021620"));          // shown '0 261 200 520'
    QCOMPARE(fx.flags.TabChangeAllowed.load(), false);
    fx.feed(0, identBlock("3217537621"));          // EPROM '1 267 357 123'
    QCOMPARE(fx.flags.TabChangeAllowed.load(), false);
    fx.feed(0, identBlock("4321098BA"));           // alpha 'AB', GM '8 901 234'
    QCOMPARE(fx.flags.TabChangeAllowed.load(), true);
    QCOMPARE(fx.flags.IdentBlockCount.load(), 3);
    QCOMPARE(fx.pulses.count(), 3);
    QCOMPARE(fx.idents.count(), 3);

    QCOMPARE(fieldsOf(fx.ident(0)), (Fields{{F(IdentField::BoschN), "0 261 200 520"}}));
    const IdentUpdate u2 = fx.ident(1);
    QCOMPARE(fieldsOf(u2), (Fields{{F(IdentField::Eprom), "1 267 357 123"}}));
    QVERIFY(u2.hasEpromFileBase);
    QCOMPARE(u2.epromFileBase, QStringLiteral("1_267_357_123"));
    QCOMPARE(fx.interp.epromFileBase(), QStringLiteral("1_267_357_123"));
    const IdentUpdate u3 = fx.ident(2);
    QCOMPARE(fieldsOf(u3), (Fields{{F(IdentField::ACode), "AB"}, {F(IdentField::GMN), "8 901 234"},
                                   {F(IdentField::Ecu), "ML4.1 from list"}, {F(IdentField::Engine), "C20NE"}}));
    QVERIFY(u3.tabChangeAllowed);
    QVERIFY(!fx.ident(0).tabChangeAllowed);
}

void TestIdent::ninthByteGivesUnderscore()
{
    InterpFixture fx;
    fx.feed(0, identBlock("1234567"));
    fx.feed(0, identBlock("987654321"));
    QCOMPARE(fieldsOf(fx.ident(1)), (Fields{{F(IdentField::Eprom), " 123 456 789"}}));
    QCOMPARE(fx.interp.epromFileBase(), QStringLiteral("_123_456_789"));
}

void TestIdent::fourthBlockChangesNothing()
{
    InterpFixture fx;
    fx.flags.DetectedEcuType = EcuM15;
    for (const char *d : {"111", "222", "333YX", "444"})
        fx.feed(0, identBlock(d));
    QCOMPARE(fx.idents.count(), 3);
    QCOMPARE(fx.flags.IdentBlockCount.load(), 4);
    QCOMPARE(fx.pulses.count(), 4);
    QCOMPARE(fx.interp.epromFileBase(), QStringLiteral("_222"));
    // Neither list matches: the type name and an empty engine.
    QCOMPARE(fieldsOf(fx.ident(2)).mid(2), (Fields{{F(IdentField::Ecu), "Motronic M1.5"}, {F(IdentField::Engine), ""}}));
    // A new connection (the dialogue worker resets the count) reads afresh.
    fx.flags.IdentBlockCount = 0;
    fx.feed(0, identBlock("555"));
    QCOMPARE(fx.idents.count(), 4);
    QCOMPARE(fieldsOf(fx.ident(3)), (Fields{{F(IdentField::BoschN), " 555"}}));
}

QTEST_GUILESS_MAIN(TestIdent)
#include "tst_ident.moc"
