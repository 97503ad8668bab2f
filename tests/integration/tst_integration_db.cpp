// The workshop-database buttons of the real main window against the
// reference service kalverin-dbstub on a real session bus (run under
// dbus-run-session), with the identification and faults of a virtual ECU.
#include "IntegHelpers.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMessageBox>
#include <QProcess>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTreeWidget>

using namespace kalverin;
using namespace integ;

namespace {

const QString kService = QStringLiteral("org.brevik.BrevikDB");
const QString kStub = QStringLiteral(KALVERIN_BINARY_DIR "/bin/kalverin-dbstub");

struct Call {
    QString name;
    QJsonArray args;
};

QList<Call> readCalls(const QString &logFile)
{
    QList<Call> calls;
    QFile file(logFile);
    if (!file.open(QIODevice::ReadOnly))
        return calls;
    while (!file.atEnd()) {
        const QByteArray line = file.readLine().trimmed();
        if (line.isEmpty())
            continue;
        const QJsonObject o = QJsonDocument::fromJson(line).object();
        calls.append({o.value("call").toString(), o.value("args").toArray()});
    }
    return calls;
}

QStringList names(const QList<Call> &calls)
{
    QStringList n;
    for (const Call &c : calls)
        n.append(c.name);
    return n;
}

} // namespace

class TstIntegrationDb : public QObject {
    Q_OBJECT

    WindowTestEnv env;
    QTemporaryDir dir;
    QString log;
    QProcess stub;
    // Message boxes the buttons showed (closed at once so nothing blocks).
    QStringList boxes;
    QTimer boxCloser;

    bool startStub()
    {
        stub.setProgram(kStub);
        stub.setArguments({QStringLiteral("--log"), log});
        stub.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        stub.start();
        if (!stub.waitForStarted(20000))
            return false;
        return QTest::qWaitFor(
            [] { return QDBusConnection::sessionBus().interface()->isServiceRegistered(kService).value(); }, 30000);
    }

    void stopStub()
    {
        if (stub.state() == QProcess::NotRunning)
            return;
        stub.terminate();
        if (!stub.waitForFinished(20000)) {
            stub.kill();
            stub.waitForFinished(20000);
        }
    }

    static QTabWidget *tabs(TFormMain &w) { return child<QTabWidget>(&w, "PageControl1"); }
    static QString field(TFormMain &w, const char *n) { return child<QLineEdit>(&w, n)->text(); }

private slots:
    void initTestCase()
    {
        QVERIFY2(QFile::exists(kStub), qPrintable(kStub));
        QVERIFY2(QDBusConnection::sessionBus().isConnected(), "needs a session bus: run under dbus-run-session");
        QVERIFY(dir.isValid());
        boxCloser.setInterval(100);
        connect(&boxCloser, &QTimer::timeout, this, [this] {
            if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
                boxes.append(box->text());
                box->reject();
            }
        });
        boxCloser.start();
    }

    void init()
    {
        static int round = 0;
        log = dir.filePath(QStringLiteral("calls-%1.log").arg(++round));
        boxes.clear();
        env.clear();
    }

    void cleanup() { stopStub(); }

    void sendFaultsJoinsRowsOfTheView()
    {
        QVERIFY(startStub());
        EmuHandle h;
        auto w = makeWindow(&h, emu::defaultConfig(EcuML41), true);
        QVERIFY(w);
        QVERIFY(connectAndIdentify(*w));
        tabs(*w)->setCurrentIndex(2);
        auto *lv = child<QTreeWidget>(w.get(), "lvErr");
        QTRY_COMPARE_WITH_TIMEOUT(lv->topLevelItemCount(), 4, 30000);
        QStringList rows;
        const QStringList codes{"13", "22", "44", "73"};
        for (int i = 0; i < 4; ++i) {
            QCOMPARE(lv->topLevelItem(i)->text(0), codes[i]);
            QVERIFY(!lv->topLevelItem(i)->text(1).isEmpty());
            rows.append(codes[i] + QLatin1Char(' ') + lv->topLevelItem(i)->text(1));
        }
        QTest::mouseClick(child<QToolButton>(w.get(), "btSendMalfs"), Qt::LeftButton);
        const QList<Call> calls = readCalls(log);
        QVERIFY2(boxes.isEmpty(), qPrintable(boxes.join('|')));
        QCOMPARE(names(calls), (QStringList{"Open", "Show", "SetLanguage", "PutFaults", "Close"}));
        QCOMPARE(calls[2].args, (QJsonArray{1}));
        const QString sent = calls[3].args.at(0).toString();
        QCOMPARE(sent, rows.join(QStringLiteral("\n\r")));
        QCOMPARE(sent.count(QStringLiteral("\n\r")), 3);
        QVERIFY(!sent.endsWith('\n') && !sent.endsWith('\r'));
        w->close();
    }

    void virtualSessionIsNeverSent()
    {
        QVERIFY(startStub());
        EmuHandle h;
        auto w = makeWindow(&h);
        QVERIFY(w);
        QVERIFY(connectAndIdentify(*w));
        QVERIFY(w->shownDataVirtual());
        tabs(*w)->setCurrentIndex(2);
        QTRY_COMPARE_WITH_TIMEOUT(child<QTreeWidget>(w.get(), "lvErr")->topLevelItemCount(), 4, 30000);
        for (const char *button : {"btSendMalfs", "btSendEPROM"}) {
            QTest::mouseClick(child<QToolButton>(w.get(), button), Qt::LeftButton);
            QVERIFY(w->findChild<QMessageBox *>("dbVirtualRefused"));
            w->findChild<QMessageBox *>("dbVirtualRefused")->close();
            QTRY_VERIFY(!w->findChild<QMessageBox *>("dbVirtualRefused"));
        }
        QTest::qWait(500);
        QCOMPARE(readCalls(log).size(), 0);
        // Only opening the application stays possible.
        QTest::mouseClick(child<QToolButton>(w.get(), "btDB"), Qt::LeftButton);
        QCOMPARE(names(readCalls(log)), (QStringList{"Open", "Show", "SetLanguage", "Close"}));
        w->close();
    }

    void sendEpromPassesIdentificationBoxes_data()
    {
        QTest::addColumn<QString>("iface");
        QTest::addColumn<int>("languageCode");
        QTest::addColumn<int>("ecu");
        QTest::newRow("English, ML4.1") << "ENG" << 2 << int(EcuML41);
        QTest::newRow("Russian, M1.5") << "RUS" << 1 << int(EcuM15);
    }
    void sendEpromPassesIdentificationBoxes()
    {
        QFETCH(QString, iface);
        QFETCH(int, languageCode);
        QFETCH(int, ecu);
        env.set("IFace", iface);
        QVERIFY(startStub());
        EmuHandle h;
        emu::EmuConfig cfg = emu::defaultConfig(static_cast<EcuType>(ecu));
        auto w = makeWindow(&h, cfg, true);
        QVERIFY(w);
        QVERIFY(connectAndIdentify(*w));
        QCOMPARE(field(*w, "edBoschN").remove(' '), cfg.ident.bosch);
        QVERIFY(!field(*w, "edECU").isEmpty());
        QTest::mouseClick(child<QToolButton>(w.get(), "btSendEPROM"), Qt::LeftButton);
        const QList<Call> calls = readCalls(log);
        QVERIFY2(boxes.isEmpty(), qPrintable(boxes.join('|')));
        QCOMPARE(names(calls), (QStringList{"Open", "Show", "SetLanguage", "PutEcu", "Close"}));
        QCOMPARE(calls[2].args, (QJsonArray{languageCode}));
        const QJsonObject reserved{{QStringLiteral("variant"), 0}};
        const QJsonArray expected{field(*w, "edECU"), field(*w, "edBoschN"), field(*w, "edEPROM"), reserved,
                                  QStringLiteral("Opel"), reserved, field(*w, "edEngine"), reserved};
        QCOMPARE(calls[3].args, expected);
        w->close();
    }

    void noServiceShowsNotInstalledAndCallsNothing()
    {
        env.set("IFace", "ENG");
        auto w = makeWindow(nullptr);
        QVERIFY(w);
        QTest::mouseClick(child<QToolButton>(w.get(), "btSendEPROM"), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(boxes, QStringList{QStringLiteral("Application Brevik DB was not installed")}, 30000);
        QVERIFY(readCalls(log).isEmpty());
        w->close();
    }
};

QTEST_MAIN(TstIntegrationDb)
#include "tst_integration_db.moc"
