// Why a connect failed and why a connection ended, as the Connection
// reports them beside its plain signals, and the texts made from them.
#include "Connection.h"
#include "FakeLine.h"
#include "LinkReasonTexts.h"
#include "Translations.h"
#include "Wiring.h"

#include <QtTest>

#include <iterator>

using namespace kalverin;
using namespace kalverin::test;

Q_DECLARE_METATYPE(kalverin::ConnectStage)
Q_DECLARE_METATYPE(kalverin::LossKind)

namespace {

using Bytes = std::vector<std::uint8_t>;

PortEndpointFactory plainEndpoint()
{
    return [] { return std::make_unique<DevicePathEndpoint>(QStringLiteral("/dev/fake0")); };
}

struct Rig : QObject {
    TQueryContainer queries;
    TAnswerContainer answers;
    SharedFlags flags;
    Theater theater;
    QueryList list{queries};
    std::shared_ptr<FakeLine> line = std::make_shared<FakeLine>();
    std::unique_ptr<Connection> conn;
    QStringList events;
    QString noConnectionReason;
    QList<ConnectFailure> failures;
    QList<LossReason> losses;

    Rig()
    {
        conn = std::make_unique<Connection>(queries, answers, flags, theater);
        conn->setSerialLineFactory(FakeLine::factoryFor(line));
        conn->setHighPriority(false);
        connect(conn.get(), &Connection::noConnection, this, [this](const QString &r) {
            events << "noConnection";
            noConnectionReason = r;
        });
        connect(conn.get(), &Connection::connectFailed, this, [this](const ConnectFailure &f) {
            events << "connectFailed";
            failures << f;
        });
        connect(conn.get(), &Connection::linkLost, this, [this](const LossReason &r) {
            events << "linkLost";
            losses << r;
        });
        connect(conn.get(), &Connection::connectionLost, this, [this] { events << "lost"; });
        connect(conn.get(), &Connection::finished, this, [this] { events << "finished"; });
        list.QListAdd(qAck);
        list.handOver();
    }
    bool ended() const { return events.contains(QStringLiteral("finished")); }
};

ConnectAttempt attempt(int baud, ConnectStage s, int byte = -1, const QString &os = {})
{
    ConnectAttempt a;
    a.baud = baud;
    a.stage = s;
    a.byteSeen = byte;
    a.osReason = os;
    return a;
}

} // namespace

class TstLinkReasons : public QObject {
    Q_OBJECT
private slots:
    void connectStages_data()
    {
        QTest::addColumn<int>("setting");
        QTest::addColumn<QList<int>>("answerBauds");
        QTest::addColumn<QList<int>>("refuseBauds");
        QTest::addColumn<int>("sync");
        QTest::addColumn<int>("keyBytes");
        QTest::addColumn<bool>("echo");
        QTest::addColumn<QString>("refuseBreak");
        QTest::addColumn<ConnectStage>("stage");
        QTest::addColumn<int>("baud");
        QTest::addColumn<int>("byteSeen");
        QTest::addColumn<int>("keyByte");
        QTest::addColumn<QList<ConnectAttempt>>("attempts");

        const QString perm = QStringLiteral("Permission denied");
        QTest::newRow("silent ML4.1") << int(SettingML41) << QList<int>{} << QList<int>{} << 0x55 << 2 << true << QString()
                                      << ConnectStage::NoSync << 8861 << -1 << 0
                                      << QList<ConnectAttempt>{attempt(8861, ConnectStage::NoSync)};
        QTest::newRow("wrong sync byte") << int(SettingM15) << QList<int>{9600} << QList<int>{} << 0xD5 << 2 << true
                                         << QString() << ConnectStage::WrongSync << 9600 << 0xD5 << 0
                                         << QList<ConnectAttempt>{attempt(9600, ConnectStage::WrongSync, 0xD5)};
        QTest::newRow("port refused") << int(SettingML41) << QList<int>{} << QList<int>{8861} << 0x55 << 2 << true
                                      << QString() << ConnectStage::Open << 8861 << -1 << 0
                                      << QList<ConnectAttempt>{attempt(8861, ConnectStage::Open, -1, perm)};
        // Auto says which rate answered what; the wrong byte names the stage.
        QTest::newRow("Auto: refused, then wrong byte")
            << int(SettingAuto) << QList<int>{8861} << QList<int>{9600} << 0xE5 << 2 << true << QString()
            << ConnectStage::WrongSync << 8861 << 0xE5 << 0
            << QList<ConnectAttempt>{attempt(9600, ConnectStage::Open, -1, perm),
                                     attempt(8861, ConnectStage::WrongSync, 0xE5)};
        QTest::newRow("Auto: silent at both rates")
            << int(SettingAuto) << QList<int>{} << QList<int>{} << 0x55 << 2 << true << QString()
            << ConnectStage::NoSync << 9600 << -1 << 0
            << QList<ConnectAttempt>{attempt(9600, ConnectStage::NoSync), attempt(8861, ConnectStage::NoSync)};
        QTest::newRow("no key byte") << int(SettingML41) << QList<int>{8861} << QList<int>{} << 0x55 << 0 << true
                                     << QString() << ConnectStage::KeyBytes << 8861 << -1 << 1
                                     << QList<ConnectAttempt>{attempt(8861, ConnectStage::None)};
        QTest::newRow("second key byte missing")
            << int(SettingML41) << QList<int>{8861} << QList<int>{} << 0x55 << 1 << true << QString()
            << ConnectStage::KeyBytes << 8861 << -1 << 2 << QList<ConnectAttempt>{attempt(8861, ConnectStage::None)};
        // Without the echo the tester takes the second key byte for the echo
        // of its complement, then waits for a key byte that never comes.
        QTest::newRow("bytes not echoed") << int(SettingML41) << QList<int>{8861} << QList<int>{} << 0x55 << 2 << false
                                          << QString() << ConnectStage::NoEcho << 8861 << 0x8A << 2
                                          << QList<ConnectAttempt>{attempt(8861, ConnectStage::None)};
        QTest::newRow("break refused")
            << int(SettingML41) << QList<int>{8861} << QList<int>{} << 0x55 << 2 << true
            << QStringLiteral("Inappropriate ioctl for device") << ConnectStage::Break << 8861 << -1 << 0
            << QList<ConnectAttempt>{attempt(8861, ConnectStage::Break, -1, QStringLiteral("Inappropriate ioctl for device"))};
    }
    void connectStages()
    {
        QFETCH(int, setting);
        QFETCH(QList<int>, answerBauds);
        QFETCH(QList<int>, refuseBauds);
        QFETCH(int, sync);
        QFETCH(int, keyBytes);
        QFETCH(bool, echo);
        QFETCH(QString, refuseBreak);
        QFETCH(ConnectStage, stage);
        QFETCH(int, baud);
        QFETCH(int, byteSeen);
        QFETCH(int, keyByte);
        QFETCH(QList<ConnectAttempt>, attempts);

        Rig rig;
        rig.line->answerBauds = {answerBauds.begin(), answerBauds.end()};
        rig.line->refuseOpenBauds = {refuseBauds.begin(), refuseBauds.end()};
        rig.line->syncByte = std::uint8_t(sync);
        rig.line->keyBytes = Bytes{0x0A, 0x8A};
        rig.line->keyBytes.resize(std::size_t(keyBytes));
        rig.line->echo = echo;
        rig.line->refuseBreak = refuseBreak;
        QVERIFY(rig.conn->connectTo(plainEndpoint(), static_cast<EcuTypeSetting>(setting)));
        QTRY_VERIFY_WITH_TIMEOUT(rig.ended(), 60000);
        // The structured report comes right before the plain one.
        QCOMPARE(rig.events, (QStringList{"connectFailed", "noConnection", "finished"}));
        QCOMPARE(rig.failures.size(), 1);
        const ConnectFailure &f = rig.failures[0];
        QCOMPARE(f.stage, stage);
        QCOMPARE(f.baud, baud);
        QCOMPARE(f.byteSeen, byteSeen);
        QCOMPARE(f.keyByte, keyByte);
        QCOMPARE(int(f.setting), setting);
        QCOMPARE(QList<ConnectAttempt>(f.attempts.begin(), f.attempts.end()), attempts);
        QVERIFY(!rig.line->isOpen());
        // Both languages explain it, and not with the same words.
        const QString en = whatToCheck(f, Lang::English);
        const QString ru = whatToCheck(f, Lang::Russian);
        QVERIFY(!en.isEmpty());
        QVERIFY(!ru.isEmpty());
        QVERIFY(en != ru);
        QVERIFY(!stageSummary(f, Lang::English).isEmpty());
        if (stage == ConnectStage::WrongSync)
            QVERIFY2(en.contains(QStringLiteral("0x%1").arg(byteSeen, 2, 16, QLatin1Char('0')).toUpper().replace("0X", "0x")), qPrintable(en));
        if (stage == ConnectStage::NoSync || stage == ConnectStage::WrongSync)
            QVERIFY2(en.contains(QString::number(baud)), qPrintable(en));
        if (attempts.size() > 1) {
            for (const ConnectAttempt &a : attempts)
                QVERIFY2(en.contains(QString::number(a.baud)) && ru.contains(QString::number(a.baud)), qPrintable(en));
        }
        if (stage == ConnectStage::Open)
            QVERIFY(en.contains(QStringLiteral("dialout")) && ru.contains(QStringLiteral("dialout")));
    }

    // A driver that cannot make the break gives its reason, as a failed
    // open does, and the wake-up is given up at the refused edge.
    void breakFailureGivesItsReason()
    {
        Rig rig;
        rig.line->answerBauds = {kBaudML41};
        rig.line->refuseBreak = QStringLiteral("Inappropriate ioctl for device");
        QVERIFY(rig.conn->connectTo(plainEndpoint(), SettingML41));
        QTRY_VERIFY_WITH_TIMEOUT(rig.ended(), 60000);
        QVERIFY2(rig.noConnectionReason.contains(QStringLiteral("Inappropriate ioctl for device")),
                 qPrintable(rig.noConnectionReason));
        QVERIFY(rig.noConnectionReason.contains(QStringLiteral("break")));
        QVERIFY(!rig.line->isOpen());
    }

    void lossReasons_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<LossKind>("kind");
        QTest::addColumn<int>("ecuBlocks");
        QTest::addColumn<int>("position");
        QTest::addColumn<QString>("osReason");
        QTest::newRow("ECU silent between blocks") << "silent" << LossKind::NoAnswer << 3 << 0 << QString();
        QTest::newRow("ECU stops inside a block") << "cut" << LossKind::NoAnswer << 2 << 2 << QString();
        QTest::newRow("port error") << "port" << LossKind::PortGone << 3 << -1 << QStringLiteral("Input/output error");
        QTest::newRow("user disconnect") << "user" << LossKind::Stopped << -1 << -1 << QString();
    }
    void lossReasons()
    {
        QFETCH(QString, fault);
        QFETCH(LossKind, kind);
        QFETCH(int, ecuBlocks);
        QFETCH(int, position);
        QFETCH(QString, osReason);
        Rig rig;
        rig.line->answerBauds = {kBaudML41};
        const int blocks = fault == "user" ? 200000 : fault == "port" ? 10 : 3;
        for (int i = 0; i < blocks; ++i)
            rig.line->blocks.push_back(Bytes{0x03, std::uint8_t(2 * i + 1), 0xF6, 0x03});
        if (fault == "cut")
            rig.line->silentAfterBytes = 2;
        if (fault == "port")
            rig.line->failAfterTesterBlocks = 3;
        QVERIFY(rig.conn->connectTo(plainEndpoint(), SettingML41));
        if (fault == "user") {
            QTRY_VERIFY_WITH_TIMEOUT(rig.answers.size() > 20, 60000);
            rig.conn->disconnectFromEcu();
        }
        QTRY_VERIFY_WITH_TIMEOUT(rig.ended(), 60000);
        QVERIFY(rig.events.contains("linkLost"));
        QCOMPARE(rig.events.indexOf("linkLost") + 1, rig.events.indexOf("lost"));
        QCOMPARE(rig.losses.size(), 1);
        const LossReason &r = rig.losses[0];
        QCOMPARE(r.kind, kind);
        if (ecuBlocks >= 0)
            QCOMPARE(r.ecuBlocks, ecuBlocks);
        if (position >= 0)
            QCOMPARE(r.position, position);
        QCOMPARE(r.osReason, osReason);
        QVERIFY(!whatToCheck(r, Lang::English).isEmpty());
        QVERIFY(!whatToCheck(r, Lang::Russian).isEmpty());
        const LinkCounters &c = rig.conn->counters();
        QCOMPARE(c.connects.load(), std::uint64_t(1));
        QCOMPARE(c.losses.load(), std::uint64_t(kind == LossKind::Stopped ? 0 : 1));
        if (kind == LossKind::NoAnswer) {
            QCOMPARE(c.ecuBlocks.load(), std::uint64_t(ecuBlocks));
            QCOMPARE(c.timeouts.load(), std::uint64_t(1));
        }
    }

    // The texts name the facts they were given, in the chosen language.
    void texts_data()
    {
        QTest::addColumn<LossReason>("reason");
        QTest::addColumn<QStringList>("mustContain");
        LossReason wc;
        wc.kind = LossKind::WrongComplement;
        wc.testerBlocks = 4;
        wc.position = 2;
        wc.expected = 0xF6;
        wc.seen = 0xF7;
        QTest::newRow("wrong complement") << wc << QStringList{"0xF7", "0xF6", "5"};
        LossReason len;
        len.kind = LossKind::LengthOutOfRange;
        len.ecuBlocks = 6;
        len.seen = 40;
        QTest::newRow("length") << len << QStringList{"40", "7"};
        LossReason gone;
        gone.kind = LossKind::PortGone;
        gone.osReason = QStringLiteral("No such device");
        QTest::newRow("port gone") << gone << QStringList{"No such device"};
    }
    void texts()
    {
        QFETCH(LossReason, reason);
        QFETCH(QStringList, mustContain);
        for (const Lang lang : {Lang::English, Lang::Russian, Lang::German}) {
            const QString t = whatToCheck(reason, lang);
            for (const QString &m : mustContain)
                QVERIFY2(t.contains(m), qPrintable(settingFromLang(lang) + ": " + t));
        }
        // Each language its own words, the figures the same.
        QVERIFY(whatToCheck(reason, Lang::German) != whatToCheck(reason, Lang::English));
        QVERIFY(whatToCheck(reason, Lang::Russian).contains(QRegularExpression(QStringLiteral("[а-я]"))));
    }

    // One wiring everywhere: the help's pin table in both languages, the
    // README's steps and every reason that names a pin agree with the
    // table the reasons are written from.  A mechanic who follows any of
    // them wires the adapter the same way.
    void wiringAgreesEverywhere()
    {
        const QString src = QStringLiteral(KALVERIN_SOURCE_DIR);
        const QList<QPair<QString, Lang>> pages{{QStringLiteral("en"), Lang::English},
                                                {QStringLiteral("ru"), Lang::Russian},
                                                {QStringLiteral("de"), Lang::German}};
        for (const auto &[folder, lang] : pages) {
            QFile help(src + QStringLiteral("/data/help/%1/topic4.html").arg(folder));
            QVERIFY(help.open(QIODevice::ReadOnly));
            const QString html = QString::fromUtf8(help.readAll());
            static const QRegularExpression row(
                QStringLiteral("<tr><td>([A-Z])</td><td>[^<]*</td><td>([^<]*)</td></tr>"));
            QMap<QChar, QString> table;
            for (auto it = row.globalMatch(html); it.hasNext();) {
                const auto m = it.next();
                table.insert(m.captured(1).at(0), m.captured(2));
            }
            QCOMPARE(table.size(), int(std::size(wiring::kPins)));
            for (const wiring::Pin &p : wiring::kPins)
                QCOMPARE(table.value(QLatin1Char(p.pin)), TextsIn(lang).translate("Wiring", p.what));
        }
        QFile readme(src + QStringLiteral("/README.md"));
        QVERIFY(readme.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(readme.readAll()).simplified();
        QVERIFY(text.contains(QStringLiteral("ground to pin %1").arg(QLatin1Char(wiring::kGroundPin))));
        QVERIFY(text.contains(QStringLiteral("K-line to pin %1").arg(QLatin1Char(wiring::kKLinePin))));

        // Every reason: a pin named right after ground or the K-line is
        // that wire's pin.
        QStringList texts;
        for (int st = int(ConnectStage::Port); st <= int(ConnectStage::Stopped); ++st)
            for (const Lang lang : {Lang::English, Lang::Russian, Lang::German}) {
                ConnectFailure f;
                f.stage = ConnectStage(st);
                f.baud = 8861;
                texts << whatToCheck(f, lang);
            }
        for (int k = int(LossKind::NoAnswer); k <= int(LossKind::Stopped); ++k)
            for (const Lang lang : {Lang::English, Lang::Russian, Lang::German}) {
                LossReason r;
                r.kind = LossKind(k);
                texts << whatToCheck(r, lang);
            }
        static const QRegularExpression kline(
            QStringLiteral("(?:K-line|K-лини[яи]|K-Leitung)\\s+(?:on\\s+pin|на\\s+контакте|an\\s+Pin)\\s+([A-Z])"));
        static const QRegularExpression ground(
            QStringLiteral("(?:ground|масса|Masse)(?:\\s+\\S+){0,2}\\s+(?:on\\s+pin|на\\s+контакте|an\\s+Pin)\\s+([A-Z])"));
        int named = 0;
        for (const QString &t : texts) {
            for (auto it = kline.globalMatch(t); it.hasNext(); ++named)
                QCOMPARE(it.next().captured(1), QString(QLatin1Char(wiring::kKLinePin)));
            for (auto it = ground.globalMatch(t); it.hasNext(); ++named)
                QCOMPARE(it.next().captured(1), QString(QLatin1Char(wiring::kGroundPin)));
        }
        // The no-sync reason names both wires in every language.
        QVERIFY(named >= 6);
    }
};

QTEST_GUILESS_MAIN(TstLinkReasons)
#include "tst_linkreasons.moc"
