// The coolant and intake air temperatures: the emulator makes its bytes
// from the sensor's curve, the tester reads them through its display
// table.  Neither is derived from the other, so both are held to points
// published for the sensor and the ECU, and to each other.
#include "Decoders.h"
#include "Encoding.h"

#include <QtTest>

#include <cmath>
#include <limits>

using namespace kalverin;
using namespace kalverin::emu;

namespace {

// The ECU's input: 1 kOhm from 5 V, the ADC at 256 steps to 5 V.
double rawOfOhms(double ohms) { return 256.0 * ohms / (ohms + 1000.0); }
int shown(std::uint8_t raw) { return TempTable[raw]; }

// How far the shown temperature may stray from the true one.  A sound
// sensor's own published band is as wide (at 20 deg C it spans 2.1 to
// 2.9 kOhm, 14 to 22 deg C on the display); the display table reads up to
// 4.5 deg C above the sensor's middle curve between 90 and 100 deg C.
constexpr double kToleranceC = 5;

} // namespace

class TstTempAnchors : public QObject {
    Q_OBJECT
private slots:
    void anchors_data()
    {
        QTest::addColumn<double>("celsius");
        QTest::addColumn<double>("ohmsLow");
        QTest::addColumn<double>("ohmsHigh");
        QTest::addColumn<double>("volts");
        // Workshop data for the 2.5 kOhm NTC coolant sensor of the Bosch
        // family, with its input circuit "5 V through 1.0 kohm resistor in
        // control module" (Saab WIS, Trionic T7 technical data, coolant
        // temperature sensor): temperature, resistance band, approx. volts.
        QTest::newRow("-30") << -30.0 << 20000.0 << 30000.0 << 4.8;
        QTest::newRow("-10") << -10.0 << 7000.0 << 11400.0 << 4.5;
        QTest::newRow("20") << 20.0 << 2100.0 << 2900.0 << 3.6;
        QTest::newRow("40") << 40.0 << 1000.0 << 1300.0 << 2.7;
        QTest::newRow("60") << 60.0 << 565.0 << 670.0 << 1.9;
        QTest::newRow("80") << 80.0 << 295.0 << 365.0 << 1.2;
        QTest::newRow("90") << 90.0 << 240.0 << 260.0 << 1.0;
        QTest::newRow("110") << 110.0 << 140.0 << 160.0 << 0.65;
    }
    void anchors()
    {
        QFETCH(double, celsius);
        QFETCH(double, ohmsLow);
        QFETCH(double, ohmsHigh);
        QFETCH(double, volts);
        const auto c = int(celsius);

        // The emulator: its byte lies in the band a sound sensor gives, and
        // its voltage is the published one to the figure's last digit.
        const std::uint8_t raw = rawOfTemp(celsius);
        QVERIFY2(raw >= std::floor(rawOfOhms(ohmsLow))
                     && raw <= std::ceil(rawOfOhms(ohmsHigh)),
                 qPrintable(QStringLiteral("byte %1").arg(raw)));
        QVERIFY2(std::abs(raw * 5.0 / 256.0 - volts) <= 0.1, qPrintable(QStringLiteral("byte %1").arg(raw)));

        // The tester: the published voltage, and the emulator's byte, show
        // the published temperature within the tolerance.
        const auto atVolts = static_cast<std::uint8_t>(std::lround(volts * 256.0 / 5.0));
        QVERIFY2(std::abs(shown(atVolts) - c) <= kToleranceC, qPrintable(QString::number(shown(atVolts))));
        QVERIFY2(std::abs(shown(raw) - c) <= kToleranceC, qPrintable(QString::number(shown(raw))));
        // ... and across the sensor's band it comes to within a degree of it.
        const int coldest = shown(static_cast<std::uint8_t>(std::ceil(rawOfOhms(ohmsHigh))));
        const int warmest = shown(static_cast<std::uint8_t>(std::floor(rawOfOhms(ohmsLow))));
        QVERIFY2(coldest - 1 <= c && c <= warmest + 1, qPrintable(QStringLiteral("%1 to %2").arg(coldest).arg(warmest)));
    }

    void brokenCircuit()
    {
        // Faults 14 and 15: a sensor shorted to earth reads above about
        // 140 deg C, an open one below about -35 deg C (workshop fault
        // lists for these ECUs).
        QCOMPARE(rawOfSensorOhms(0.0), std::uint8_t(0));
        QCOMPARE(rawOfSensorOhms(std::numeric_limits<double>::infinity()), std::uint8_t(255));
        QVERIFY(shown(0) > 140);
        QVERIFY(shown(255) < -35);
    }

    void roundTrip()
    {
        // Over the range the sensor is published for, what the emulator
        // sends the tester shows within the tolerance, never in a fault's
        // range; the byte falls as the temperature rises, also beyond it.
        for (double t = -30.0; t <= 110.0; t += 0.5) {
            const int s = shown(rawOfTemp(t));
            QVERIFY2(std::abs(s - t) <= kToleranceC, qPrintable(QStringLiteral("%1 shows %2").arg(t).arg(s)));
        }
        for (double t = -60.0; t < 250.0; t += 0.5)
            QVERIFY2(rawOfTemp(t + 0.5) <= rawOfTemp(t), qPrintable(QString::number(t)));
        QVERIFY(rawOfTemp(-60.0) > rawOfTemp(-30.0));
        QVERIFY(rawOfTemp(200.0) < rawOfTemp(110.0));
    }
};

QTEST_GUILESS_MAIN(TstTempAnchors)
#include "tst_tempanchors.moc"
