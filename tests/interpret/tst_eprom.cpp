// EPROM download: the byte count and image of both read plans, the buffer
// bounds, and Save with its file names, info file, overwrite question and
// failures.
#include "InterpFixture.h"
#include "TestBlocks.h"

#include <Eprom.h>

#include <QProcess>
#include <QtTest>

#include <unistd.h>

using namespace kalverin;
using namespace kalverin::test;

// The ECU's memory as the fake answers read it: a pattern that differs at
// every address of a block.
static std::uint8_t memAt(int addr) { return static_cast<std::uint8_t>((addr * 31 + (addr >> 8) * 7 + 5) & 0xFF); }

// The 0xFD answer to a read of n bytes at addr.
static Block epromAnswer(int addr, int n)
{
    std::vector<std::uint8_t> d;
    for (int i = 0; i < n; ++i)
        d.push_back(memAt(addr + i));
    return makeBlock(title::EpromAnswer, d);
}

static QByteArray readAll(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

static void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    QCOMPARE(f.write(bytes), bytes.size());
}

class TestEprom : public QObject {
    Q_OBJECT
private slots:
    void ml41Download();
    void m15Download();
    void ignoredAnswers();
    void mixedPlansStayInBuffer();
    void restartKeepsBuffer();
    void defaultName_data();
    void defaultName();
    void infoName_data();
    void infoName();
    void infoText();
    void messages();
    void saveNew();
    void saveKeepsImageBesideItsDescription_data();
    void saveKeepsImageBesideItsDescription();
    void saveThroughLinkToItsDescription();
    void emulatedMarks();
    void saveEmptyName();
    void overwriteQuestion_data();
    void overwriteQuestion();
    void saveReadOnlyFolderKeepsFile();
    void saveInfoFailureReported();
};

void TestEprom::ml41Download()
{
    InterpFixture fx;
    fx.flags.DetectedEcuType = EcuML41;
    const auto plan = epromReadPlan(EcuML41);
    QCOMPARE(int(plan.size()), 2521);
    fx.eprom.start();
    for (std::size_t k = 0; k < plan.size(); ++k) {
        const auto &q = plan[k];
        const int addr = q.block[4] << 8 | q.block[5];
        fx.feed(qcode::EpromRead, epromAnswer(addr, q.block[3]));
        if (k + 1 < plan.size())
            QCOMPARE(fx.completed.count(), 0);
    }
    QCOMPARE(fx.eprom.length(), 32773);
    QCOMPARE(fx.progress.count(), 2521);
    QCOMPARE(fx.progress.last().at(0).toInt(), 32773);
    QCOMPARE(fx.completed.count(), 1);
    const QByteArray img = fx.eprom.image();
    QCOMPARE(img.size(), 32768);
    for (int a = 0; a < 32768; ++a)
        QCOMPARE(static_cast<std::uint8_t>(img[a]), memAt(a));
}

void TestEprom::m15Download()
{
    InterpFixture fx;
    fx.flags.DetectedEcuType = EcuM15;
    const auto plan = epromReadPlan(EcuM15);
    QCOMPARE(int(plan.size()), 1024);
    fx.eprom.start();
    for (const auto &q : plan)
        fx.feed(qcode::EpromRead, epromAnswer(q.block[4] << 8 | q.block[5], q.block[3]));
    QCOMPARE(fx.eprom.length(), 32768);
    QCOMPARE(fx.completed.count(), 1);
    const QByteArray img = fx.eprom.image();
    for (int i = 0; i < 32768; ++i)
        QCOMPARE(static_cast<std::uint8_t>(img[i]), memAt(0x2000 + i));
}

void TestEprom::ignoredAnswers()
{
    InterpFixture fx;
    // No ECU type: no plan, nothing taken.
    fx.flags.DetectedEcuType = EcuNone;
    fx.feed(qcode::EpromRead, epromAnswer(0, 13));
    QCOMPARE(fx.eprom.length(), 0);
    QCOMPARE(fx.progress.count(), 0);
    // Past the completion count (a second download's answers still
    // arriving): ignored, no second completion.
    fx.flags.DetectedEcuType = EcuM15;
    for (int k = 0; k < 1024 + 40; ++k)
        fx.feed(qcode::EpromRead, epromAnswer(0x2000 + 32 * k, 32));
    QCOMPARE(fx.eprom.length(), 32768);
    QCOMPARE(fx.completed.count(), 1);
    QCOMPARE(fx.progress.count(), 1024);
}

void TestEprom::mixedPlansStayInBuffer()
{
    // The type changes under a running download: the count never passes
    // the buffer's 32776 bytes.
    EpromDownload d;
    d.start();
    Block b = epromAnswer(0, 13);
    QVERIFY(d.take(b, EcuML41).taken);
    Block big = epromAnswer(0, 32);
    int last = 0;
    for (int k = 0; k < 2000; ++k) {
        const auto t = d.take(big, EcuM15);
        QVERIFY(t.length <= kEpromBufferSize);
        QVERIFY(!t.completed);
        last = t.length;
    }
    QCOMPARE(last, 13 + 32 * 1023);
    for (int k = 0; k < 10; ++k)
        QVERIFY(d.take(b, EcuML41).length <= kEpromBufferSize);
}

void TestEprom::restartKeepsBuffer()
{
    EpromDownload d;
    d.start();
    d.take(epromAnswer(0, 32), EcuM15);
    d.start();
    QCOMPARE(d.length(), 0);
    QCOMPARE(static_cast<std::uint8_t>(d.image()[5]), memAt(5));
}

void TestEprom::defaultName_data()
{
    QTest::addColumn<QString>("base");
    QTest::addColumn<QString>("name");
    QTest::newRow("grouped number") << "1_267_357_123" << "1_267_357_123.bin";
    QTest::newRow("no identification") << "" << ".bin";
    QTest::newRow("leading space made underscore") << "_123_456_789" << "_123_456_789.bin";
    QTest::newRow("spaces") << "a b" << "a_b.bin";
    QTest::newRow("path climbing") << "../../x" << "_.._x.bin";
    QTest::newRow("absolute") << "/etc/passwd" << "_etc_passwd.bin";
    QTest::newRow("backslash") << "..\\..\\boot" << "_.._boot.bin";
    QTest::newRow("control chars") << QString::fromLatin1("a\x01\nb\x7f") << "a__b_.bin";
    QTest::newRow("hidden") << ".profile" << "profile.bin";
    QTest::newRow("reserved chars") << "a:b*c?\"<>|" << "a_b_c_____.bin";
}

void TestEprom::defaultName()
{
    QFETCH(QString, base);
    QFETCH(QString, name);
    const QString got = defaultEpromFileName(base);
    QCOMPARE(got, name);
    QCOMPARE(QFileInfo(got).fileName(), got);   // stays in the folder
}

void TestEprom::infoName_data()
{
    QTest::addColumn<QString>("image");
    QTest::addColumn<QString>("info");
    QTest::newRow("bin") << "1_267_357_123.bin" << "1_267_357_123.txt";
    QTest::newRow("no extension") << "image" << "imtxt";
    QTest::newRow("with folder") << "/tmp/dump.rom" << "/tmp/dump.txt";
    // Where the rule would name the image itself, or leave no name of its
    // own, ".txt" is appended instead.
    QTest::newRow("short") << "ab" << "ab.txt";
    QTest::newRow("three letters") << "abc" << "abc.txt";
    QTest::newRow("short in folder") << "dir.d/x" << "dir.d/x.txt";
    QTest::newRow("image named .txt") << "dump.txt" << "dump.txt.txt";
    QTest::newRow("image named .TXT") << "/tmp/DUMP.TXT" << "/tmp/DUMP.TXT.txt";
    QTest::newRow("image named .Txt, relative") << "./d/../Dump.tXt" << "./d/../Dump.tXt.txt";
    QTest::newRow("just .bin") << ".bin" << ".txt";
}

void TestEprom::infoName()
{
    QFETCH(QString, image);
    QFETCH(QString, info);
    QCOMPARE(epromInfoFileName(image), info);
}

void TestEprom::infoText()
{
    const IdentTexts t{"Motronic ML4.1", "C20NE", "AB", "0 261 200 520", "8 901 234", "1 267 357 123"};
    QCOMPARE(epromInfoText(t),
             QByteArray("ECU: \t\tMotronic ML4.1\r\nEngine: \t\tC20NE\r\nAlpha Code: \tAB\r\n"
                        "Bosch#: \t\t0 261 200 520\r\nGM#: \t\t8 901 234\r\nEPROM#: \t1 267 357 123"));
}

void TestEprom::messages()
{
    QCOMPARE(epromMessage(EpromMessage::Started, Lang::English), QStringLiteral("EPROM downloading, wait please..."));
    QCOMPARE(epromMessage(EpromMessage::Started, Lang::Russian),
             QStringLiteral("Производится выгрузка EPROM, пожалуйста подождите..."));
    QCOMPARE(epromMessage(EpromMessage::Done, Lang::English), QStringLiteral("Process done"));
    QCOMPARE(epromMessage(EpromMessage::Done, Lang::Russian), QStringLiteral("Процесс успешно завершен"));
    QCOMPARE(epromMessage(EpromMessage::Failure, Lang::English), QStringLiteral("Download failure!"));
    QCOMPARE(epromMessage(EpromMessage::Failure, Lang::Russian), QStringLiteral("Не удалось скачать EPROM!"));
    QCOMPARE(epromMessage(EpromMessage::Saved, Lang::English, "a.bin"), QStringLiteral("EPROM was saved in file a.bin"));
    QCOMPARE(epromMessage(EpromMessage::Saved, Lang::Russian, "a.bin"), QStringLiteral("EPROM сохранена в файл a.bin"));
    const auto ru = EpromCaptions::forLang(Lang::Russian);
    QCOMPARE(ru.lFName, QStringLiteral("Имя файла EPROM"));
    QCOMPARE(ru.btDownload, QStringLiteral("Скачать"));
    QCOMPARE(ru.btSave, QStringLiteral("Сохранить"));
    QCOMPARE(ru.btExit, QStringLiteral("Выход"));
    const auto en = EpromCaptions::forLang(Lang::English);
    QCOMPARE((QStringList{en.caption, en.lFName, en.btDownload, en.btSave, en.btExit}),
             (QStringList{"EPROM", "EPROM file name", "Download", "Save", "Exit"}));
}

static QByteArray pattern()
{
    QByteArray img(kEpromImageSize, '\0');
    for (int i = 0; i < img.size(); ++i)
        img[i] = static_cast<char>(memAt(i));
    return img;
}

void TestEprom::saveNew()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString name = dir.filePath("1_267_357_123.bin");
    const IdentTexts t{"E", "N", "AB", "B", "G", "P"};
    // A longer buffer is cut to the image size.
    const auto r = saveEprom(name, pattern() + QByteArray("\x03\0\0\0\0", 5), t, Lang::English, false);
    QCOMPARE(int(r.step), int(SaveStep::Saved));
    QCOMPARE(r.message, "EPROM was saved in file " + name + ", ECU description in file "
                            + dir.filePath("1_267_357_123.txt"));
    QCOMPARE(readAll(name), pattern());
    QCOMPARE(readAll(dir.filePath("1_267_357_123.txt")), epromInfoText(t));
    // No temporary files left behind.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 2);
}

void TestEprom::saveKeepsImageBesideItsDescription_data()
{
    QTest::addColumn<QString>("image");
    QTest::addColumn<QString>("info");
    QTest::addColumn<bool>("russian");
    QTest::newRow("dump.txt") << "dump.txt" << "dump.txt.txt" << false;
    QTest::newRow("DUMP.TXT") << "DUMP.TXT" << "DUMP.TXT.txt" << true;
    QTest::newRow("two letters") << "ab" << "ab.txt" << false;
    QTest::newRow("no extension") << "dumpnoext" << "dumpnotxt" << false;
}

void TestEprom::saveKeepsImageBesideItsDescription()
{
    QFETCH(QString, image);
    QFETCH(QString, info);
    QFETCH(bool, russian);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString name = dir.filePath(image);
    const IdentTexts t{"E", "N", "AB", "B", "G", "P"};
    const Lang lang = russian ? Lang::Russian : Lang::English;
    const auto r = saveEprom(name, pattern(), t, lang, false);
    QCOMPARE(int(r.step), int(SaveStep::Saved));
    QCOMPARE(readAll(name), pattern());
    QCOMPARE(readAll(dir.filePath(info)), epromInfoText(t));
    QCOMPARE(r.infoFile, dir.filePath(info));
    // The message names both files.
    QVERIFY2(r.message.contains(name) && r.message.contains(dir.filePath(info)), qPrintable(r.message));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 2);
}

void TestEprom::saveThroughLinkToItsDescription()
{
    // "dump.txt" is a link to the image "dump.bin": the rule's name would
    // write the description over the image.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString name = dir.filePath("dump.bin");
    QVERIFY(QFile::link(name, dir.filePath("dump.txt")));
    const auto r = saveEprom(name, pattern(), {}, Lang::English, false);
    QCOMPARE(int(r.step), int(SaveStep::Saved));
    QCOMPARE(readAll(name), pattern());
    QCOMPARE(r.infoFile, name + ".txt");
}

void TestEprom::emulatedMarks()
{
    const IdentTexts t{"E", "N", "AB", "B", "G", "P"};
    const QByteArray marked = epromInfoText(t, true);
    QVERIFY(marked.startsWith(epromInfoText(t) + "\r\n"));
    QCOMPARE(marked.count('\n'), 6);   // one line more
    QVERIFY(marked.contains("VIRTUAL ECU"));
    QCOMPARE(epromInfoText(t, false), epromInfoText(t));
    QCOMPARE(emulatedEpromFileName("1 267 357 123"), QStringLiteral("1_267_357_123_VIRTUAL.bin"));
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString name = dir.filePath(emulatedEpromFileName("P"));
    const auto r = saveEprom(name, pattern(), t, Lang::English, false, true);
    QCOMPARE(int(r.step), int(SaveStep::Saved));
    QCOMPARE(readAll(dir.filePath("P_VIRTUAL.txt")), marked);
}

void TestEprom::saveEmptyName()
{
    const auto r = saveEprom(QStringLiteral(" \t "), pattern(), {}, Lang::English, true);
    QCOMPARE(int(r.step), int(SaveStep::NothingToDo));
    QVERIFY(r.message.isEmpty());
}

void TestEprom::overwriteQuestion_data()
{
    QTest::addColumn<bool>("russian");
    QTest::addColumn<QString>("question");
    QTest::newRow("en") << false << "File %1 exists. Overwrite?";
    QTest::newRow("ru") << true << "Файл %1 существует. Перезаписать?";
}

void TestEprom::overwriteQuestion()
{
    QFETCH(bool, russian);
    QFETCH(QString, question);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString name = dir.filePath("old.bin");
    writeFile(name, "old contents");
    const Lang lang = russian ? Lang::Russian : Lang::English;
    const auto ask = saveEprom(name, pattern(), {}, lang, false);
    QCOMPARE(int(ask.step), int(SaveStep::AskOverwrite));
    QCOMPARE(ask.message, question.arg(name));
    // Answered No: the caller stops here; nothing was touched.
    QCOMPARE(readAll(name), QByteArray("old contents"));
    QVERIFY(!QFile::exists(dir.filePath("old.txt")));
    const auto yes = saveEprom(name, pattern(), {}, lang, true);
    QCOMPARE(int(yes.step), int(SaveStep::Saved));
    QCOMPARE(readAll(name), pattern());
    QVERIFY(QFile::exists(dir.filePath("old.txt")));
}

void TestEprom::saveReadOnlyFolderKeepsFile()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString name = dir.filePath("old.bin");
    writeFile(name, "old contents");
    QVERIFY(QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner
                                                  | QFileDevice::ReadGroup | QFileDevice::ExeGroup
                                                  | QFileDevice::ReadOther | QFileDevice::ExeOther));
    int step = -1;
    QString message;
    if (::geteuid() != 0) {
        const auto r = saveEprom(name, pattern(), {}, Lang::English, true);
        step = int(r.step);
        message = r.message;
    } else {
        // Root writes anywhere: save as an unprivileged user instead.
        QProcess p;
        p.setChildProcessModifier([] {
            if (::setgid(65534) != 0 || ::setuid(65534) != 0)
                ::_exit(3);
        });
        p.start(QStringLiteral(SAVE_HELPER), {name, "ENG", "1"});
        QVERIFY(p.waitForFinished(60000));
        QCOMPARE(p.exitCode(), 0);
        const QStringList out = QString::fromUtf8(p.readAllStandardOutput()).split('\n');
        QVERIFY(out.size() >= 2);
        step = out[0].toInt();
        message = out[1];
    }
    QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QCOMPARE(step, int(SaveStep::Failed));
    QVERIFY2(message.startsWith("Cannot write file " + name + ": "), qPrintable(message));
    QVERIFY2(message.size() > QString("Cannot write file " + name + ": ").size(), "no reason given");
    QCOMPARE(readAll(name), QByteArray("old contents"));
    QVERIFY(!QFile::exists(dir.filePath("old.txt")));
}

void TestEprom::saveInfoFailureReported()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // A folder in the way of the info file.
    QVERIFY(QDir(dir.path()).mkdir("dump.txt"));
    const QString name = dir.filePath("dump.bin");
    const auto r = saveEprom(name, pattern(), {}, Lang::Russian, false);
    QCOMPARE(int(r.step), int(SaveStep::Failed));
    QVERIFY2(r.message.startsWith("Не удалось записать файл " + dir.filePath("dump.txt") + ": "),
             qPrintable(r.message));
    QVERIFY(QFileInfo(dir.filePath("dump.txt")).isDir());
}

QTEST_GUILESS_MAIN(TestEprom)
#include "tst_eprom.moc"
