// What to check per fault: the data file's entries, their confidence, the
// words the user reads, and a workshop's own entry taking over.
#include <FaultGuides.h>
#include <TextFiles.h>

#include <QtTest>

using namespace kalverin;

using Conf = FaultGuide::Confidence;
Q_DECLARE_METATYPE(FaultGuide::Confidence)

class TestGuides : public QObject {
    Q_OBJECT
private slots:
    void parse_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("code");
        QTest::addColumn<Conf>("confidence");
        QTest::addColumn<QString>("when");
        QTest::addColumn<QStringList>("checks");
        QTest::newRow("high, two checks")
            << "* comment\n[13] H\n  Stored while warm  \nPlug\n* inside\n\nLead\n" << 13 << Conf::High
            << "Stored while warm" << QStringList{"Plug", "Lead"};
        QTest::newRow("low in lower case") << "[25] l\nInjector circuit\nPlugs\n" << 25 << Conf::Low
                                           << "Injector circuit" << QStringList{"Plugs"};
        QTest::newRow("medium, CR LF") << "[49] M\r\nAbove 17 V\r\nRegulator\r\n" << 49 << Conf::Medium
                                       << "Above 17 V" << QStringList{"Regulator"};
        QTest::newRow("own entry, no letter") << "[05]\nMine\n" << 5 << Conf::Own << "Mine" << QStringList{};
        // "[5]" is no header: its lines are dropped until the next header.
        QTest::newRow("bad header skipped") << "[5] H\nLost\n[07] L\nKept\n" << 7 << Conf::Low << "Kept"
                                            << QStringList{};
    }
    void parse()
    {
        QFETCH(QString, text);
        QFETCH(int, code);
        QFETCH(Conf, confidence);
        QFETCH(QString, when);
        QFETCH(QStringList, checks);
        const QList<FaultGuide> list = parseFaultGuides(text);
        QCOMPARE(list.size(), 1);
        QCOMPARE(list[0].code, code);
        QCOMPARE(list[0].confidence, confidence);
        QCOMPARE(list[0].when, when);
        QCOMPARE(list[0].checks, checks);
    }

    // Weak facts are worded as such, in the language; the others are not.
    void cautiousWording_data()
    {
        QTest::addColumn<Conf>("confidence");
        QTest::addColumn<int>("lang");
        QTest::addColumn<QString>("caution");
        QTest::addColumn<bool>("shown");
        const QString en = QStringLiteral("check against the workshop manual for your car");
        const QString ru = QStringLiteral("сверьтесь с руководством по ремонту вашего автомобиля");
        QTest::newRow("low, English") << Conf::Low << int(Lang::English) << en << true;
        QTest::newRow("low, Russian") << Conf::Low << int(Lang::Russian) << ru << true;
        QTest::newRow("medium, English") << Conf::Medium << int(Lang::English) << en << false;
        QTest::newRow("high, Russian") << Conf::High << int(Lang::Russian) << ru << false;
        QTest::newRow("own, English") << Conf::Own << int(Lang::English) << en << false;
    }
    void cautiousWording()
    {
        QFETCH(Conf, confidence);
        QFETCH(int, lang);
        QFETCH(QString, caution);
        QFETCH(bool, shown);
        FaultGuide g{25, confidence, QStringLiteral("W"), {QStringLiteral("A"), QStringLiteral("B")}};
        const QStringList lines = faultGuideLines(g, Lang(lang));
        QVERIFY(lines.first().endsWith(QLatin1String(": W")));
        QVERIFY(lines.contains(QStringLiteral("1. A")));
        QVERIFY(lines.contains(QStringLiteral("2. B")));
        QCOMPARE(lines.join(QLatin1Char(' ')).contains(caution), shown);
    }

    // A workshop's entry appended to the file replaces the shipped one; the
    // file may come from Windows (Windows-1251) and is found in the
    // current folder first.
    void workshopEntry()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QFile f(dir.filePath(QStringLiteral("ChkR.lst")));
        QVERIFY(f.open(QIODevice::WriteOnly));
        QByteArray bytes = "[22] H\r\nShipped\r\nOld\r\n";
        // "Свой" and "Разъём" in Windows-1251.
        bytes += "[22]\r\n\xD1\xE2\xEE\xE9\r\n\xD0\xE0\xE7\xFA\xB8\xEC\r\n";
        QCOMPARE(f.write(bytes), bytes.size());
        f.close();
        const QString old = QDir::currentPath();
        QVERIFY(QDir::setCurrent(dir.path()));
        FaultGuides guides;
        const QStringList tooLarge = guides.load(Lang::Russian);
        QVERIFY(QDir::setCurrent(old));
        QVERIFY(tooLarge.isEmpty());
        QCOMPARE(guides.list().size(), 2);
        const auto g = guides.find(22);
        QVERIFY(g);
        QCOMPARE(g->confidence, Conf::Own);
        QCOMPARE(g->when, QStringLiteral("Свой"));
        QCOMPARE(g->checks, QStringList{QStringLiteral("Разъём")});
        QVERIFY(!guides.find(13));
    }

    // The shipped files: every code they describe has a confidence, and
    // every language describes the same codes with as many checks.
    void shippedFilesAgree()
    {
        QString en;
        QCOMPARE(readListFile(QStringLiteral(SOURCE_DATA_DIR "/ChkE.lst"), en), ReadStatus::Ok);
        const QList<FaultGuide> a = parseFaultGuides(en);
        QVERIFY(a.size() >= 25);
        for (const char *file : {"/ChkR.lst", "/ChkD.lst"}) {
            QString text;
            QCOMPARE(readListFile(QStringLiteral(SOURCE_DATA_DIR) + QLatin1String(file), text), ReadStatus::Ok);
            QVERIFY2(text != en, file);
            const QList<FaultGuide> b = parseFaultGuides(text);
            QCOMPARE(a.size(), b.size());
            for (int i = 0; i < a.size(); ++i) {
                QCOMPARE(a[i].code, b[i].code);
                QCOMPARE(a[i].confidence, b[i].confidence);
                QVERIFY2(a[i].confidence != Conf::Own, qPrintable(QString::number(a[i].code)));
                QCOMPARE(a[i].checks.size(), b[i].checks.size());
                QVERIFY(!a[i].checks.isEmpty());
            }
        }
    }
};

QTEST_GUILESS_MAIN(TestGuides)
#include "tst_guides.moc"
