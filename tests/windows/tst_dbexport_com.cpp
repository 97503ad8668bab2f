// The workshop-database export through COM automation, against the test
// server (brevikstub.dll) registered as the database's class: which
// operations are called, in which order and with which arguments, the
// message when the database is not installed, and a failing operation
// ending the sequence with its own error text.
#include "DbExport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <windows.h>

using namespace kalverin;

namespace {

struct Messages : DbMessageSink {
    QStringList shown, errors;
    void showMessage(const QString &t) override { shown << t; }
    void showError(const QString &t) override { errors << t; }
};

const wchar_t kKey[] = L"Software\\Classes\\CLSID\\{507BBB9B-B6A1-4DDC-99CA-30EC98E77119}";

// Windows looks for a user's own classes in HKCU\Software\Classes first;
// Wine reads the machine's classes only, so the class goes there too
// where the user may write them.
bool registerIn(HKEY root, const QString &dll)
{
    const std::wstring server = std::wstring(kKey) + L"\\InprocServer32";
    HKEY key = nullptr;
    if (RegCreateKeyExW(root, server.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr)
        != ERROR_SUCCESS)
        return false;
    const std::wstring path = dll.toStdWString();
    const wchar_t model[] = L"Apartment";
    RegSetValueExW(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE *>(path.c_str()),
                   DWORD((path.size() + 1) * sizeof(wchar_t)));
    RegSetValueExW(key, L"ThreadingModel", 0, REG_SZ, reinterpret_cast<const BYTE *>(model), sizeof model);
    RegCloseKey(key);
    return true;
}

bool registerStub(bool on)
{
    if (!on) {
        RegDeleteTreeW(HKEY_CURRENT_USER, kKey);
        RegDeleteTreeW(HKEY_LOCAL_MACHINE, kKey);
        return true;
    }
    const QString dll = QDir::toNativeSeparators(QCoreApplication::applicationDirPath() + QStringLiteral("/brevikstub.dll"));
    if (!QFile::exists(dll))
        return false;
    registerIn(HKEY_LOCAL_MACHINE, dll);
    return registerIn(HKEY_CURRENT_USER, dll);
}

} // namespace

class TstDbExportCom : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase() { registerStub(false); }
    void init();
    void openCallsFourInOrder();
    void faultsAsOneText();
    void identificationAfterTheLanguage_data();
    void identificationAfterTheLanguage();
    void failingCallEndsTheSequence();
    void notInstalled();

private:
    QStringList calls() const;
    QTemporaryDir dir_;
    QString log_;
};

void TstDbExportCom::initTestCase()
{
    QVERIFY(dir_.isValid());
    log_ = dir_.filePath(QStringLiteral("calls.log"));
    qputenv("KALVERIN_BREVIK_LOG", QDir::toNativeSeparators(log_).toLocal8Bit());
    QVERIFY(registerStub(true));
}

void TstDbExportCom::init()
{
    QFile::remove(log_);
    qunsetenv("KALVERIN_BREVIK_FAIL");
}

QStringList TstDbExportCom::calls() const
{
    QFile f(log_);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

void TstDbExportCom::openCallsFourInOrder()
{
    Messages m;
    DbExport db(m);
    QCOMPARE(db.openDatabase(Lang::English), DbExport::Result::Done);
    QCOMPARE(calls(), (QStringList{"Open", "Show", "SetLanguage 2", "Close"}));
    QVERIFY(m.shown.isEmpty());
    QVERIFY(m.errors.isEmpty());
    // The reference stays until the next press.
    QVERIFY(db.hasLink());
}

void TstDbExportCom::faultsAsOneText()
{
    Messages m;
    DbExport db(m);
    QCOMPARE(db.sendFaults(Lang::Russian, {{"13", "O2 sensor"}, {"25", "Injector"}}), DbExport::Result::Done);
    const QString text = QStringLiteral("13 O2 sensor\n\r25 Injector");
    QCOMPARE(calls(), (QStringList{"Open", "Show", "SetLanguage 1",
                                   "PutFaults " + QString::fromLatin1(text.toUtf8().toHex().toUpper()), "Close"}));
}

void TstDbExportCom::identificationAfterTheLanguage_data()
{
    QTest::addColumn<int>("lang");
    QTest::addColumn<int>("code");
    QTest::newRow("English") << int(Lang::English) << 2;
    QTest::newRow("Russian") << int(Lang::Russian) << 1;
    QTest::newRow("German gets the English database") << int(Lang::German) << 2;
}

void TstDbExportCom::identificationAfterTheLanguage()
{
    QFETCH(int, lang);
    QFETCH(int, code);
    Messages m;
    DbExport db(m);
    const DbIdent id{QStringLiteral("Motronic ML4.1"), QStringLiteral("0 261 200 104"), QStringLiteral("1267 357 001"),
                     QStringLiteral("2.0 л C20NE")};
    QCOMPARE(db.sendIdentification(Lang(lang), id), DbExport::Result::Done);
    QCOMPARE(calls(), (QStringList{"Open", "Show", QStringLiteral("SetLanguage %1").arg(code),
                                   QStringLiteral("PutEcu Motronic ML4.1|0 261 200 104|1267 357 001|i4:0|Opel|i4:0|2.0 л C20NE|i4:0"),
                                   "Close"}));
}

void TstDbExportCom::failingCallEndsTheSequence()
{
    qputenv("KALVERIN_BREVIK_FAIL", "Show");
    Messages m;
    DbExport db(m);
    QCOMPARE(db.openDatabase(Lang::English), DbExport::Result::CallFailed);
    QCOMPARE(calls(), (QStringList{"Open", "Show"}));
    QCOMPARE(m.errors, QStringList{QStringLiteral("stub refuses Show")});
    QVERIFY(m.shown.isEmpty());
}

void TstDbExportCom::notInstalled()
{
    registerStub(false);
    Messages m;
    DbExport db(m);
    QCOMPARE(db.openDatabase(Lang::English), DbExport::Result::NotInstalled);
    QCOMPARE(m.shown, QStringList{QStringLiteral("Application Brevik DB was not installed")});
    QVERIFY(calls().isEmpty());
    QVERIFY(!db.hasLink());
    QVERIFY(registerStub(true));
}

QTEST_MAIN(TstDbExportCom)
#include "tst_dbexport_com.moc"
