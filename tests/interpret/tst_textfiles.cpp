// Text files: UTF-8 or Windows-1251, line splitting, trimming, and where a
// data file given by bare name is found.
#include <FaultMemory.h>
#include <IdentLists.h>
#include <TextFiles.h>

#include <QStringDecoder>
#include <QtTest>

using namespace kalverin;

// Writes the bytes exactly as given, with no text conversion. The current test fails if the file
// cannot be opened or is not written in full.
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
    void cp1251Table_data();
    void cp1251Table();
    void cp1251AgreesWithCodec();
    void lookupOrder();
    void installedCopySkipsSourceTree();
    void oversizeListFiles_data();
    void oversizeListFiles();
};

void TestTextFiles::decode_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    // The CR LF pair must come through decodeText unchanged; line splitting is a separate step.
    QTest::newRow("ascii") << QByteArray("[12]\r\nTitle") << "[12]\r\nTitle";
    QTest::newRow("utf-8") << QByteArray("\xD0\x94\xD0\xB0\xD1\x82\xD1\x87\xD0\xB8\xD0\xBA") << "Датчик";
    QTest::newRow("utf-8 with BOM") << QByteArray("\xEF\xBB\xBFOK") << "OK";
    // This row expects the same text as the UTF-8 row, so decodeText must pick the encoding from
    // the bytes alone.
    QTest::newRow("windows-1251") << QByteArray("\xC4\xE0\xF2\xF7\xE8\xEA") << "Датчик";
    // One invalid sequence makes the whole file Windows-1251.
    QTest::newRow("mostly utf-8 but one cp1251 byte")
        << QByteArray("\xD0\x94 \xC4") << QString::fromUtf8("Р” Д");
    // Empty input gives an empty string, with no encoding to detect.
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
    // CR LF, a lone CR and a lone LF each end a line. The last line needs no ending.
    QTest::newRow("mixed ends") << "a\r\nb\rc\nd" << QStringList{"a", "b", "c", "d"};
    // A final line ending adds no empty line after it.
    QTest::newRow("trailing end") << "a\r\n" << QStringList{"a"};
    QTest::newRow("empty line kept") << "a\n\nb" << QStringList{"a", "", "b"};
    // LF followed by CR counts as two endings, so an empty line comes between a and b.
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
    // trimControl strips control characters and spaces from both ends and keeps the inner spaces.
    // The non-breaking space lies above that range and stays, and an all-space string becomes a
    // null QString.
    QCOMPARE(trimControl(QString::fromLatin1("\x01 \t a b \x1f\x20")), QStringLiteral("a b"));
    QCOMPARE(trimControl(QStringLiteral("\u00A0x\u00A0")), QStringLiteral("\u00A0x\u00A0"));
    QCOMPARE(trimControl(QStringLiteral("  ")), QString());
}

void TestTextFiles::cp1251ListFiles()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // Both list files are raw Windows-1251 bytes with CR LF endings, so decoding is tested through
    // the real loaders and not only through decodeText.
    writeFile(dir.filePath("BN.lst"), "0261200520,\xCC\xEE\xF2\xF0\xEE\xED\xE8\xEA,\xC4\xE2\xE8\xE3\xE0\xF2\xE5\xEB\xFC\r\n");
    writeFile(dir.filePath("ErrR.lst"), "[12]\r\n\xC4\xE0\xF2\xF7\xE8\xEA\r\n\xD1\xF2\xF0\xEE\xEA\xE0\r\n");
    IdentLists lists;
    // Only the BN list is given; an empty second path loads no second list.
    lists.loadFiles(dir.filePath("BN.lst"), {});
    QCOMPARE(lists.boschList().size(), 1);
    QCOMPARE(lists.boschList()[0].Ecu, QStringLiteral("Мотроник"));
    QCOMPARE(lists.boschList()[0].Engine, QStringLiteral("Двигатель"));
    FaultDescriptions d;
    d.loadFile(dir.filePath("ErrR.lst"));
    // Under the [12] header, the first line becomes the short text and the second the long text.
    QCOMPARE(d.find(12)->ShortText, QStringLiteral("Датчик"));
    QCOMPARE(d.find(12)->LongText, QStringLiteral("Строка"));
}

void TestTextFiles::cp1251Table_data()
{
    QTest::addColumn<int>("byte");
    QTest::addColumn<int>("unicode");
    QTest::newRow("A") << 0x41 << 0x41;
    QTest::newRow("Cyrillic A") << 0xC0 << 0x0410;
    QTest::newRow("Cyrillic ya") << 0xFF << 0x044F;
    QTest::newRow("Io") << 0xA8 << 0x0401;
    QTest::newRow("io") << 0xB8 << 0x0451;
    QTest::newRow("numero") << 0xB9 << 0x2116;
    QTest::newRow("euro") << 0x88 << 0x20AC;
    QTest::newRow("em dash") << 0x97 << 0x2014;
    QTest::newRow("degree") << 0xB0 << 0x00B0;
    // A byte with no character in the code page decodes to the replacement character U+FFFD, so it
    // still gives one character.
    QTest::newRow("unused") << 0x98 << 0xFFFD;
}

void TestTextFiles::cp1251Table()
{
    QFETCH(int, byte);
    QFETCH(int, unicode);
    const QString s = decodeWindows1251(QByteArray(1, char(byte)));
    // Each byte, including the unused one, must decode to exactly one UTF-16 unit.
    QCOMPARE(s.size(), 1);
    QCOMPARE(int(s.at(0).unicode()), unicode);
}

void TestTextFiles::cp1251AgreesWithCodec()
{
    // Where the system's codec library knows the code page, every byte but
    // the unused one decodes alike.
    QStringDecoder codec("windows-1251");
    // Qt builds without the codec skip this test instead of failing it.
    if (!codec.isValid())
        QSKIP("no windows-1251 codec in this Qt");
    QByteArray all;
    // Every byte except 0x98 goes in, in order, so one comparison covers 255 bytes at once.
    for (int b = 0; b < 256; ++b)
        if (b != 0x98)
            all.append(char(b));
    QCOMPARE(decodeWindows1251(all), codec.decode(all));
}

void TestTextFiles::lookupOrder()
{
    // The process id makes the name unique to this run, so no earlier file can be found. An empty
    // name must also find nothing.
    const QString probe = QStringLiteral("kalverin-probe-%1.lst").arg(QCoreApplication::applicationPid());
    QVERIFY(findDataFile(probe).isEmpty());
    QVERIFY(findDataFile(QString()).isEmpty());

    // Beside the program: <bin>/../share/kalverin.
    const QString share = QCoreApplication::applicationDirPath() + "/../share/kalverin";
    QVERIFY(QDir().mkpath(share));
    // cleanPath removes the "..", so the expected string has the same form as findDataFile's
    // result.
    const QString shared = QDir::cleanPath(share + "/" + probe);
    writeFile(shared, "shared");
    QCOMPARE(findDataFile(probe), shared);

    // The current folder comes first.
    QTemporaryDir cwd;
    QVERIFY(cwd.isValid());
    const QString old = QDir::currentPath();
    QVERIFY(QDir::setCurrent(cwd.path()));
    writeFile(probe, "local");
    // The temporary folder may be reached through a symbolic link, so canonical paths are
    // compared.
    QCOMPARE(QFileInfo(findDataFile(probe)).canonicalFilePath(),
             QFileInfo(cwd.filePath(probe)).canonicalFilePath());
    // Once the local copy is gone, the lookup falls back to the shared folder.
    QVERIFY(QFile::remove(probe));
    QCOMPARE(findDataFile(probe), shared);
    // A folder of that name is no data file.
    QVERIFY(QDir().mkdir(probe));
    QCOMPARE(findDataFile(probe), shared);
    QVERIFY(QDir().rmdir(probe));
    // Restores the working folder and removes the shared probe, so later tests and runs start
    // without it.
    QVERIFY(QDir::setCurrent(old));
    QVERIFY(QFile::remove(shared));
    QVERIFY(findDataFile(probe).isEmpty());

    // The shipped lists are found from anywhere (installed or source tree).
    QVERIFY(!findDataFile(QStringLiteral("ErrE.lst")).isEmpty());
}

// Where a copy of a small program finds a shipped data file: run from the
// build tree it may use the source tree; copied elsewhere (as installed) it
// must not.
static QString findFrom(const QString &program, const QString &cwd, const QString &name)
{
    // Runs the helper with the name as its only argument in the given working folder and returns
    // its trimmed output. A timeout or a non-zero exit gives "<helper failed>", which no real path
    // equals.
    QProcess p;
    p.setWorkingDirectory(cwd);
    p.start(program, {name});
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return QStringLiteral("<helper failed>");
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

void TestTextFiles::installedCopySkipsSourceTree()
{
    // The source data folder must exist, or the prefix check further down would prove nothing.
    const QString sourceData = QFileInfo(QStringLiteral(SOURCE_DATA_DIR)).canonicalFilePath();
    QVERIFY(!sourceData.isEmpty());
    // An empty working folder keeps the current-folder lookup from finding anything.
    QTemporaryDir empty;
    QVERIFY(empty.isValid());

    // In the build tree the shipped list is found (the build tree's copy
    // or the source tree's).
    const QString inBuild = findFrom(QStringLiteral(FIND_HELPER), empty.path(), QStringLiteral("ErrE.lst"));
    QVERIFY2(QFileInfo(inBuild).isFile(), qPrintable(inBuild));

    // The same program elsewhere: never the source tree (an installed
    // data folder, if this machine has one, is fine).
    QTemporaryDir installed;
    QVERIFY(installed.isValid());
    // The copy sits in <tmp>/bin, so its <bin>/../share/kalverin folder lies inside the temporary
    // folder.
    const QString copy = installed.filePath(QStringLiteral("bin/kalverin-find"));
    QVERIFY(QDir().mkpath(installed.filePath(QStringLiteral("bin"))));
    QVERIFY(QFile::copy(QStringLiteral(FIND_HELPER), copy));
    const QString found = findFrom(copy, empty.path(), QStringLiteral("ErrE.lst"));
    QVERIFY2(found != QStringLiteral("<helper failed>"), "the copied helper did not run");
    // Either nothing is found or the file found lies outside the source data folder.
    QVERIFY2(found.isEmpty() || !QFileInfo(found).canonicalPath().startsWith(sourceData), qPrintable(found));

    // Data beside the installed program is still found.
    QVERIFY(QDir().mkpath(installed.filePath(QStringLiteral("share/kalverin"))));
    // Once the file exists beside the copied program, that exact file must be the one found.
    writeFile(installed.filePath(QStringLiteral("share/kalverin/ErrE.lst")), "[12]\nX\n");
    QCOMPARE(QFileInfo(findFrom(copy, empty.path(), QStringLiteral("ErrE.lst"))).canonicalFilePath(),
             QFileInfo(installed.filePath(QStringLiteral("share/kalverin/ErrE.lst"))).canonicalFilePath());
}

// A list file past the size limit is not read at all and is named back;
// one at the limit is read.
void TestTextFiles::oversizeListFiles_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<qint64>("size");
    QTest::addColumn<bool>("read");
    for (const char *f : {"BN.lst", "AC.lst", "ErrR.lst", "ErrE.lst"}) {
        // Each list file is tried one byte over kMaxListFileBytes and again at exactly that size.
        QTest::addRow("%s over the limit", f) << QString::fromLatin1(f) << kMaxListFileBytes + 1 << false;
        QTest::addRow("%s at the limit", f) << QString::fromLatin1(f) << kMaxListFileBytes << true;
    }
}

void TestTextFiles::oversizeListFiles()
{
    QFETCH(QString, file);
    QFETCH(qint64, size);
    QFETCH(bool, read);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const bool errFile = file.startsWith(QLatin1String("Err"));
    // One good record first, then comment lines up to the size.
    QByteArray bytes = errFile ? QByteArray("[12]\r\nTitle\r\n") : QByteArray("0261200520,ECU,Engine\r\n");
    const QByteArray filler("* padding padding padding padding padding padding padding padding\r\n");
    // Whole filler lines are added while they fit, then '*' bytes fill the rest. Without that last
    // step the file would fall short by up to one filler line.
    while (bytes.size() + filler.size() <= size)
        bytes += filler;
    bytes += QByteArray(size - bytes.size(), '*');
    QCOMPARE(qint64(bytes.size()), size);
    const QString path = dir.filePath(file);
    writeFile(path, bytes);
    const QByteArray good("0261200520,ECU,Engine\r\n");

    QStringList unread;
    int loaded = 0;
    // Fault files go through FaultDescriptions, and BN.lst is loaded as the first list file.
    if (errFile) {
        FaultDescriptions d;
        unread = d.loadFile(path);
        loaded = int(d.list().size());
    } else if (file == QLatin1String("BN.lst")) {
        IdentLists lists;
        unread = lists.loadFiles(path, {});
        loaded = int(lists.boschList().size());
    } else {
        // AC.lst is loaded as the second list with a valid BN.lst beside it, so refusing one file
        // must still leave the other read.
        writeFile(dir.filePath("BN.lst"), good);
        IdentLists lists;
        unread = lists.loadFiles(dir.filePath("BN.lst"), path);
        loaded = int(lists.aCodeList().size());
        QCOMPARE(lists.boschList().size(), 1);   // the good file stays read
    }
    QCOMPARE(loaded, read ? 1 : 0);
    // The loaders return the paths they refused: nothing at the limit, and just this path above
    // it.
    QCOMPARE(unread, read ? QStringList{} : QStringList{path});
    if (!read) {
        // The message names the path in both languages, and the two languages give different text.
        QVERIFY(listFileTooLargeText(path, Lang::English).contains(path));
        QVERIFY(listFileTooLargeText(path, Lang::Russian).contains(path));
        QVERIFY(listFileTooLargeText(path, Lang::English) != listFileTooLargeText(path, Lang::Russian));
    }
}

QTEST_GUILESS_MAIN(TestTextFiles)
#include "tst_textfiles.moc"
