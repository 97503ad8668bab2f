/*
 * Emulates the ECU side of a byte-by-byte line protocol. Every tester byte passed to receive is
 * echoed, and the ECU's bytes, each with its gap, are collected in out_ for the caller to fetch
 * with takeOutput and put on the wire. phase_ drives a state machine: wake sends sync and key
 * bytes, two key complements start a session, then each ECU block is sent one byte per tester
 * complement, and each tester block is complemented byte by byte and ends in answer or a replay
 * answer. queue_ holds ECU blocks waiting to go out; each finished tester block releases the next
 * one. The entry points lock mutex_, and helpers such as note and emitEcu run with it held.
 */
#include "EcuEmulator.h"

#include "Block.h"
#include "ReplayEcu.h"

#include <algorithm>
#include <limits>

namespace kalverin::emu {

namespace {

// The complement that acknowledges each byte; for example, 0x55 gives 0xAA.
constexpr std::uint8_t comp(std::uint8_t b) { return static_cast<std::uint8_t>(~b); }

// length, counter 0, title, data, end byte
std::vector<std::uint8_t> makeBlock(std::uint8_t title, const std::vector<std::uint8_t> &data)
{
    // The length byte counts the counter, the title, the data and the end byte but not itself; 2
    // data bytes give length 5 in a 6-byte block. Counter 0 is only a placeholder, because
    // startEcuBlock writes counter_ into byte 1.
    std::vector<std::uint8_t> b;
    b.reserve(data.size() + 4);
    b.push_back(static_cast<std::uint8_t>(data.size() + 3));
    b.push_back(0x00);
    b.push_back(title);
    for (std::uint8_t d : data)
        b.push_back(d);
    b.push_back(kEndByte);
    return b;
}

// Identification text as it goes on the wire: the tester reverses it.
std::vector<std::uint8_t> reversedAscii(const QString &s)
{
    // Latin-1 bytes in reverse order, so "AB" goes out as 'B', 'A'.
    const QByteArray a = s.toLatin1();
    return {a.rbegin(), a.rend()};
}

// A faulty circuit overrides the temperature: open is read as infinite resistance and shorted as
// zero ohms; only an intact circuit reports coolantC.
std::uint8_t rawOfCoolant(const EngineState &s)
{
    switch (s.coolantCircuit) {
    case EngineState::Circuit::Open: return rawOfSensorOhms(std::numeric_limits<double>::infinity());
    case EngineState::Circuit::Shorted: return rawOfSensorOhms(0.0);
    case EngineState::Circuit::Intact: break;
    }
    return rawOfTemp(s.coolantC);
}

} // namespace

// eprom_ takes the given image only when it has exactly kEpromSize bytes, otherwise the type's
// pattern; this and model_ read config_, which relies on config_ being declared before them.
EcuEmulator::EcuEmulator(EmuConfig config, qint64 originMs)
    : config_(std::move(config)),
      eprom_(config_.eprom.size() == kEpromSize ? config_.eprom : patternEprom(config_.ecu)),
      origin_(originMs),
      model_(config_.seed, config_.engine),
      faults_(config_.faults)
{
    // Trimmed to kFaultSlots, because faultBlocks lays out five bytes per slot in a 25-byte
    // memory.
    faults_.resize(std::min<std::size_t>(faults_.size(), kFaultSlots));
    if (config_.replay)
        replay_ = std::make_unique<ReplayEcu>(config_.replay, config_.replayStrict);
}

EcuEmulator::~EcuEmulator() = default;

// ---- observers -----------------------------------------------------------

EcuEmulator::Phase EcuEmulator::phase() const
{
    // Each observer copies under the lock, so a caller gets a consistent snapshot.
    std::lock_guard lock(mutex_);
    return phase_;
}

EmuStats EcuEmulator::stats() const
{
    std::lock_guard lock(mutex_);
    return stats_;
}

std::vector<FaultEntry> EcuEmulator::faults() const
{
    std::lock_guard lock(mutex_);
    return faults_;
}

void EcuEmulator::setFaults(std::vector<FaultEntry> faults)
{
    std::lock_guard lock(mutex_);
    // Trimmed the same way the constructor trims the configured faults.
    faults.resize(std::min<std::size_t>(faults.size(), kFaultSlots));
    faults_ = std::move(faults);
}

std::vector<ActuatorEvent> EcuEmulator::actuators() const
{
    std::lock_guard lock(mutex_);
    return actuators_;
}

// Silence takes effect at once inside a session, and Idle stays Idle; clearing it does not restore
// the phase, so a silenced session stays Silent until the next wake.
void EcuEmulator::setSilent(bool silent)
{
    std::lock_guard lock(mutex_);
    silent_ = silent;
    if (silent && phase_ != Phase::Idle)
        phase_ = Phase::Silent;
}

bool EcuEmulator::isSilent() const
{
    std::lock_guard lock(mutex_);
    return silent_;
}

void EcuEmulator::setTraceSink(TraceSink sink)
{
    std::lock_guard lock(mutex_);
    trace_ = std::move(sink);
}

void EcuEmulator::setNoteSink(NoteSink sink)
{
    std::lock_guard lock(mutex_);
    noteSink_ = std::move(sink);
}

// The swap leaves out_ empty and hands over every pending byte under a single lock.
std::vector<LineOut> EcuEmulator::takeOutput()
{
    std::lock_guard lock(mutex_);
    std::vector<LineOut> out;
    out.swap(out_);
    return out;
}

// The numbers differ between the two types; any other number gives, for example, "unknown actuator
// 0x0e".
QString EcuEmulator::actuatorName(EcuType ecu, std::uint8_t number)
{
    if (ecu == EcuM15) {
        switch (number) {
        case 0x10: return QStringLiteral("injector");
        case 0x05: return QStringLiteral("tank vent valve");
        case 0x04: return QStringLiteral("idle air control valve");
        case 0x17: return QStringLiteral("actuator 0x17");
        }
    } else {
        switch (number) {
        case 0x0E: return QStringLiteral("injector");
        case 0x1F: return QStringLiteral("tank vent valve");
        case 0x21: return QStringLiteral("idle air control valve");
        }
    }
    return QStringLiteral("unknown actuator 0x%1").arg(number, 2, 16, QLatin1Char('0'));
}

// ---- line events ---------------------------------------------------------

void EcuEmulator::note(const QString &text)
{
    // Callers hold mutex_ while calling this, so the sink runs under the lock.
    if (noteSink_)
        noteSink_(text);
}

// gapMs is the pause before this ECU byte; echoes get none.
void EcuEmulator::emitEcu(std::uint8_t b, double gapMs) { out_.push_back({b, false, gapMs}); }
void EcuEmulator::emitEcho(std::uint8_t b) { out_.push_back({b, true, 0.0}); }

// Drops the session and any half-done block but keeps stats_ and the output not yet taken.
void EcuEmulator::lineReset()
{
    std::lock_guard lock(mutex_);
    phase_ = Phase::Idle;
    queue_.clear();
    tx_.clear();
    rx_.clear();
}

void EcuEmulator::wake(qint64 nowMs)
{
    std::lock_guard lock(mutex_);
    now_ = nowMs;
    // Clearing discards any half-sent or half-received block of an earlier session.
    queue_.clear();
    tx_.clear();
    rx_.clear();
    // A silenced ECU ignores the wake-up and only echoes.
    if (silent_) {
        phase_ = Phase::Idle;
        return;
    }
    // replayWake returns false only in a non-strict replay without a recorded wake-up; the model's
    // own wake-up follows then.
    if (replay_ && replayWake())
        return;
    // A null wakeScript_ tells KeyComplement1 to send the configured second key byte.
    wakeScript_ = nullptr;
    key1_ = config_.keyByte1;
    key2_ = config_.keyByte2;
    ++stats_.wakeUps;
    // A scripted drive starts over with each session.
    sessionOrigin_ = nowMs;
    // Sync (twice with repeatSync), then key byte 1; the second key byte waits for the tester's
    // complement of the first.
    emitEcu(0x55, config_.syncDelayMs);
    if (config_.repeatSync)
        emitEcu(0x55, config_.byteDelayMs);
    emitEcu(config_.keyByte1, config_.byteDelayMs);
    phase_ = Phase::KeyComplement1;
}

// Counts a protocol error and returns to Idle; tx_ and rx_ are left as they are until the next
// wake clears them.
void EcuEmulator::abortSession(const QString &why)
{
    ++stats_.protocolErrors;
    note(QStringLiteral("session dropped: %1").arg(why));
    phase_ = Phase::Idle;
    queue_.clear();
}

void EcuEmulator::receive(std::uint8_t b, qint64 nowMs)
{
    std::lock_guard lock(mutex_);
    // now_ is kept for startEcuBlock's trace timestamp.
    now_ = nowMs;
    if (silent_ && phase_ != Phase::Idle)
        phase_ = Phase::Silent;

    switch (phase_) {
    case Phase::Idle:
    case Phase::Silent:
        emitEcho(b);
        return;

    case Phase::KeyComplement1:
        // The byte is echoed before it is checked, so even a wrong complement comes back.
        emitEcho(b);
        if (b != comp(key1_)) {
            abortSession(QStringLiteral("wrong complement %1 of the first key byte").arg(b, 2, 16, QLatin1Char('0')));
            return;
        }
        if (wakeScript_) {
            if (wakeScript_->second.bytes.empty()) {
                note(QStringLiteral("replay: silent after the first key byte, as recorded"));
                phase_ = Phase::Silent;
                return;
            }
            emitRecorded(wakeScript_->second, config_.byteDelayMs);
            // key2_ becomes the last recorded byte, so the next complement is checked against what
            // was actually sent.
            key2_ = wakeScript_->second.bytes.back();
        } else {
            emitEcu(config_.keyByte2, config_.byteDelayMs);
        }
        phase_ = Phase::KeyComplement2;
        return;

    case Phase::KeyComplement2:
        emitEcho(b);
        if (b != comp(key2_)) {
            abortSession(QStringLiteral("wrong complement %1 of the second key byte").arg(b, 2, 16, QLatin1Char('0')));
            return;
        }
        startSession(nowMs);
        return;

    // Each complement of the byte at txPos_ releases the next byte. With a 6-byte block, the
    // complements of bytes 0..4 release bytes 1..5; byte 5 is the end byte, after which the phase
    // turns to TesterBlock.
    case Phase::EcuSending: {
        emitEcho(b);
        const std::uint8_t expected = comp(tx_[std::size_t(txPos_)]);
        if (b != expected) {
            abortSession(QStringLiteral("complement %1 instead of %2 at byte %3 of ECU block %4")
                             .arg(b, 2, 16, QLatin1Char('0'))
                             .arg(expected, 2, 16, QLatin1Char('0'))
                             .arg(txPos_)
                             .arg(ecuBlockNo_));
            return;
        }
        // txPos_ 1 is the counter byte, so the title and the rest of the block never go out.
        if (ecuBlockNo_ == config_.cutBlock && txPos_ == 1) {
            note(QStringLiteral("block %1 cut after its counter byte").arg(ecuBlockNo_));
            phase_ = Phase::Silent;
            return;
        }
        // With a recorded cut of N bytes, the end byte is not special: the complement of byte N-1
        // is awaited too, then the ECU falls silent. For example, N = 3: bytes 1 and 2 are
        // released, and the third complement silences it.
        if (txStop_ > 0 && txPos_ + 1 >= txStop_) {
            phase_ = Phase::Silent; // recorded: the ECU said no more
            return;
        }
        ++txPos_;
        emitEcu(tx_[std::size_t(txPos_)], gapOf(std::size_t(txPos_), config_.byteDelayMs));
        if (txStop_ < 0 && txPos_ == int(tx_.size()) - 1) { // end byte: no complement comes
            rx_.clear();
            ecuEndAt_ = nowMs;
            phase_ = Phase::TesterBlock;
        }
        return;
    }

    case Phase::TesterBlock: {
        // The time-out is checked only on a block's first byte, measured from when the ECU's end
        // byte went out.
        if (rx_.empty() && config_.idleTimeoutMs > 0 && double(nowMs - ecuEndAt_) > config_.idleTimeoutMs) {
            // Too late: the ECU has given the link up and waits for a wake-up.
            note(QStringLiteral("link dropped: no tester block for %1 ms").arg(nowMs - ecuEndAt_));
            phase_ = Phase::Idle;
            queue_.clear();
            emitEcho(b);
            return;
        }
        if (rx_.empty()) {
            // The length byte must lie in 3..kMaxBlockLength; the block number is counted even
            // when the length is refused.
            ++testerBlockNo_;
            if (b < 3 || b > kMaxBlockLength) {
                emitEcho(b);
                abortSession(QStringLiteral("tester block length %1").arg(b));
                return;
            }
        }
        // Recorded tester faults are looked up by block number and byte position.
        const auto *fault = replay_ ? replay_->testerFault(testerBlockNo_, int(rx_.size())) : nullptr;
        using RF = ReplayTesterFault;
        // The echo is dropped for the --drop-echo block or a recorded NoEcho; a recorded WrongEcho
        // echoes the recorded byte instead.
        if (testerBlockNo_ != config_.dropEcho && !(fault && fault->kind == RF::NoEcho))
            emitEcho(fault && fault->kind == RF::WrongEcho ? fault->byte : b);
        rx_.push_back(b);
        const int pos = int(rx_.size()) - 1;
        // Bytes 0..length-1 are complemented, and the byte at index length is the end byte that
        // completes the block; length 3 gives 4 bytes with 3 complements. The end byte's value is
        // not checked.
        if (pos < rx_[0]) {
            if (fault && fault->kind == RF::NoComplement) {
                note(QStringLiteral("replay: no complement at byte %1 of tester block %2, as recorded")
                         .arg(pos).arg(testerBlockNo_));
                phase_ = Phase::Silent;
                return;
            }
            // --wrong-complement flips the lowest bit of the true complement.
            std::uint8_t c = testerBlockNo_ == config_.wrongComplement ? static_cast<std::uint8_t>(comp(b) ^ 0x01)
                                                                       : comp(b);
            if (fault && fault->kind == RF::WrongComplement)
                c = fault->byte;
            // The recorded gap is used only with recorded timing and a non-negative value.
            const double recorded = config_.replayRecordedTiming && replay_ ? replay_->complementGapMs() : -1;
            emitEcu(c, recorded >= 0 ? recorded : config_.byteDelayMs);
            return;
        }
        testerBlockDone(nowMs);
        return;
    }
    }
}

// ---- blocks --------------------------------------------------------------

void EcuEmulator::startSession(qint64 nowMs)
{
    // counter_ starts at 1 for the first ECU block of each session.
    ++stats_.sessions;
    ecuBlockNo_ = 0;
    testerBlockNo_ = 0;
    counter_ = 1;
    queue_.clear();
    if (replay_) {
        replay_->sessionStarted();
        // An empty previous block and request ask the replay for the session's first ECU block; in
        // a non-strict replay without one, the model's identification follows.
        if (replayAnswer({}, {}))
            return;
    }
    for (int i = 0; i < config_.identBlocks; ++i)
        queue_.push_back(identBlock(i));
    // With no ident blocks configured, an acknowledge is sent, so a block always goes out.
    if (queue_.empty())
        queue_.push_back(ackBlock());
    Q_UNUSED(nowMs);
    sendNext();
}

void EcuEmulator::sendNext()
{
    // Needs a non-empty queue_. Every path of answer queues at least one block, and
    // testerBlockDone skips answer only when the queue already holds one.
    Bytes b = std::move(queue_.front());
    queue_.pop_front();
    startEcuBlock(std::move(b));
}

void EcuEmulator::startEcuBlock(Bytes block, const std::vector<double> *gapsMs)
{
    // Blocks are numbered even when silenced; with silentAfter 2, blocks 1 and 2 are sent and
    // block 3 silences the ECU, which is noted once.
    ++ecuBlockNo_;
    ++stats_.ecuBlocks;
    if (config_.silentAfter >= 0 && ecuBlockNo_ > config_.silentAfter) {
        if (ecuBlockNo_ == config_.silentAfter + 1)
            note(QStringLiteral("silent after %1 blocks").arg(config_.silentAfter));
        phase_ = Phase::Silent;
        return;
    }
    txStop_ = -1;
    // A recorded cut replaces whatever block was passed in, and its byte count becomes txStop_.
    if (const ReplayCut *cut = replay_ ? replay_->cut(ecuBlockNo_) : nullptr) {
        const Bytes &cutBytes = cut->bytes.bytes;
        if (!cutBytes.empty() && cutBytes[0] > kMaxBlockLength)
            note(QStringLiteral("replay: ECU block %1 sent with the length byte %2, as recorded")
                     .arg(ecuBlockNo_).arg(int(cutBytes[0])));
        else
            note(QStringLiteral("replay: ECU block %1 stops after %2 bytes, as recorded")
                     .arg(ecuBlockNo_).arg(cutBytes.size()));
        if (cut->bytes.bytes.empty()) {
            phase_ = Phase::Silent;
            return;
        }
        block = cut->bytes.bytes;
        gapsMs = &cut->bytes.gapsMs;
        txStop_ = int(block.size());
    }
    if (ecuBlockNo_ == config_.longBlock) {
        // Length byte 40: five bytes more than any receive buffer holds.
        Bytes longOne(41, 0x00);
        longOne[0] = 40;
        longOne[2] = title::Ack;
        for (std::size_t i = 3; i < 40; ++i)
            longOne[i] = static_cast<std::uint8_t>(i);
        longOne[40] = kEndByte;
        block = std::move(longOne);
        note(QStringLiteral("block %1 sent with length byte 40").arg(ecuBlockNo_));
    }
    // Every block, recorded ones included, carries counter_ in byte 1.
    if (block.size() > 1)
        block[1] = counter_;
    tx_ = std::move(block);
    txPos_ = 0;
    txGaps_.clear();
    // Recorded gaps are kept only with recorded timing; otherwise gapOf falls back to the
    // configured delays.
    if (gapsMs && config_.replayRecordedTiming)
        txGaps_ = *gapsMs;
    if (trace_)
        trace_(true, QByteArray(reinterpret_cast<const char *>(tx_.data()), qsizetype(tx_.size())), now_);
    // The first byte waits the block delay, or its recorded gap.
    emitEcu(tx_[0], gapOf(0, config_.blockDelayMs));
    phase_ = Phase::EcuSending;
}

void EcuEmulator::testerBlockDone(qint64 nowMs)
{
    ++stats_.testerBlocks;
    if (trace_)
        trace_(false, QByteArray(reinterpret_cast<const char *>(rx_.data()), qsizetype(rx_.size())), nowMs);
    // The next ECU counter follows the tester's: 0x07 gives 0x08, and 0xFF wraps to 0x00.
    counter_ = static_cast<std::uint8_t>(rx_[1] + 1);
    const Bytes rx = std::move(rx_);
    rx_.clear();
    // The replay matches on the ECU block just sent together with the request.
    if (replay_ && replayAnswer(tx_, rx))
        return;
    // An acknowledge lets a pending block go out; a query is answered
    // after whatever is still pending, so nothing asked is lost.
    if (rx[2] != title::Ack || queue_.empty())
        answer(rx, nowMs);
    sendNext();
}

EcuEmulator::Bytes EcuEmulator::ackBlock() const { return makeBlock(title::Ack, {}); }

EcuEmulator::Bytes EcuEmulator::identBlock(int index) const
{
    const Ident &id = config_.ident;
    Bytes data;
    switch (index) {
    case 0: data = reversedAscii(id.bosch); break;
    case 1: data = reversedAscii(id.eprom); break;
    case 2: data = reversedAscii(id.alpha + id.gm); break;
    default: data = reversedAscii(QStringLiteral("%1").arg(index + 1)); break;
    }
    data.resize(std::min<std::size_t>(data.size(), kMaxBlockLength - 3));
    return makeBlock(title::Ident, data);
}

EcuEmulator::Bytes EcuEmulator::faultBlocks(bool second) const
{
    // Five bytes per slot: code, status, two zero bytes, then count; empty slots stay zero. Split
    // fault memory sends bytes 0..12, then 13..24.
    std::array<std::uint8_t, 25> mem{};
    for (std::size_t i = 0; i < faults_.size() && i < std::size_t(kFaultSlots); ++i) {
        mem[i * 5 + 0] = faults_[i].code;
        mem[i * 5 + 1] = faults_[i].status;
        mem[i * 5 + 4] = faults_[i].count;
    }
    std::size_t from = 0, to = mem.size();
    if (config_.splitFaults) {
        from = second ? 13 : 0;
        to = second ? 25 : 13;
    }
    return makeBlock(title::FaultAnswer, Bytes(mem.begin() + std::ptrdiff_t(from),
                                               mem.begin() + std::ptrdiff_t(to)));
}

EngineState EcuEmulator::engine(qint64 nowMs)
{
    // Without a scripted drive, time counts from construction; with one, it counts from the last
    // wake, so the drive restarts with each session.
    const qint64 from = config_.engine.drive.empty() ? origin_ : sessionOrigin_;
    return model_.at(double(nowMs - from) / 1000.0);
}

std::uint8_t EcuEmulator::ramByte(std::uint16_t a, const EngineState &s) const
{
    auto bit = [](bool on, int n) { return static_cast<std::uint8_t>(on ? 1u << n : 0u); };
    if (config_.ecu == EcuM15) {
        if (a == 0x01F8)
            return static_cast<std::uint8_t>(0x40 | bit(s.fuelPump, 2));
    } else {
        switch (a) {
        case 0x003A: return rawOfRpm(s.rpm);
        case 0x0020:
            // Bit 5 set means no oxygen sensor on this ECU.
            return static_cast<std::uint8_t>(std::uint8_t(s.throttle) | bit(s.automatic, 2)
                                             | bit(!s.o2Present, 5));
        case 0x0042: return rawOfTorqueMs(s.torqueMs);
        case 0x0062: return static_cast<std::uint8_t>(ml41InjectionWord(s.injectionMs) >> 8);
        case 0x0063: return static_cast<std::uint8_t>(ml41InjectionWord(s.injectionMs) & 0xFF);
        case 0x0022: return static_cast<std::uint8_t>(bit(s.acDrive, 3) | bit(s.acSwitch, 4));
        case 0x0029: return bit(s.lambdaClosed, 5);
        case 0x0190: return static_cast<std::uint8_t>(bit(!s.fuelPump, 2) | bit(s.torqueControl, 5));
        case 0x01B0: return bit(s.tankVentClosed, 5);
        }
    }
    // Unmodelled RAM: a fixed, address-dependent filler.
    return static_cast<std::uint8_t>((a * 7u + (a >> 8)) & 0xFF);
}

void EcuEmulator::answer(const Bytes &rx, qint64 nowMs)
{
    // The tester length is at least 3, so rx has at least 4 bytes and rx[2] exists; data returns 0
    // beyond the received data.
    const std::uint8_t t = rx[2];
    const int dataLen = int(rx.size()) - 4; // without length, counter, title, end
    const bool m15 = config_.ecu == EcuM15;
    auto data = [&](int i) -> std::uint8_t { return i < dataLen ? rx[std::size_t(3 + i)] : 0; };
    auto block = makeBlock;

    switch (t) {
    case title::Ack:
        queue_.push_back(ackBlock());
        return;

    case title::Channel: {
        // Channels are answered only on ML4.1 and only with a channel byte; channels above 7 fall
        // through to an acknowledge.
        if (m15 || dataLen < 1)
            break;
        const std::uint8_t ch = data(0);
        const EngineState s = engine(nowMs);
        std::uint8_t v = 0;
        switch (ch) {
        case 0: v = rawOfVolts5(s.airFlowV); break;
        case 1: v = rawOfBattery(s.batteryV); break;
        case 2: v = rawOfTemp(s.airTempC); break;
        case 3: v = rawOfCoolant(s); break;
        case 4: v = rawOfVolts5(s.coPotV); break;
        case 5: v = rawOfO2(s.o2mV); break;
        case 6: v = 0x80; break;
        case 7: // the ignition channel is read at B[3]; the value stands at both
            v = rawOfIgn(s.ignitionDeg);
            queue_.push_back(block(title::ChannelAnswer, {v, v}));
            return;
        default: break;
        }
        if (ch > 7)
            break;
        queue_.push_back(block(title::ChannelAnswer, {ch, v}));
        return;
    }

    case title::MemoryRead: {
        const int n = data(0);
        // n is bounded so that the answer still fits in one block; the address wraps past 0xFFFF
        // through the uint16 cast.
        if (dataLen < 3 || n < 1 || n > kMaxBlockLength - 3)
            break;
        const std::uint16_t addr = static_cast<std::uint16_t>((data(1) << 8) | data(2));
        const EngineState s = engine(nowMs);
        Bytes d;
        for (int i = 0; i < n; ++i)
            d.push_back(ramByte(static_cast<std::uint16_t>(addr + i), s));
        queue_.push_back(block(title::MemoryAnswer, d));
        return;
    }

    case title::M15Frame12: {
        if (!m15)
            break;
        const EngineState s = engine(nowMs);
        // d[pos - 3] holds answer byte B[pos].
        Bytes d(13, 0x00); // B[3] .. B[15]
        auto at = [&d](int pos) -> std::uint8_t & { return d[std::size_t(pos - 3)]; };
        at(3) = rawOfVolts5(s.airFlowV);
        at(4) = rawOfBattery(s.batteryV);
        at(5) = rawOfTemp(s.airTempC);
        at(6) = rawOfCoolant(s);
        at(7) = 0x00;
        at(8) = rawOfO2(s.o2mV);
        at(9) = 0x00;
        at(10) = rawOfVolts5(s.throttleV);
        at(11) = static_cast<std::uint8_t>(std::uint8_t(s.throttle) | (s.automatic ? 0x04 : 0)
                                           | (s.o2Present ? 0x20 : 0)
                                           | (s.lambdaClosed ? 0x80 : 0));
        at(12) = static_cast<std::uint8_t>((s.ignitionCoding & 7) | (s.acDrive ? 0x08 : 0)
                                           | (s.acSwitch ? 0x10 : 0));
        at(13) = rawOfRpm(s.rpm);
        at(14) = 0x00;
        at(15) = rawOfIgn(s.ignitionDeg);
        queue_.push_back(block(title::M15Frame12Answer, d));
        return;
    }

    case title::M15Frame1C: {
        if (!m15)
            break;
        const EngineState s = engine(nowMs);
        const std::uint16_t inj = m15InjectionWord(s.injectionMs);
        Bytes d(7, 0x00); // B[3] .. B[9]
        // B[4] and B[5] carry the injection word high byte first, and B[9] the tank vent.
        d[1] = static_cast<std::uint8_t>(inj >> 8);
        d[2] = static_cast<std::uint8_t>(inj & 0xFF);
        d[6] = rawOfPercent(s.tankVentPct);
        queue_.push_back(block(title::M15Frame1CAnswer, d));
        return;
    }

    case title::FaultRead:
        queue_.push_back(faultBlocks(false));
        // The second half is sent only when the memory is split.
        if (config_.splitFaults)
            queue_.push_back(faultBlocks(true));
        return;

    case title::FaultErase:
        // Every entry is cleared and the request acknowledged.
        faults_.clear();
        note(QStringLiteral("fault memory erased"));
        queue_.push_back(ackBlock());
        return;

    case title::EpromRead: {
        const int n = data(0);
        if (dataLen < 3 || n < 1 || n > kMaxBlockLength - 3)
            break;
        const int addr = (data(1) << 8) | data(2);
        // Addresses are made relative to the type's base and masked into the image; with a
        // 32768-byte image on M1.5, 0x2000 reads offset 0 and 0x1FFF wraps to 0x7FFF.
        const int base = m15 ? 0x2000 : 0x0000;
        Bytes d;
        for (int i = 0; i < n; ++i) {
            const int off = (addr + i - base) & (kEpromSize - 1);
            d.push_back(static_cast<std::uint8_t>(eprom_[off]));
        }
        queue_.push_back(block(title::EpromAnswer, d));
        return;
    }

    case title::Actuator: {
        if (dataLen < 1)
            break;
        // Each drive is logged with its time for actuators() and acknowledged.
        const std::uint8_t n = data(0);
        ActuatorEvent e{n, actuatorName(config_.ecu, n), nowMs};
        note(QStringLiteral("actuator driven: %1 (0x%2)").arg(e.name).arg(n, 2, 16, QLatin1Char('0')));
        actuators_.push_back(std::move(e));
        queue_.push_back(ackBlock());
        return;
    }

    default:
        break;
    }
    // Not understood: acknowledge and carry on.
    queue_.push_back(ackBlock());
}

} // namespace kalverin::emu

namespace kalverin::emu {

// ---- replay --------------------------------------------------------------

double EcuEmulator::gapOf(std::size_t i, double fallbackMs) const
{
    // The recorded gap for byte i, or the fallback when none was recorded.
    return i < txGaps_.size() ? txGaps_[i] : fallbackMs;
}

void EcuEmulator::emitRecorded(const ReplayBytes &r, double firstGapMs)
{
    for (std::size_t i = 0; i < r.bytes.size(); ++i) {
        // The first byte falls back to firstGapMs and the rest to the inter-byte delay.
        const double fallback = i == 0 ? firstGapMs : config_.byteDelayMs;
        emitEcu(r.bytes[i], config_.replayRecordedTiming && i < r.gapsMs.size() ? r.gapsMs[i] : fallback);
    }
}

bool EcuEmulator::replayWake()
{
    // Returns true whenever the wake-up is handled here, a silent one included.
    wakeScript_ = replay_->wake();
    if (!wakeScript_) {
        if (!replay_->strict())
            return false;
        note(QStringLiteral("replay: no wake-up answer recorded; silent"));
        phase_ = Phase::Idle;
        return true;
    }
    const ReplayBytes &first = wakeScript_->first;
    if (first.bytes.empty()) { // recorded: no sync byte at all
        phase_ = Phase::Idle;
        return true;
    }
    ++stats_.wakeUps;
    emitRecorded(first, config_.syncDelayMs);
    // The last recorded byte is taken as key byte 1, which the tester must complement.
    key1_ = first.bytes.back();
    phase_ = Phase::KeyComplement1;
    return true;
}

bool EcuEmulator::replayAnswer(const Bytes &previous, const Bytes &request)
{
    // Where the recorded ECU's block stopped short or went wrong, that is
    // what comes whatever was asked: the request before it may have no
    // recorded answer at all, and a strict replay must not fall silent
    // sooner than the car did.
    if (replay_->cut(ecuBlockNo_ + 1)) {
        // The empty block is replaced in startEcuBlock, whose lookup of block ecuBlockNo_ + 1
        // finds this same cut.
        startEcuBlock({});
        return true;
    }
    if (const ReplayBytes *a = replay_->answer(previous, request)) {
        startEcuBlock(a->bytes, &a->gapsMs);
        return true;
    }
    // A non-strict replay lets the model answer.
    if (!replay_->strict())
        return false;
    // A real unit that does not understand a block stops answering; the
    // tester then ends the session on its time-out.
    const QByteArray hex = QByteArray(reinterpret_cast<const char *>(request.data()), qsizetype(request.size()))
                               .toHex(' ')
                               .toUpper();
    note(request.empty() ? QStringLiteral("replay: no first block recorded; silent")
                         : QStringLiteral("replay: no recorded answer to tester block %1 (%2); silent")
                               .arg(testerBlockNo_)
                               .arg(QString::fromLatin1(hex)));
    phase_ = Phase::Silent;
    return true;
}

} // namespace kalverin::emu
