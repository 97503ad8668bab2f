#include "QueryCatalogue.h"

#include <QtTest>

using namespace kalverin;

class TstCatalogue : public QObject {
    Q_OBJECT
private slots:
    void plans_data()
    {
        QTest::addColumn<int>("ecu");
        QTest::addColumn<int>("records");
        QTest::addColumn<int>("firstAddress");
        QTest::addColumn<int>("lastAddress");
        QTest::addColumn<int>("lastCount");
        QTest::newRow("ML4.1") << int(EcuML41) << 2521 << 0 << 0x7FF8 << 8;
        QTest::newRow("M1.5") << int(EcuM15) << 1024 << 0x2000 << 0x2000 + 32 * 1023 << 32;
        QTest::newRow("none") << int(EcuNone) << 0 << 0 << 0 << 0;
    }
    void plans()
    {
        QFETCH(int, ecu);
        QFETCH(int, records);
        QFETCH(int, firstAddress);
        QFETCH(int, lastAddress);
        QFETCH(int, lastCount);
        const auto plan = epromReadPlan(static_cast<EcuType>(ecu));
        QCOMPARE(int(plan.size()), records);
        if (plan.empty())
            return;
        int total = 0;
        int expected = firstAddress;
        for (const auto &r : plan) {
            QCOMPARE(r.code, qcode::EpromRead);
            QCOMPARE(r.repeat, 1);
            QCOMPARE(r.block[0], 0x06);
            QCOMPARE(r.block[2], 0x03);
            QCOMPARE(r.block[6], 0x03);
            const int addr = (r.block[4] << 8) | r.block[5];
            QCOMPARE(addr, expected);
            expected += r.block[3];
            total += r.block[3];
        }
        QCOMPARE(total, 32768);
        const auto &last = plan.back();
        QCOMPARE((last.block[4] << 8) | last.block[5], lastAddress);
        QCOMPARE(int(last.block[3]), lastCount);
    }
    void templateBytes()
    {
        QCOMPARE(qMem0062.block[3], 0x02);
        QCOMPARE(qMem01F8.block[4], 0x01);
        QCOMPARE(qMem01F8.block[5], 0xF8);
        QCOMPARE(qActIacML41.block[3], 0x21);
        QCOMPARE(qFaultErase.repeat, 1);
        QCOMPARE(qFaultRead.repeat, -1);
    }
};

QTEST_APPLESS_MAIN(TstCatalogue)
#include "tst_catalogue.moc"
