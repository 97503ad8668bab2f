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
    // Every template: code, wire bytes (counter stored as 0) and repeat.
    void templates_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("bytes");
        QTest::addColumn<int>("repeat");
        const struct {
            const char *name;
            int code;
            const char *bytes;
            int repeat;
        } rows[] = {
            {"qAck", 0, "03 00 09 03", -1},
            {"qEpromRead", 2, "06 00 03 00 00 00 03", 1},
            {"qChannel0", 6, "04 00 08 00 03", -1},
            {"qChannel1", 7, "04 00 08 01 03", -1},
            {"qChannel2", 8, "04 00 08 02 03", -1},
            {"qChannel3", 9, "04 00 08 03 03", -1},
            {"qFaultErase", 10, "03 00 05 03", 1},
            {"qChannel4", 12, "04 00 08 04 03", -1},
            {"qChannel5", 13, "04 00 08 05 03", -1},
            {"qChannel7", 15, "04 00 08 07 03", -1},
            {"qFaultRead", 17, "03 00 07 03", -1},
            {"qMem003A", 18, "06 00 01 01 00 3A 03", -1},
            {"qMem0020", 19, "06 00 01 01 00 20 03", -1},
            {"qMem0042", 20, "06 00 01 01 00 42 03", -1},
            {"qMem0062", 21, "06 00 01 02 00 62 03", -1},
            {"qM15Frame12", 22, "03 00 12 03", -1},
            {"qM15Frame1C", 23, "03 00 1C 03", -1},
            {"qMem01F8", 24, "06 00 01 01 01 F8 03", -1},
            {"qMem0022", 25, "06 00 01 01 00 22 03", -1},
            {"qMem0029", 26, "06 00 01 01 00 29 03", -1},
            {"qMem0190", 27, "06 00 01 01 01 90 03", -1},
            {"qMem01B0", 28, "06 00 01 01 01 B0 03", -1},
            {"qActInjectorML41", 29, "04 00 04 0E 03", 1},
            {"qActAdsorberML41", 30, "04 00 04 1F 03", 1},
            {"qActIacML41", 31, "04 00 04 21 03", 1},
            {"qActInjectorM15", 32, "04 00 04 10 03", 1},
            {"qActAdsorberM15", 33, "04 00 04 05 03", 1},
            {"qActIacM15", 34, "04 00 04 04 03", 1},
            {"qAct17M15", 35, "04 00 04 17 03", 1},
        };
        int i = 0;
        for (const auto &r : rows)
            QTest::newRow(r.name) << i++ << r.code << QString::fromLatin1(r.bytes) << r.repeat;
    }
    void templates()
    {
        QFETCH(int, index);
        QFETCH(int, code);
        QFETCH(QString, bytes);
        QFETCH(int, repeat);
        const TQueryRec *all[] = {&qAck, &qEpromRead, &qChannel0, &qChannel1, &qChannel2, &qChannel3,
                                  &qFaultErase, &qChannel4, &qChannel5, &qChannel7, &qFaultRead, &qMem003A,
                                  &qMem0020, &qMem0042, &qMem0062, &qM15Frame12, &qM15Frame1C, &qMem01F8,
                                  &qMem0022, &qMem0029, &qMem0190, &qMem01B0, &qActInjectorML41,
                                  &qActAdsorberML41, &qActIacML41, &qActInjectorM15, &qActAdsorberM15,
                                  &qActIacM15, &qAct17M15};
        const TQueryRec &t = *all[index];
        QCOMPARE(int(t.code), code);
        QCOMPARE(int(t.repeat), repeat);
        const QStringList want = bytes.split(QLatin1Char(' '));
        QCOMPARE(int(t.block[0]) + 1, int(want.size())); // the length byte counts the rest
        for (int i = 0; i < kBlockSize; ++i) {
            const int expected = i < want.size() ? want[i].toInt(nullptr, 16) : 0;
            QCOMPARE(int(t.block[static_cast<std::size_t>(i)]), expected);
        }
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
