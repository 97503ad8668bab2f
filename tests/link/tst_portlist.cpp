// The port list of the settings dialog: the two virtual ECUs, the system's
// ports in location order, then a typed device path.
#include "PortList.h"

#include <QSerialPortInfo>
#include <QtTest>

using namespace kalverin;

class TstPortList : public QObject {
    Q_OBJECT
private slots:
    void layout_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("expectedLast");
        QTest::newRow("no typed path") << "" << "";
        QTest::newRow("blank typed path") << "   " << "";
        QTest::newRow("typed path") << "/dev/ttyUSB7" << "/dev/ttyUSB7";
        QTest::newRow("typed path trimmed") << " /dev/ttyS9 " << "/dev/ttyS9";
    }
    void layout()
    {
        QFETCH(QString, typed);
        QFETCH(QString, expectedLast);
        const QList<PortEntry> list = buildPortList(typed);
        QVERIFY(list.size() >= 2);
        QCOMPARE(list[0].caption, QStringLiteral("Virtual ECU ML4.1"));
        QCOMPARE(list[0].virtualEcu, 0);
        QCOMPARE(list[1].caption, QStringLiteral("Virtual ECU M1.5"));
        QCOMPARE(list[1].virtualEcu, 1);

        const int systemPorts = int(QSerialPortInfo::availablePorts().size());
        const int extra = expectedLast.isEmpty() ? 0 : 1;
        QCOMPARE(list.size(), 2 + systemPorts + extra);
        for (int i = 2; i < list.size(); ++i) {
            QCOMPARE(list[i].virtualEcu, -1);
            QVERIFY(!list[i].device.isEmpty());
            QCOMPARE(list[i].caption, list[i].device);
        }
        for (int i = 3; i < 2 + systemPorts; ++i)
            QVERIFY(list[i - 1].device < list[i].device);
        if (extra)
            QCOMPARE(list.last().device, expectedLast);
    }
};

QTEST_GUILESS_MAIN(TstPortList)
#include "tst_portlist.moc"
