// The byte handshake of received and sent blocks, read by read.
#include "BlockLink.h"
#include "FakeLine.h"
#include "QueryCatalogue.h"

#include <QtTest>

using namespace kalverin;
using namespace kalverin::test;

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes hex(const QString &s)
{
    Bytes b;
    for (const QString &t : s.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        b.push_back(static_cast<std::uint8_t>(t.toUInt(nullptr, 16)));
    return b;
}

// "R03" a read that got 03, "R-" a read that got nothing, "WFC" a write.
QString trace(const std::vector<FakeCall> &calls)
{
    QStringList out;
    for (const FakeCall &c : calls) {
        if (c.op == FakeCall::Read)
            out << (c.data.empty() ? QStringLiteral("R-")
                                   : QStringLiteral("R%1").arg(c.data[0], 2, 16, QLatin1Char('0')).toUpper());
        else if (c.op == FakeCall::Write)
            out << QStringLiteral("W%1").arg(c.data[0], 2, 16, QLatin1Char('0')).toUpper();
    }
    return out.join(QLatin1Char(' '));
}

} // namespace

class TstBlockLink : public QObject {
    Q_OBJECT
private slots:
    void receiveBlock_data()
    {
        QTest::addColumn<QString>("ecuBlock");
        QTest::addColumn<int>("silentAfter");
        QTest::addColumn<QString>("expectedTrace");
        QTest::addColumn<bool>("timeout");
        QTest::addColumn<QString>("expectedBuffer");

        QTest::newRow("03 2A 09 03") << "03 2A 09 03" << -1
                                     << "R03 WFC RFC R2A WD5 RD5 R09 WF6 RF6 R03" << false << "03 2A 09 03";
        QTest::newRow("L=1") << "01 77" << -1 << "R01 WFE RFE R77" << false << "01 77";
        QTest::newRow("silent after byte 1") << "04 10 20 30 03" << 2 << "R04 WFB RFB R10 WEF REF R-" << true
                                             << "04 10";
        QTest::newRow("end byte missing") << "03 2A 09 03" << 3 << "R03 WFC RFC R2A WD5 RD5 R09 WF6 RF6 R-"
                                          << true << "03 2A 09";
        QTest::newRow("silent ECU") << "03 2A 09 03" << 0 << "R-" << true << "";
        // 0x24 = 36 does not fit the 36-byte buffer: nothing more is read.
        QTest::newRow("L=36") << "24 01 02 03" << -1 << "R24 WDB RDB" << true << "24";
        QTest::newRow("L=FF") << "FF 01 02 03" << -1 << "RFF W00 R00" << true << "FF";
        QTest::newRow("L=35 fits") << QStringLiteral("23") + QStringLiteral(" 11").repeated(34) + " 03" << -1
                                   << QString() << false
                                   << QStringLiteral("23") + QStringLiteral(" 11").repeated(34) + " 03";
    }
    void receiveBlock()
    {
        QFETCH(QString, ecuBlock);
        QFETCH(int, silentAfter);
        QFETCH(QString, expectedTrace);
        QFETCH(bool, timeout);
        QFETCH(QString, expectedBuffer);

        FakeLine line;
        line.blocks = {hex(ecuBlock)};
        line.silentAfterBytes = silentAfter;
        line.startBlocks();
        BlockLink link(line);
        Block buf;
        buf.fill(0xEE);
        link.ReceiveBlock(buf);

        QCOMPARE(link.LinkTimeout, timeout);
        if (!expectedTrace.isEmpty())
            QCOMPARE(trace(line.calls()), expectedTrace);
        const Bytes want = hex(expectedBuffer);
        for (std::size_t i = 0; i < want.size(); ++i)
            QCOMPARE(int(buf[i]), int(want[i]));
        if (!timeout) {
            // Nothing is written after the end byte.
            QCOMPARE(line.calls().back().op, FakeCall::Read);
            // Nothing is stored past position L.
            for (std::size_t i = want.size(); i < kBlockSize; ++i)
                QCOMPARE(int(buf[i]), 0xEE);
        }
    }

    void sendBlock_data()
    {
        QTest::addColumn<bool>("ecuListens");
        QTest::addColumn<int>("counter");
        QTest::addColumn<QString>("expectedTrace");
        QTest::newRow("qAck after 03 2A 09 03")
            << true << 0x2B << "W03 R03 RFC W2B R2B RD4 W09 R09 RF6 W03 R03";
        QTest::newRow("silent ECU") << false << 0x00 << "W03 R03 R- W00 R00 R- W09 R09 R- W03 R03";
    }
    void sendBlock()
    {
        QFETCH(bool, ecuListens);
        QFETCH(int, counter);
        QFETCH(QString, expectedTrace);

        FakeLine line;
        if (ecuListens)
            line.blocks = {hex("03 2A 09 03")};
        line.startBlocks();
        BlockLink link(line);
        if (ecuListens) {
            Block buf{};
            link.ReceiveBlock(buf);
            QVERIFY(!link.LinkTimeout);
        }
        const auto before = line.calls().size();
        link.SendBlock(qAck, static_cast<std::uint8_t>(counter));
        const auto all = line.calls();
        QCOMPARE(trace({all.begin() + static_cast<long>(before), all.end()}), expectedTrace);
        QVERIFY(!link.LinkTimeout); // the sending side never reports
        if (ecuListens)
            QCOMPARE(line.testerBlocks().back(), hex("03 2B 09 03"));
        QCOMPARE(int(qAck.block[1]), 0); // the template is never changed
    }

    // A stop request ends a receive between bytes.
    void stopEndsReceive()
    {
        FakeLine line;
        line.blocks = {hex("06 01 FE 10 20 30 03")};
        line.startBlocks();
        std::atomic<bool> stop{true};
        BlockLink link(line, &stop);
        Block buf{};
        link.ReceiveBlock(buf);
        QVERIFY(link.LinkTimeout);
        QCOMPARE(trace(line.calls()), QStringLiteral("R06 WF9 RF9"));
    }
};

QTEST_GUILESS_MAIN(TstBlockLink)
#include "tst_blocklink.moc"
