// Text files: UTF-8 or Windows-1251, line splitting, trimming, and where a
// data file given by bare name is found.
#include <FaultMemory.h>
#include <IdentLists.h>
#include <TextFiles.h>

#include <QtTest>

using namespace kalverin;

static void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    QCOMPARE(f.write(bytes), bytes.size());
}

class TestTextFiles : public QObject {
    Q_OBJECT
private slots:
    void decode_data();
    void decode();
    void lines_data();
    void lines();
    void trim();
    void cp1251ListFiles();
    void lookupOrder();
};

void TestTextFiles::decode_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    QTest::newRow("ascii") << QByteArray("[12]\r\nTitle") << "[12]\r\nTitle";
    QTest::newRow("utf-8") << QByteArray("\xD0\x94\xD0\xB0\xD1\x82\xD1\x87\xD0\xB8\xD0\xBA") << "Датчик";
    QTest::newRow("utf-8 with BOM") << QByteArray("\xEF\xBB\xBFOK") << "OK";
    QTest::newRow("windows-1251") << QByteArray("\xC4\xE0\xF2\xF7\xE8\xEA") << "Датчик";
    // One invalid sequence makes the whole file Windows-1251.
    QTest::newRow("mostly utf-8 but one cp1251 byte")
        << QByteArray("\xD0\x94 \xC4") << QString::fromUtf8("Р” Д");
    QTest::newRow("empty") << QByteArray() << "";
}

void TestTextFiles::decode()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QCOMPARE(decodeText(bytes), text);
}

void TestTextFiles::lines_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("mixed ends") << "a\r\nb\rc\nd" << QStringList{"a", "b", "c", "d"};
    QTest::newRow("trailing end") << "a\r\n" << QStringList{"a"};
    QTest::newRow("empty line kept") << "a\n\nb" << QStringList{"a", "", "b"};
    QTest::newRow("LF CR is two ends") << "a\n\rb" << QStringList{"a", "", "b"};
    QTest::newRow("none") << "" << QStringList{};
}

void TestTextFiles::lines()
{
    QFETCH(QString, text);
    QFETCH(QStringList, lines);
    QCOMPARE(splitLines(text), lines);
}

void TestTextFiles::trim()
{
    QCOMPARE(trimControl(QString::fromLatin1("\x01 \t a b \x1f\x20")), QStringLiteral("a b"));
    QCOMPARE(trimControl(QStringLiteral("\u00A0x\u00A0")), QStringLiteral("\u00A0x\u00A0"));
    QCOMPARE(trimControl(QStringLiteral("  ")), QString());
}

void TestTextFiles::cp1251ListFiles()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    writeFile(dir.filePath("BN.lst"), "0261200520,\xCC\xEE\xF2\xF0\xEE\xED\xE8\xEA,\xC4\xE2\xE8\xE3\xE0\xF2\xE5\xEB\xFC\r\n");
    writeFile(dir.filePath("ErrR.lst"), "[12]\r\n\xC4\xE0\xF2\xF7\xE8\xEA\r\n\xD1\xF2\xF0\xEE\xEA\xE0\r\n");
    IdentLists lists;
    lists.loadFiles(dir.filePath("BN.lst"), {});
    QCOMPARE(lists.boschList().size(), 1);
    QCOMPARE(lists.boschList()[0].Ecu, QStringLiteral("Мотроник"));
    QCOMPARE(lists.boschList()[0].Engine, QStringLiteral("Двигатель"));
    FaultDescriptions d;
    d.loadFile(dir.filePath("ErrR.lst"));
    QCOMPARE(d.find(12)->ShortText, QStringLiteral("Датчик"));
    QCOMPARE(d.find(12)->LongText, QStringLiteral("Строка"));
}

void TestTextFiles::lookupOrder()
{
    const QString probe = QStringLiteral("kalverin-probe-%1.lst").arg(QCoreApplication::applicationPid());
    QVERIFY(findDataFile(probe).isEmpty());
    QVERIFY(findDataFile(QString()).isEmpty());

    // Beside the program: <bin>/../share/kalverin.
    const QString share = QCoreApplication::applicationDirPath() + "/../share/kalverin";
    QVERIFY(QDir().mkpath(share));
    const QString shared = QDir::cleanPath(share + "/" + probe);
    writeFile(shared, "shared");
    QCOMPARE(findDataFile(probe), shared);

    // The current folder comes first.
    QTemporaryDir cwd;
    QVERIFY(cwd.isValid());
    const QString old = QDir::currentPath();
    QVERIFY(QDir::setCurrent(cwd.path()));
    writeFile(probe, "local");
    QCOMPARE(QFileInfo(findDataFile(probe)).canonicalFilePath(),
             QFileInfo(cwd.filePath(probe)).canonicalFilePath());
    QVERIFY(QFile::remove(probe));
    QCOMPARE(findDataFile(probe), shared);
    // A folder of that name is no data file.
    QVERIFY(QDir().mkdir(probe));
    QCOMPARE(findDataFile(probe), shared);
    QVERIFY(QDir().rmdir(probe));
    QVERIFY(QDir::setCurrent(old));
    QVERIFY(QFile::remove(shared));
    QVERIFY(findDataFile(probe).isEmpty());

    // The shipped lists are found from anywhere (installed or source tree).
    QVERIFY(!findDataFile(QStringLiteral("ErrE.lst")).isEmpty());
}

QTEST_GUILESS_MAIN(TestTextFiles)
#include "tst_textfiles.moc"
