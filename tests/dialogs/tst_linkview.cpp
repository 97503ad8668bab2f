// The "Link" view over real counters and a real trace: the figures it
// shows, the trace's tail, both languages, and "Save trace..." writing a
// file that reads back as the recording, or saying why it could not.
#include "LinkView.h"
#include "SerialLine.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <cstring>

using namespace kalverin;

namespace {

// A dialogue of n ECU blocks of L = 3 with a 300 µs turnaround on every
// byte but every tenth (1300 µs), one block every 50 ms.
void fill(LinkTrace &t, int blocks)
{
    std::int64_t us = 1000;
    int k = 0;
    t.recordAt(us, TraceKind::Mark, std::uint16_t(LineMark::Dialogue));
    for (int b = 1; b <= blocks; ++b) {
        us = 1000 + std::int64_t(b) * 50'000;
        t.recordAt(us, TraceKind::EcuBlock, std::uint16_t(b));
        for (int i = 0; i < 3; ++i) {
            const std::uint8_t byte = std::uint8_t(i == 0 ? 3 : b + i);
            t.recordAt(us, TraceKind::EcuByte, byte);
            us += (++k % 10 == 0) ? 1300 : 300;
            t.recordAt(us, TraceKind::TesterComplement, std::uint8_t(~byte));
            t.recordAt(us + 100, TraceKind::Echo, std::uint8_t(~byte));
            us += 1000;
        }
        t.recordAt(us, TraceKind::EcuByte, 0x03);
    }
}

} // namespace

class TstLinkView : public QObject {
    Q_OBJECT
private slots:
    void figuresAndTail()
    {
        LinkCounters c;
        c.ecuBlocks = 120;
        c.testerBlocks = 119;
        c.timeouts = 2;
        c.wrongComplements = 5;
        c.wrongEchoes = 1;
        c.connects = 3;
        auto trace = std::make_shared<LinkTrace>();
        fill(*trace, 101);
        TfmLinkView v(c, trace);
        v.refresh();
        QCOMPARE(v.findChild<QLabel *>("lBlocks")->text(), QStringLiteral("120 / 119"));
        QCOMPARE(v.findChild<QLabel *>("lTimeouts")->text(), QStringLiteral("2"));
        QCOMPARE(v.findChild<QLabel *>("lWrongComplements")->text(), QStringLiteral("5 / 1"));
        QCOMPARE(v.findChild<QLabel *>("lReconnects")->text(), QStringLiteral("3 (2)"));
        // 303 turnarounds, every tenth 1300 µs: the median is 300, p99 1300.
        const QString turn = v.findChild<QLabel *>("lTurnaround")->text();
        QVERIFY2(turn.startsWith(QStringLiteral("300 / 1")) && turn.contains(QStringLiteral("300 µs")), qPrintable(turn));
        // One block every 50 ms.
        const double rate = QLocale().toDouble(v.findChild<QLabel *>("lBlockRate")->text());
        QVERIFY2(rate > 19.5 && rate < 20.5, qPrintable(v.findChild<QLabel *>("lBlockRate")->text()));
        const QStringList tail = v.findChild<QPlainTextEdit *>("mTrace")->toPlainText().split('\n', Qt::SkipEmptyParts);
        QCOMPARE(tail.size(), TfmLinkView::kTailLines);
        QVERIFY(tail.last().endsWith(QStringLiteral(" RX 03")));

        // Live: a new count shows at the next refresh.
        c.timeouts = 3;
        v.refresh();
        QCOMPARE(v.findChild<QLabel *>("lTimeouts")->text(), QStringLiteral("3"));

        v.setLanguage(Lang::Russian);
        QCOMPARE(v.windowTitle(), QStringLiteral("Связь"));
        QVERIFY(v.findChild<QPushButton *>("btSaveTrace")->text().startsWith(QStringLiteral("Сохранить")));
        QVERIFY(v.findChild<QLabel *>("lTurnaround")->text().contains(QStringLiteral("мкс")));
        v.setLanguage(Lang::English);
        QCOMPARE(v.windowTitle(), QStringLiteral("Link"));
    }

    void saveTrace()
    {
        LinkCounters c;
        auto trace = std::make_shared<LinkTrace>(64); // small: older events are dropped
        fill(*trace, 20);
        trace->setSession(0, 8861);
        TfmLinkView v(c, trace);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("link.trace"));
        QVERIFY(v.saveTraceTo(path));
        QVERIFY(v.findChild<QLabel *>("lSaveResult")->text().contains(path));
        TraceHeader h;
        std::vector<TraceEvent> back;
        QString err;
        QVERIFY2(readTraceFile(path, &h, &back, &err), qPrintable(err));
        QVERIFY(back == trace->snapshot());
        QCOMPARE(h.ecu, QStringLiteral("ML4.1"));
        QCOMPARE(h.baud, 8861);
        QCOMPARE(h.dropped, trace->recorded() - 64);

        // A folder that does not exist: the reason is shown, nothing written.
        QVERIFY(!v.saveTraceTo(dir.filePath(QStringLiteral("missing/link.trace"))));
        const QString shown = v.findChild<QLabel *>("lSaveResult")->text();
        QVERIFY2(shown.startsWith(QStringLiteral("Trace not saved: ")) && shown.size() > 20, qPrintable(shown));
        QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("missing"))));
    }

    // A name the shared output checks refuse: nothing is written and the
    // reason is the one every other output gives.
    void saveTraceRefused_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("error"); // the system's reason, in this process's locale
        QTest::newRow("a folder") << QStringLiteral("sub") << EISDIR;
        QTest::newRow("a name too long") << QString(300, QLatin1Char('t')) + QStringLiteral(".trace") << ENAMETOOLONG;
    }

    void saveTraceRefused()
    {
        QFETCH(QString, name);
        QFETCH(int, error);
        const QString reason = QString::fromLocal8Bit(std::strerror(error));
        LinkCounters c;
        auto trace = std::make_shared<LinkTrace>(64);
        fill(*trace, 5);
        TfmLinkView v(c, trace);
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("sub")));
        const QString path = dir.filePath(name);
        QVERIFY(!v.saveTraceTo(path));
        const QString shown = v.findChild<QLabel *>("lSaveResult")->text();
        QVERIFY2(shown.startsWith(QStringLiteral("Trace not saved: ")) && shown.contains(reason, Qt::CaseInsensitive),
                 qPrintable(shown));
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{QStringLiteral("sub")});
        QVERIFY(QDir(dir.filePath(QStringLiteral("sub"))).isEmpty());
    }

    void recordingOff()
    {
        LinkCounters c;
        TfmLinkView v(c, nullptr);
        v.refresh();
        QVERIFY(!v.findChild<QPushButton *>("btSaveTrace")->isEnabled());
        QVERIFY(v.findChild<QLabel *>("lTurnaround")->text().contains(QStringLiteral("off")));
        QVERIFY(!v.saveTraceTo(QStringLiteral("/tmp/never-written.trace")));
    }
};

QTEST_MAIN(TstLinkView)
#include "tst_linkview.moc"
