// The emulator core through its bytes-in/bytes-out interface.
#include "EcuWire.h"

#include "Decoders.h"
#include "EcuEmulator.h"
#include "Encoding.h"
#include "EngineModel.h"
#include "QueryCatalogue.h"

#include <QtTest>

#include <cmath>
#include <set>

using namespace kalverin;
using namespace kalverin::emu;
using namespace emutest;

// Registers emutest::Bytes with Qt's meta-type system so that queries_data and actuators_data can
// add Bytes columns and QFETCH can read them back.
Q_DECLARE_METATYPE(emutest::Bytes)

namespace {

// Wakes the ECU and takes the identification blocks; returns the counter of
// the last block received.
std::uint8_t connectAndIdent(EcuWire &w, std::vector<Bytes> *idents = nullptr)
{
    // If the wake-up fails, no block is read and the function returns 0.
    if (!w.wake())
        return 0;
    std::uint8_t counter = 0;
    // The first identification block arrives unprompted after the wake-up. Each later block is
    // sent only after the tester acknowledges the one before.
    Bytes b = w.receiveBlock();
    const int n = w.emu.config().identBlocks;
    // The loop stops early on an empty block, so the returned counter belongs to the last block
    // actually received. With three identification blocks, three blocks are read and two
    // acknowledges are sent.
    for (int i = 0; i < n && !b.empty(); ++i) {
        if (idents)
            idents->push_back(b);
        // B[1] of every block is the block counter, and the caller's next query must carry this
        // value plus one.
        counter = b[1];
        // The last block is deliberately left unacknowledged, so the ECU waits for the tester's
        // next block and the caller can send its own query with the returned counter.
        if (i + 1 < n)
            b = w.exchange(queryBytes(qAck), counter);
    }
    return counter;
}

} // namespace

// Each private slot is one QtTest case, and a slot named X_data supplies the table rows that slot
// X runs once per row. The cases drive EcuEmulator either directly or through EcuWire, which
// queues the bytes coming back in w.in, gets them one at a time and reports protocol problems in
// w.fault.
class TstEcuEmulator : public QObject {
    Q_OBJECT
private slots:
    // Runs the handshake case once for each ECU type.
    void handshake_data()
    {
        QTest::addColumn<int>("ecu");
        QTest::newRow("ML4.1") << int(EcuML41);
        QTest::newRow("M1.5") << int(EcuM15);
    }
    void handshake()
    {
        QFETCH(int, ecu);
        EcuEmulator e(defaultConfig(EcuType(ecu)));
        EcuWire w(e);
        // Before any wake-up the ECU is quiet; the adapter still echoes.
        w.put(0x10);
        // Only the adapter echo is queued; an idle ECU adds no complement.
        QCOMPARE(w.in.size(), std::size_t(1));
        QCOMPARE(*w.get(), std::uint8_t(0x10));

        Bytes keys;
        QVERIFY2(w.wake(&keys), qPrintable(w.fault));
        // Both default configurations are expected to send these two key bytes.
        QCOMPARE(keys, (Bytes{0x01, 0x8A}));
        // Right after the second key complement the first block starts.
        QCOMPARE(w.in.size(), std::size_t(1));
        const Bytes first = w.receiveBlock();
        QVERIFY2(w.fault.isEmpty(), qPrintable(w.fault));
        // Block layout as used throughout: B[0] is the length, B[1] the counter, B[2] the title,
        // then data, and the end byte last. The first block always has counter 1.
        QCOMPARE(first[2], title::Ident);
        QCOMPARE(first[1], std::uint8_t(1));
        QCOMPARE(first.back(), kEndByte);
        // The end byte is not acknowledged: the ECU now waits for the tester.
        QVERIFY(w.in.empty());
        // The phase after the first block shows the ECU now expects a block from the tester, which
        // is what connectAndIdent relies on.
        QCOMPARE(e.phase(), EcuEmulator::Phase::TesterBlock);
        QCOMPARE(e.stats().sessions, 1);
    }

    // Works on the emulator without EcuWire, reading takeOutput() to check the gap timing and echo
    // flag of each byte queued.
    void pausesForThePacedLine()
    {
        EmuConfig cfg = defaultConfig(EcuML41);
        cfg.byteDelayMs = 1.5;
        cfg.blockDelayMs = 20;
        cfg.syncDelayMs = 40;
        EcuEmulator e(cfg);
        e.wake(0);
        // A wake-up queues two bytes: the sync byte after syncDelayMs and key byte 1 after
        // byteDelayMs.
        auto out = e.takeOutput();
        QCOMPARE(int(out.size()), 2);
        QCOMPARE(out[0].gapMs, 40.0); // sync
        QCOMPARE(out[1].gapMs, 1.5);  // first key byte
        QVERIFY(!out[0].echo && !out[1].echo);
        // The tester complements key byte 1. The output of that step, which includes key byte 2,
        // is discarded on the next line.
        e.receive(comp(cfg.keyByte1), 0);
        e.takeOutput();
        e.receive(comp(cfg.keyByte2), 0);
        out = e.takeOutput();
        QCOMPARE(int(out.size()), 2);
        QVERIFY(out[0].echo);
        // The adapter first echoes the tester's complement. Only then does the ECU start its first
        // block, after the longer blockDelayMs pause.
        QCOMPARE(out[0].byte, comp(cfg.keyByte2));
        QCOMPARE(out[1].gapMs, 20.0); // block pause before the length byte
        // Complementing the length byte makes the ECU send the next byte of the block, which
        // follows after byteDelayMs, not the block pause.
        e.receive(comp(out[1].byte), 0);
        out = e.takeOutput();
        QCOMPARE(int(out.size()), 2);
        QVERIFY(out[0].echo);
        QCOMPARE(out[1].gapMs, 1.5); // inter-byte time
    }

    void wrongKeyComplementDropsTheSession()
    {
        EcuEmulator e(defaultConfig(EcuML41));
        EcuWire w(e);
        e.wake(0);
        // pump moves the bytes the emulator has queued into w.in, so the sync byte and key byte 1
        // can be read.
        w.pump();
        QCOMPARE(*w.get(), std::uint8_t(0x55));
        const std::uint8_t key = *w.get();
        // Sending the key byte itself, and not its complement, must end the handshake and count
        // one protocol error.
        w.put(key); // not the complement
        QCOMPARE(*w.get(), key); // echo only, no second key byte
        QVERIFY(w.in.empty());
        QCOMPARE(e.phase(), EcuEmulator::Phase::Idle);
        QCOMPARE(e.stats().protocolErrors, 1);
        // A new wake-up starts over.
        QVERIFY2(w.wake(), qPrintable(w.fault));
    }

    void resetInsideABlockStartsOver()
    {
        EcuEmulator e(defaultConfig(EcuM15));
        EcuWire w(e);
        QVERIFY(w.wake());
        // Reading the length byte without complementing it leaves the ECU in the middle of a block
        // when the reset hits.
        QVERIFY(w.get()); // length byte of the first block, not acknowledged
        e.lineReset();
        // After the reset the ECU answers nothing, and the byte comes back only as the adapter
        // echo.
        w.put(0xAA);
        QCOMPARE(*w.get(), std::uint8_t(0xAA));
        QVERIFY(w.in.empty());
        QVERIFY2(w.wake(), qPrintable(w.fault));
        QCOMPARE(w.receiveBlock()[2], title::Ident);
    }

    // The four expected strings per row follow the order of the comma-separated ident argument. In
    // the custom row the spaces in "1 2 3 4" are dropped and the digits regrouped as "1 234".
    void identification_data()
    {
        QTest::addColumn<int>("ecu");
        QTest::addColumn<QString>("identArg");
        QTest::addColumn<QString>("bosch");
        QTest::addColumn<QString>("eprom");
        QTest::addColumn<QString>("alpha");
        QTest::addColumn<QString>("gm");
        QTest::newRow("ML4.1 default") << int(EcuML41) << QString() << "0 261 200 104"
                                       << "1 267 357 001" << "XA" << "90 000 001";
        QTest::newRow("M1.5 default") << int(EcuM15) << QString() << "0 261 200 001"
                                      << "1 267 357 002" << "XB" << "90 000 002";
        // Nine characters: the tester's grouping starts with a space.
        QTest::newRow("custom") << int(EcuML41) << "026120010,1 2 3 4,QZ,123456"
                                << " 026 120 010" << "1 234" << "QZ" << " 123 456";
    }
    void identification()
    {
        QFETCH(int, ecu);
        QFETCH(QString, identArg);
        EmuConfig c = defaultConfig(EcuType(ecu));
        if (!identArg.isEmpty()) {
            QString err;
            // An empty identArg keeps the type's default identification, so parsing only happens
            // for the custom row.
            QVERIFY2(parseIdent(identArg, &c.ident, &err), qPrintable(err));
        }
        EcuEmulator e(c);
        EcuWire w(e);
        std::vector<Bytes> idents;
        connectAndIdent(w, &idents);
        QVERIFY2(w.fault.isEmpty(), qPrintable(w.fault));
        // The default configuration is expected to produce exactly three identification blocks.
        QCOMPARE(int(idents.size()), 3);
        for (const Bytes &b : idents)
            QCOMPARE(b[2], title::Ident);
        QTEST(identText(idents[0]), "bosch");
        QTEST(identText(idents[1]), "eprom");
        // Block 3: reversed text without spaces, alpha code first.
        QString s;
        // idents[2][0] equals the index of the end byte, so this loop covers data bytes B[3] up to
        // the byte before it. Prepending reverses them, so the last data bytes come first in s.
        for (int i = 3; i < idents[2][0]; ++i)
            s.prepend(QChar(idents[2][std::size_t(i)]));
        QTEST(s.left(2), "alpha");
        Bytes rest(idents[2].begin(), idents[2].end());
        // Removes the two bytes just before the end byte, which hold the alpha code.
        rest.erase(rest.end() - 3, rest.end() - 1); // drop the alpha code bytes (last data bytes)
        // The length byte is lowered by the two removed bytes, so identText sees a consistent
        // block.
        rest[0] = std::uint8_t(rest[0] - 2);
        QTEST(identText(rest), "gm");
        // After the identification an acknowledge gets an acknowledge.
        const Bytes ack = w.exchange(queryBytes(qAck), idents[2][1]);
        // The ECU acknowledges with a four-byte block: length 3, counter, title 0x09 and end byte.
        // The counter is the last ECU counter plus two, since the tester's acknowledge used plus
        // one.
        QCOMPARE(ack, (Bytes{0x03, std::uint8_t(idents[2][1] + 2), 0x09, 0x03}));
    }

    // The ECU counter is the tester's counter plus one modulo 256, so 0xFF wraps to 0x00.
    void counters_data()
    {
        QTest::addColumn<int>("testerCounter");
        QTest::addColumn<int>("ecuCounter");
        QTest::newRow("2A") << 0x2A << 0x2B;
        QTest::newRow("FF wraps") << 0xFF << 0x00;
    }
    void counters()
    {
        QFETCH(int, testerCounter);
        EcuEmulator e(defaultConfig(EcuML41));
        EcuWire w(e);
        connectAndIdent(w);
        Bytes q = queryBytes(qAck);
        // Overwriting the counter shows that the ECU follows whatever counter the tester sends,
        // not its own running count.
        q[1] = std::uint8_t(testerCounter);
        QVERIFY(w.sendBlock(q));
        QCOMPARE(int(w.receiveBlock()[1]), ecuCounter_(testerCounter));
        QFETCH(int, ecuCounter);
        // Checks the helper against the table value, so that a wrong helper cannot pass the
        // comparison above.
        QCOMPARE(ecuCounter_(testerCounter), ecuCounter);
    }

    // Each row gives a query, the title expected in the answer and the number of data bytes in it.
    // Queries an ECU type does not support are expected to get a plain acknowledge (0x09) with no
    // data.
    void queries_data()
    {
        QTest::addColumn<int>("ecu");
        QTest::addColumn<Bytes>("query");
        QTest::addColumn<int>("title");
        QTest::addColumn<int>("dataBytes");
        // Converts the catalogue entry into raw query bytes, so rows built with the helper and
        // rows typed as bytes share one column type.
        auto row = [](const char *name, EcuType ecu, const TQueryRec &q, int t, int n) {
            QTest::newRow(name) << int(ecu) << queryBytes(q) << t << n;
        };
        row("ML4.1 ack", EcuML41, qAck, 0x09, 0);
        row("ML4.1 channel 0", EcuML41, qChannel0, 0xFB, 2);
        row("ML4.1 channel 1", EcuML41, qChannel1, 0xFB, 2);
        row("ML4.1 channel 2", EcuML41, qChannel2, 0xFB, 2);
        row("ML4.1 channel 3", EcuML41, qChannel3, 0xFB, 2);
        row("ML4.1 channel 4", EcuML41, qChannel4, 0xFB, 2);
        row("ML4.1 channel 5", EcuML41, qChannel5, 0xFB, 2);
        row("ML4.1 channel 7", EcuML41, qChannel7, 0xFB, 2);
        row("ML4.1 mem 003A", EcuML41, qMem003A, 0xFE, 1);
        row("ML4.1 mem 0020", EcuML41, qMem0020, 0xFE, 1);
        row("ML4.1 mem 0042", EcuML41, qMem0042, 0xFE, 1);
        row("ML4.1 mem 0062", EcuML41, qMem0062, 0xFE, 2);
        row("ML4.1 mem 0022", EcuML41, qMem0022, 0xFE, 1);
        row("ML4.1 mem 0029", EcuML41, qMem0029, 0xFE, 1);
        row("ML4.1 mem 0190", EcuML41, qMem0190, 0xFE, 1);
        row("ML4.1 mem 01B0", EcuML41, qMem01B0, 0xFE, 1);
        row("ML4.1 fault read", EcuML41, qFaultRead, 0xFC, 25);
        // The answer carries as many data bytes as the EPROM read asks for.
        row("ML4.1 EPROM read", EcuML41, epromReadQuery(13, 0x0100), 0xFD, 13);
        row("ML4.1 knows no frame 12", EcuML41, qM15Frame12, 0x09, 0);
        row("M1.5 frame 12", EcuM15, qM15Frame12, 0xF4, 13);
        row("M1.5 frame 1C", EcuM15, qM15Frame1C, 0xEE, 7);
        row("M1.5 mem 01F8", EcuM15, qMem01F8, 0xFE, 1);
        row("M1.5 fault read", EcuM15, qFaultRead, 0xFC, 25);
        row("M1.5 EPROM read", EcuM15, epromReadQuery(32, 0x2000), 0xFD, 32);
        row("M1.5 knows no channels", EcuM15, qChannel3, 0x09, 0);
        QTest::newRow("unknown title") << int(EcuM15) << Bytes{0x03, 0x00, 0x42, 0x03} << 0x09 << 0;
        // A memory read asking for 33 bytes is expected to get only an acknowledge, not a memory
        // answer.
        QTest::newRow("memory read of 33 bytes")
            << int(EcuML41) << Bytes{0x06, 0x00, 0x01, 33, 0x00, 0x00, 0x03} << 0x09 << 0;
    }
    void queries()
    {
        QFETCH(int, ecu);
        QFETCH(Bytes, query);
        QFETCH(int, title);
        QFETCH(int, dataBytes);
        EcuEmulator e(defaultConfig(EcuType(ecu)));
        EcuWire w(e);
        const std::uint8_t c = connectAndIdent(w);
        const Bytes a = w.exchange(query, c);
        QVERIFY2(w.fault.isEmpty(), qPrintable(w.fault));
        QCOMPARE(int(a[2]), title);
        // The length byte does not count itself. An ack block of 4 bytes has length 3, and an
        // answer with 2 data bytes has length 5 and 6 bytes in all.
        QCOMPARE(int(a[0]), dataBytes + 3);
        QCOMPARE(int(a.size()), dataBytes + 4);
        QCOMPARE(a.back(), kEndByte);
        // The tester's query used c + 1, so the ECU's answer carries c + 2.
        QCOMPARE(a[1], std::uint8_t(c + 2));
        // Channel 7 is excluded because its B[3] holds the ignition value, as the next test
        // checks.
        if (title == 0xFB && query[3] != 7)
            QCOMPARE(a[3], query[3]); // channel number first, value at B[4]
        // The dialogue goes on: the next acknowledge is answered.
        QCOMPARE(w.exchange(queryBytes(qAck), a[1])[2], title::Ack);
    }

    void channelSevenCarriesIgnitionAtByteThree()
    {
        EcuEmulator e(defaultConfig(EcuML41));
        EcuWire w(e);
        // w.now sets the emulator's clock in milliseconds; 5 s is before the first throttle blip
        // at 10 s.
        w.now = 5000; // idle, no blip
        const std::uint8_t c = connectAndIdent(w);
        const Bytes a = w.exchange(queryBytes(qChannel7), c);
        // ignOfRaw turns the raw byte into degrees; idle advance is expected between 5 and 15.
        const int deg = ignOfRaw(a[3]);
        QVERIFY2(deg >= 5 && deg <= 15, qPrintable(QString::number(deg)));
    }

    void liveValuesArePlausible_data()
    {
        QTest::addColumn<int>("ecu");
        QTest::newRow("ML4.1") << int(EcuML41);
        QTest::newRow("M1.5") << int(EcuM15);
    }
    void liveValuesArePlausible()
    {
        // Decoded with the tester's formulas, typed here from its tables.
        QFETCH(int, ecu);
        EcuEmulator e(defaultConfig(EcuType(ecu)));
        EcuWire w(e);
        // 300 s is the point at which the engine counts as warm, so the lambda loop and the tank
        // vent are expected to be active.
        w.now = 300'000; // warm engine, between two blips (blips at 10 s, 30 s, ...)
        std::uint8_t c = connectAndIdent(w);
        // Each call carries the returned counter forward, so consecutive queries keep the counter
        // sequence valid.
        auto ask = [&](const TQueryRec &q) {
            Bytes a = w.exchange(queryBytes(q), c);
            c = a[1];
            return a;
        };
        double rpm, bat, ct, inj, ign;
        int tps;
        if (ecu == EcuML41) {
            // Decoding examples: an rpm raw value of 21 gives 840 rpm, and a battery raw value of
            // 204 gives 204 / 15 + 0.4 = 14.0 V.
            rpm = ask(qMem003A)[3] * 40.0;
            bat = ask(qChannel1)[4] / 15.0 + 0.4;
            ct = TempTable[ask(qChannel3)[4]];
            const Bytes i = ask(qMem0062);
            // The injection word is stored inverted. A word of 63535 gives (65535 − 63535) × 0.3 /
            // 250 = 2.4 ms.
            inj = (65535 - (i[3] * 256 + i[4])) * 0.3 / 250;
            ign = ignOfRaw(ask(qChannel7)[3]);
            // The throttle switch state is in the low two bits, and 2 is expected at idle.
            tps = ask(qMem0020)[3] & 3;
            // This is a fresh exchange, so it also advances the counter.
            QCOMPARE(ask(qMem0020)[3] & 0x20, 0); // oxygen sensor present
            QCOMPARE(ask(qMem0029)[3] & 0x20, 0x20); // lambda loop closed when warm
        } else {
            const Bytes f = ask(qM15Frame12);
            rpm = f[13] * 40.0;
            bat = f[4] / 15.0 + 0.4;
            ct = TempTable[f[6]];
            ign = ignOfRaw(f[15]);
            tps = f[11] & 3;
            QCOMPARE(f[11] & 0x20, 0x20);
            const Bytes g = ask(qM15Frame1C);
            // Bit 7 of B[4] is masked off. A 15-bit value of 1200 gives 1200 / 500 = 2.4 ms.
            inj = ((g[4] & 0x7F) * 256 + g[5]) / 500.0;
            QVERIFY(g[9] > 0); // tank vent working when warm
            QCOMPARE(ask(qMem01F8)[3] & 0x04, 0x04); // fuel pump on
        }
        QVERIFY2(rpm >= 760 && rpm <= 960, qPrintable(QString::number(rpm)));
        QVERIFY2(bat >= 13.5 && bat <= 14.5, qPrintable(QString::number(bat)));
        QVERIFY2(ct >= 85 && ct <= 95, qPrintable(QString::number(ct)));
        QVERIFY2(inj >= 1.5 && inj <= 4.0, qPrintable(QString::number(inj)));
        QVERIFY2(ign >= 5 && ign <= 15, qPrintable(QString::number(ign)));
        QCOMPARE(tps, 2); // idle
    }

    void faultMemory_data()
    {
        // Selects whether the 25 fault bytes come in one answer block or as 13 + 12 bytes in two
        // blocks.
        QTest::addColumn<bool>("split");
        QTest::newRow("one block") << false;
        QTest::newRow("13 + 12 bytes") << true;
    }
    void faultMemory()
    {
        QFETCH(bool, split);
        EmuConfig cfg = defaultConfig(EcuML41);
        cfg.splitFaults = split;
        EcuEmulator e(cfg);
        EcuWire w(e);
        std::uint8_t c = connectAndIdent(w);
        auto readSet = [&](Bytes *bytes) {
            Bytes a = w.exchange(queryBytes(qFaultRead), c);
            c = a[1];
            QCOMPARE(a[2], title::FaultAnswer);
            // Length is data + 3: 25 data bytes give 28, and 13 give 16.
            QCOMPARE(int(a[0]), split ? 16 : 28);
            // Keeps only the data bytes, dropping the length, counter, title and end byte.
            bytes->assign(a.begin() + 3, a.end() - 1);
            if (split) {
                // The rest follows as the next block, whatever the tester asks.
                a = w.exchange(queryBytes(qAck), c);
                c = a[1];
                QCOMPARE(a[2], title::FaultAnswer);
                QCOMPARE(int(a[0]), 15);
                bytes->insert(bytes->end(), a.begin() + 3, a.end() - 1);
            }
            // Nothing left over: an acknowledge is answered by one.
            a = w.exchange(queryBytes(qAck), c);
            c = a[1];
            QCOMPARE(a[2], title::Ack);
        };
        Bytes set;
        readSet(&set);
        QCOMPARE(int(set.size()), 25);
        const auto def = defaultFaults();
        // The set holds five entries of five bytes each; bytes 2 and 3 of each entry are not
        // checked. Positions beyond the default list are expected to match a default-constructed
        // FaultEntry.
        for (std::size_t i = 0; i < 5; ++i) {
            const FaultEntry f = i < def.size() ? def[i] : FaultEntry{};
            QCOMPARE(set[i * 5], f.code);
            QCOMPARE(set[i * 5 + 1], f.status);
            QCOMPARE(set[i * 5 + 4], f.count);
        }
        // Erasing is answered with an acknowledge and empties the emulator's fault list. The
        // following read is then expected to return 25 zero bytes.
        const Bytes ack = w.exchange(queryBytes(qFaultErase), c);
        c = ack[1];
        QCOMPARE(ack[2], title::Ack);
        QVERIFY(e.faults().empty());
        readSet(&set);
        QCOMPARE(set, Bytes(25, 0));
    }

    void eprom_data()
    {
        QTest::addColumn<int>("ecu");
        QTest::newRow("ML4.1") << int(EcuML41);
        QTest::newRow("M1.5") << int(EcuM15);
    }
    void eprom()
    {
        QFETCH(int, ecu);
        const EcuType type = EcuType(ecu);
        EcuEmulator e(defaultConfig(type));
        EcuWire w(e);
        std::uint8_t c = connectAndIdent(w);
        QByteArray got;
        // epromReadPlan gives the sequence of read queries. q.block[3] is the byte count each
        // query asks for, so each answer's length byte is that count plus 3.
        for (const TQueryRec &q : epromReadPlan(type)) {
            const Bytes a = w.exchange(queryBytes(q), c);
            QCOMPARE(a[2], title::EpromAnswer);
            QCOMPARE(a[0], std::uint8_t(q.block[3] + 3));
            c = a[1];
            got.append(reinterpret_cast<const char *>(a.data() + 3), a[0] - 3);
        }
        QVERIFY2(w.fault.isEmpty(), qPrintable(w.fault));
        // The reads together must cover the whole image exactly once. Matching both e.eprom() and
        // patternEprom shows the default image is the generated pattern.
        QCOMPARE(got.size(), kEpromSize);
        QVERIFY(got == e.eprom());
        QVERIFY(got == patternEprom(type));
    }

    void patternHasNoTwoReadsAlike_data()
    {
        QTest::addColumn<int>("ecu");
        QTest::addColumn<int>("chunk");
        QTest::newRow("ML4.1, 13 bytes") << int(EcuML41) << 13;
        QTest::newRow("M1.5, 32 bytes") << int(EcuM15) << 32;
    }
    // Every aligned chunk of the read size must be unique, so a read served from the wrong address
    // shows up as wrong data.
    void patternHasNoTwoReadsAlike()
    {
        QFETCH(int, ecu);
        QFETCH(int, chunk);
        const QByteArray img = patternEprom(EcuType(ecu));
        QCOMPARE(img.size(), kEpromSize);
        std::set<QByteArray> seen;
        // The condition a + chunk <= size skips a trailing partial chunk.
        for (int a = 0; a + chunk <= img.size(); a += chunk)
            QVERIFY2(seen.insert(img.mid(a, chunk)).second, qPrintable(QString::number(a)));
        // Every byte value occurs: not a trivial filler.
        std::set<char> values(img.begin(), img.end());
        QCOMPARE(int(values.size()), 256);
        // Generating the pattern twice must give the same image.
        QVERIFY(patternEprom(EcuType(ecu)) == img);
    }

    void epromFromFileAndAddressWindow()
    {
        EmuConfig cfg = defaultConfig(EcuM15);
        cfg.eprom = QByteArray(kEpromSize, '\0');
        for (int i = 0; i < kEpromSize; ++i)
            cfg.eprom[i] = char(i * 3 + (i >> 8));
        EcuEmulator e(cfg);
        EcuWire w(e);
        const std::uint8_t c = connectAndIdent(w);
        // M1.5 image starts at 0x2000: address 0x2010 is image offset 0x10.
        const Bytes a = w.exchange(queryBytes(epromReadQuery(4, 0x2010)), c);
        QCOMPARE(Bytes(a.begin() + 3, a.end() - 1),
                 (Bytes{std::uint8_t(cfg.eprom[0x10]), std::uint8_t(cfg.eprom[0x11]),
                        std::uint8_t(cfg.eprom[0x12]), std::uint8_t(cfg.eprom[0x13])}));
    }

    // Each row gives an actuator query and the number and name the emulator is expected to record
    // for it.
    void actuators_data()
    {
        QTest::addColumn<int>("ecu");
        QTest::addColumn<Bytes>("query");
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("name");
        QTest::newRow("ML4.1 injector") << int(EcuML41) << queryBytes(qActInjectorML41) << 0x0E << "injector";
        QTest::newRow("ML4.1 adsorber") << int(EcuML41) << queryBytes(qActAdsorberML41) << 0x1F << "tank vent valve";
        QTest::newRow("ML4.1 IAC") << int(EcuML41) << queryBytes(qActIacML41) << 0x21 << "idle air control valve";
        QTest::newRow("M1.5 injector") << int(EcuM15) << queryBytes(qActInjectorM15) << 0x10 << "injector";
        QTest::newRow("M1.5 adsorber") << int(EcuM15) << queryBytes(qActAdsorberM15) << 0x05 << "tank vent valve";
        QTest::newRow("M1.5 IAC") << int(EcuM15) << queryBytes(qActIacM15) << 0x04 << "idle air control valve";
    }
    void actuators()
    {
        QFETCH(int, ecu);
        QFETCH(Bytes, query);
        EcuEmulator e(defaultConfig(EcuType(ecu)));
        QStringList notes;
        // Collects every note the emulator emits, so the test can check that exactly one note
        // names the actuator.
        e.setNoteSink([&](const QString &n) { notes << n; });
        EcuWire w(e);
        std::uint8_t c = connectAndIdent(w);
        // The actuator query is answered with an acknowledge, and one more acknowledge exchange
        // follows before the record is inspected.
        Bytes a = w.exchange(query, c);
        QCOMPARE(a[2], title::Ack);
        a = w.exchange(queryBytes(qAck), a[1]);
        const auto rec = e.actuators();
        QCOMPARE(int(rec.size()), 1);
        QTEST(int(rec[0].number), "number");
        QTEST(rec[0].name, "name");
        QCOMPARE(notes.size(), 1);
        QVERIFY(notes[0].contains(rec[0].name));
    }

    void trace()
    {
        EcuEmulator e(defaultConfig(EcuML41));
        QList<QPair<bool, QByteArray>> log;
        // The sink receives every whole block with its direction. The timestamp argument is
        // ignored.
        e.setTraceSink([&](bool fromEcu, const QByteArray &b, qint64) { log.append({fromEcu, b}); });
        EcuWire w(e);
        const std::uint8_t c = connectAndIdent(w);
        w.exchange(queryBytes(qMem003A), c);
        // Three identification blocks, two acknowledges, the query, its answer.
        QCOMPARE(log.size(), 7);
        // Blocks alternate from ECU to tester, so ECU blocks are at even indices.
        for (int i = 0; i < 7; ++i)
            QCOMPARE(log[i].first, i % 2 == 0);
        // The logged query is length 6, counter c + 1, title 01, count 01, address 003a and end
        // byte 03. For example, c = 5 gives "06060101003a03".
        QCOMPARE(log[5].second.toHex(), QByteArray("06") + QByteArray::number(c + 1, 16).rightJustified(2, '0') + "0101003a03");
        QCOMPARE(quint8(log[6].second[2]), title::MemoryAnswer);
    }

    // ---- deliberate line faults --------------------------------------

    void silentAfter()
    {
        EmuConfig cfg = defaultConfig(EcuML41);
        // The ECU stops sending after its fourth block of the session.
        cfg.silentAfter = 4;
        EcuEmulator e(cfg);
        EcuWire w(e);
        std::uint8_t c = connectAndIdent(w); // blocks 1..3
        Bytes a = w.exchange(queryBytes(qAck), c); // block 4
        QCOMPARE(a[2], title::Ack);
        Bytes q = queryBytes(qAck);
        q[1] = std::uint8_t(a[1] + 1);
        QVERIFY(w.sendBlock(q)); // echoes and complements still come
        QVERIFY(w.in.empty());   // but no block 5
        w.put(0x77);
        QCOMPARE(*w.get(), std::uint8_t(0x77)); // the adapter keeps echoing
        QVERIFY(w.in.empty());
        // A new wake-up brings a fresh session with its own count.
        QVERIFY2(w.wake(), qPrintable(w.fault));
        QCOMPARE(w.receiveBlock()[2], title::Ident);
    }

    void cutBlock()
    {
        EmuConfig cfg = defaultConfig(EcuML41);
        // The ECU's second block is cut off after the counter byte, and the phase then turns to
        // Silent.
        cfg.cutBlock = 2;
        EcuEmulator e(cfg);
        EcuWire w(e);
        QVERIFY(w.wake());
        const Bytes first = w.receiveBlock();
        Bytes q = queryBytes(qAck);
        q[1] = std::uint8_t(first[1] + 1);
        QVERIFY(w.sendBlock(q));
        // The tester must complement each byte of the ECU's block, including the length and the
        // counter, to get the next one.
        const std::uint8_t len = *w.get();
        w.put(comp(len));
        QCOMPARE(*w.get(), comp(len));
        const std::uint8_t counter = *w.get();
        QCOMPARE(counter, std::uint8_t(q[1] + 1));
        w.put(comp(counter));
        QCOMPARE(*w.get(), comp(counter));
        QVERIFY(w.in.empty()); // no title byte
        QCOMPARE(e.phase(), EcuEmulator::Phase::Silent);
    }

    void longBlock()
    {
        EmuConfig cfg = defaultConfig(EcuM15);
        // The first block is stretched so that its length byte reads 40, giving 41 bytes in all.
        cfg.longBlock = 1;
        EcuEmulator e(cfg);
        EcuWire w(e);
        QVERIFY(w.wake());
        QCOMPARE(w.in.front(), std::uint8_t(40));
        const Bytes b = w.receiveBlock(); // a tester that copes with it
        QVERIFY2(w.fault.isEmpty(), qPrintable(w.fault));
        QCOMPARE(int(b.size()), 41);
        QCOMPARE(b.back(), kEndByte);
    }

    void wrongComplement()
    {
        EmuConfig cfg = defaultConfig(EcuML41);
        // The second tester block gets wrong complements for its bytes.
        cfg.wrongComplement = 2;
        // Tester block 1 is acknowledged properly, block 2 is not.
        EcuEmulator e2(cfg);
        EcuWire w2(e2);
        QVERIFY(w2.wake());
        Bytes b = w2.receiveBlock();
        Bytes q = queryBytes(qAck);
        q[1] = std::uint8_t(b[1] + 1);
        QVERIFY(w2.sendBlock(q)); // block 1 fine
        b = w2.receiveBlock();
        q[1] = std::uint8_t(b[1] + 1);
        // Each of the first three bytes comes back as an echo followed by a value that is not its
        // complement.
        for (int i = 0; i < 3; ++i) {
            w2.put(q[std::size_t(i)]);
            QCOMPARE(*w2.get(), q[std::size_t(i)]);
            const std::uint8_t cpl = *w2.get();
            QVERIFY(cpl != comp(q[std::size_t(i)]));
        }
        // The end byte is not complemented, so only the echo comes back.
        w2.put(q[3]);
        QCOMPARE(*w2.get(), q[3]);
        // The ECU itself goes on.
        QCOMPARE(w2.receiveBlock()[2], title::Ident);
    }

    void dropEcho()
    {
        EmuConfig cfg = defaultConfig(EcuML41);
        // The adapter echo is dropped for the first tester block only.
        cfg.dropEcho = 1;
        EcuEmulator e(cfg);
        EcuWire w(e);
        QVERIFY(w.wake());
        const Bytes b = w.receiveBlock();
        Bytes q = queryBytes(qAck);
        q[1] = std::uint8_t(b[1] + 1);
        for (int i = 0; i < 3; ++i) {
            w.put(q[std::size_t(i)]);
            QCOMPARE(w.in.size(), std::size_t(1)); // the complement alone
            QCOMPARE(*w.get(), comp(q[std::size_t(i)]));
        }
        w.put(q[3]);
        // isEcho marks which queued bytes are echoes. After the end byte the front byte already
        // belongs to the ECU's next block.
        QVERIFY(!w.isEcho.front()); // straight to the next block, no echo
        QCOMPARE(w.receiveBlock()[2], title::Ident);
        // Tester block 2 is echoed again.
        Bytes q2 = queryBytes(qAck);
        q2[1] = 7;
        QVERIFY2(w.sendBlock(q2), qPrintable(w.fault));
    }

    void repeatSync()
    {
        EmuConfig cfg = defaultConfig(EcuML41);
        // The sync byte is sent twice before key byte 1.
        cfg.repeatSync = true;
        EcuEmulator e(cfg);
        EcuWire w(e);
        e.wake(0);
        w.pump();
        QCOMPARE(*w.get(), std::uint8_t(0x55));
        QCOMPARE(*w.get(), std::uint8_t(0x55));
        QCOMPARE(*w.get(), cfg.keyByte1);
    }

    void idleTimeout_data()
    {
        QTest::addColumn<double>("timeout");
        QTest::addColumn<int>("pauseMs");
        QTest::addColumn<bool>("answered");
        // A pause exactly equal to the timeout is still answered, and one millisecond more drops
        // the session. A timeout of 0 keeps the session alive even after an hour.
        QTest::newRow("within") << 1100.0 << 1100 << true;
        QTest::newRow("too late") << 1100.0 << 1101 << false;
        QTest::newRow("never") << 0.0 << 3'600'000 << true;
    }
    void idleTimeout()
    {
        QFETCH(double, timeout);
        QFETCH(int, pauseMs);
        QFETCH(bool, answered);
        EmuConfig cfg = defaultConfig(EcuML41);
        cfg.idleTimeoutMs = timeout;
        EcuEmulator e(cfg);
        EcuWire w(e);
        // The clock starts above zero so that the pause is measured from a nonzero time.
        w.now = 1000;
        const std::uint8_t c = connectAndIdent(w);
        // The clock moves on only between the last identification block and the first byte of the
        // tester's next block.
        w.now += pauseMs;
        Bytes q = queryBytes(qAck);
        q[1] = std::uint8_t(c + 1);
        w.put(q[0]);
        QCOMPARE(*w.get(), q[0]); // the adapter echoes in any case
        QCOMPARE(!w.in.empty(), answered); // the complement only from a live ECU
        QCOMPARE(e.phase() == EcuEmulator::Phase::Idle, !answered);
    }

    void injectedSilence()
    {
        EcuEmulator e(defaultConfig(EcuML41));
        EcuWire w(e);
        const std::uint8_t c = connectAndIdent(w);
        // While silent, the ECU answers neither block bytes nor a wake-up. Clearing the flag makes
        // a normal wake-up work again.
        e.setSilent(true);
        Bytes q = queryBytes(qAck);
        q[1] = std::uint8_t(c + 1);
        w.put(q[0]);
        QCOMPARE(*w.get(), q[0]);
        QVERIFY(w.in.empty());
        e.wake(0);
        w.pump();
        QVERIFY(w.in.empty()); // no sync while silent
        e.setSilent(false);
        QVERIFY2(w.wake(), qPrintable(w.fault));
    }

    // ---- encodings -------------------------------------------------------

    void encodingRoundTrip_data()
    {
        // Each row is a quantity kind and a value that must survive encoding by the matching rawOf
        // function and decoding by the tester's formula within one raw step.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<double>("value");
        // value, decoded back by the tester's formula, within one raw step
        for (double v : {0.0, 800.0, 850.0, 2400.0, 6000.0, 10200.0})
            QTest::addRow("rpm %g", v) << "rpm" << v;
        for (double v : {-83.0, -1.0, 0.0, 10.0, 27.5, 60.0, 108.0})
            QTest::addRow("ign %g", v) << "ign" << v;
        // temperatures: within the sensor's published range, to the
        // tolerance the anchor test holds both sides to
        for (double v : {-30.0, -20.0, 0.0, 20.0, 55.5, 90.0, 110.0})
            QTest::addRow("temp %g", v) << "temp" << v;
        for (double v : {0.0, 1.2, 2.5, 4.98})
            QTest::addRow("volts %g", v) << "volts" << v;
        for (double v : {5.0, 12.0, 14.0, 17.4})
            QTest::addRow("battery %g", v) << "battery" << v;
        for (double v : {0.0, 100.0, 450.0, 800.0, 1241.0})
            QTest::addRow("o2 %g", v) << "o2" << v;
        for (double v : {0.0, 1.6, 12.75})
            QTest::addRow("torque %g", v) << "torque" << v;
        for (double v : {0.0, 30.0, 99.6})
            QTest::addRow("vent %g", v) << "vent" << v;
        for (double v : {0.0, 0.6, 2.4, 26.0, 78.642})
            QTest::addRow("inj ML4.1 %g", v) << "injML" << v;
        for (double v : {0.0, 0.6, 2.4, 26.0, 65.0})
            QTest::addRow("inj M1.5 %g", v) << "injM" << v;
    }
    void encodingRoundTrip()
    {
        QFETCH(QString, kind);
        QFETCH(double, value);
        double decoded = 0, step = 0;
        if (kind == "rpm") {
            decoded = rawOfRpm(value) * 40.0;
            step = 40;
        } else if (kind == "ign") {
            const std::uint8_t r = rawOfIgn(value);
            // ignOfRaw(0) is 10, not what the formula below would give (108), so the encoder must
            // never produce raw 0.
            QVERIFY(r != 0);
            // Examples: r = 145 gives 0°, r = 146 gives −1° and r = 255 gives −83°, matching the
            // table points checked in tables().
            decoded = std::floor((435.0 - 3.0 * r) / 4.0);
            step = 1;
        } else if (kind == "temp") {
            decoded = TempTable[rawOfTemp(value)];
            step = 5;
        } else if (kind == "volts") {
            decoded = rawOfVolts5(value) * 5.0 / 256.0;
            step = 5.0 / 256;
        } else if (kind == "battery") {
            decoded = rawOfBattery(value) / 15.0 + 0.4;
            step = 1.0 / 15;
        } else if (kind == "o2") {
            // Raw O2 steps are 4.87 mV, rounded to whole millivolts.
            decoded = std::nearbyint(rawOfO2(value) * 4.87);
            step = 4.87;
        } else if (kind == "torque") {
            decoded = rawOfTorqueMs(value) * 0.05;
            step = 0.05;
        } else if (kind == "vent") {
            decoded = rawOfPercent(value) * 100.0 / 256.0;
            step = 100.0 / 256;
        } else if (kind == "injML") {
            const std::uint16_t wv = ml41InjectionWord(value);
            const int b3 = wv >> 8, b4 = wv & 0xFF;
            decoded = (65535 - (b3 * 256 + b4)) * 0.3 / 250;
            step = 0.3 / 250;
        } else if (kind == "injM") {
            const std::uint16_t wv = m15InjectionWord(value);
            const int b4 = (wv >> 8) | 0x80, b5 = wv & 0xFF; // the tester ignores bit 7
            decoded = ((b4 & 0x7F) * 256 + b5) / 500.0;
            step = 1.0 / 500;
        }
        // The extra 1e-9 absorbs floating-point error when the difference is exactly one step.
        QVERIFY2(std::abs(decoded - value) <= step + 1e-9,
                 qPrintable(QStringLiteral("%1 -> %2").arg(value).arg(decoded)));
    }

    void tables()
    {
        // Points of the tester's tables, typed from its description.
        QCOMPARE(ignOfRaw(0), 10);
        QCOMPARE(ignOfRaw(1), 108);
        QCOMPARE(ignOfRaw(144), 0);
        QCOMPARE(ignOfRaw(145), 0);
        QCOMPARE(ignOfRaw(146), -1);
        QCOMPARE(ignOfRaw(255), -83);
        QCOMPARE(TempTable[0], 197);
        QCOMPARE(TempTable[214], 1);
        QCOMPARE(TempTable[215], 0);
        QCOMPARE(TempTable[217], 0);
        QCOMPARE(TempTable[255], -38);
        // The temperature table must never rise as the raw value grows, so each temperature has
        // one contiguous range of raw values.
        for (std::size_t r = 1; r < 256; ++r)
            QVERIFY(TempTable[r] <= TempTable[r - 1]);
    }

    void engineModel()
    {
        EngineModel m(7);
        double minRpm = 1e9, maxRpm = 0;
        int blipSamples = 0;
        int o2Switches = 0;
        bool lastRich = false;
        // The model is sampled every 0.1 s for ten minutes, 6000 samples in all.
        for (double t = 0; t < 600; t += 0.1) {
            const EngineState s = m.at(t);
            minRpm = std::min(minRpm, s.rpm);
            maxRpm = std::max(maxRpm, s.rpm);
            if (s.throttle == Throttle::Mid)
                ++blipSamples;
            // Only the warm phase after 400 s is checked, where the lambda loop must be closed
            // except during blips.
            if (t > 400) {
                const bool rich = s.o2mV > 450;
                // The first sample after 400 s only sets lastRich, so no false switch is counted.
                if (t > 400.05 && rich != lastRich)
                    ++o2Switches;
                lastRich = rich;
                QVERIFY(s.lambdaClosed || s.throttle == Throttle::Mid);
            }
        }
        QVERIFY2(minRpm > 780 && minRpm < 900, qPrintable(QString::number(minRpm)));
        QVERIFY2(maxRpm > 2000 && maxRpm < 3500, qPrintable(QString::number(maxRpm)));
        // 30 blips of about two seconds in ten minutes.
        QVERIFY2(blipSamples > 30 * 10 && blipSamples < 30 * 20, qPrintable(QString::number(blipSamples)));
        // About 1 Hz switching: two crossings a second over 200 s.
        QVERIFY2(o2Switches > 300 && o2Switches < 500, qPrintable(QString::number(o2Switches)));
        // A second model built with the same argument is checked from a cold start: 20 °C coolant,
        // O2 near 450 mV and an open lambda loop, warming to about 90 °C by 900 s.
        EngineModel cold(7);
        const EngineState s0 = cold.at(0);
        QVERIFY(std::abs(s0.coolantC - 20) < 1);
        QVERIFY(std::abs(s0.o2mV - 450) < 20);
        QVERIFY(!s0.lambdaClosed);
        QVERIFY(std::abs(cold.at(900).coolantC - 90) < 1);
    }

private:
    // Masking with 0xFF wraps the counter, so 0xFF + 1 = 0x100 becomes 0x00.
    static int ecuCounter_(int testerCounter) { return (testerCounter + 1) & 0xFF; }
};

// Generates a main() that runs all test slots without a GUI application. The moc include is needed
// because the Q_OBJECT class is declared in this .cpp file.
QTEST_GUILESS_MAIN(TstEcuEmulator)
#include "tst_ecuemulator.moc"
