// The emulated ECU together with the single-wire adapter's echo, as a pure
// state machine: the transport feeds it line events and the tester's bytes
// and writes out what it produces.  No I/O and no clock of its own; every
// input carries the time in milliseconds on any monotonic clock.
#pragma once

#include "EmuConfig.h"
#include "EngineModel.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace kalverin::emu {

class ReplayEcu;
struct ReplayBytes;
struct ReplayWake;

// One byte to write to the tester.  Echoes are the adapter's copy of the
// tester's own byte and share its time on the wire; every other byte is
// the ECU's, sent gapMs after the previous event.
struct LineOut {
    std::uint8_t byte = 0;
    bool echo = false;
    double gapMs = 0;
};

struct ActuatorEvent {
    std::uint8_t number = 0;
    QString name;
    qint64 atMs = 0;
};

struct EmuStats {
    int wakeUps = 0;          // wake-ups answered with the sync byte
    int sessions = 0;         // key-byte exchanges completed
    int ecuBlocks = 0;        // blocks the ECU started, all sessions
    int testerBlocks = 0;     // complete tester blocks, all sessions
    int protocolErrors = 0;   // wrong complements or impossible lengths seen
};

class EcuEmulator {
public:
    enum class Phase { Idle, KeyComplement1, KeyComplement2, EcuSending, TesterBlock, Silent };

    explicit EcuEmulator(EmuConfig config, qint64 originMs = 0);
    ~EcuEmulator();

    // Line events.  wake(): the tester purged its input at our baud rate;
    // lineReset(): a purge at another rate, or the tester closed the line.
    void wake(qint64 nowMs);
    void lineReset();
    void receive(std::uint8_t byte, qint64 nowMs);
    // Bytes produced since the last call, in order.
    std::vector<LineOut> takeOutput();

    // Observers and controls; safe from any thread.
    const EmuConfig &config() const { return config_; }
    Phase phase() const;
    EmuStats stats() const;
    std::vector<FaultEntry> faults() const;
    void setFaults(std::vector<FaultEntry> faults);
    QByteArray eprom() const { return eprom_; }
    std::vector<ActuatorEvent> actuators() const;
    // A silent ECU answers nothing (the adapter still echoes) until the
    // silence is lifted and the tester wakes it again.
    void setSilent(bool silent);
    bool isSilent() const;

    // Sinks are called with the emulator's lock held: print, don't call back.
    using TraceSink = std::function<void(bool fromEcu, const QByteArray &block, qint64 nowMs)>;
    using NoteSink = std::function<void(const QString &note)>;
    void setTraceSink(TraceSink sink);
    void setNoteSink(NoteSink sink);

    // Name of an actuator number for the log.
    static QString actuatorName(EcuType ecu, std::uint8_t number);

private:
    using Bytes = std::vector<std::uint8_t>;

    void emitEcu(std::uint8_t b, double gapMs);
    void emitEcho(std::uint8_t b);
    void startSession(qint64 nowMs);
    void sendNext();
    void startEcuBlock(Bytes block, const std::vector<double> *gapsMs = nullptr);
    void testerBlockDone(qint64 nowMs);
    void answer(const Bytes &rx, qint64 nowMs);
    void abortSession(const QString &why);
    void note(const QString &text);
    // Replay (ReplayEcu.h): false where the model answers instead.
    bool replayWake();
    bool replayAnswer(const Bytes &previous, const Bytes &request);
    void emitRecorded(const ReplayBytes &r, double firstGapMs);
    double gapOf(std::size_t i, double fallbackMs) const;

    Bytes identBlock(int index) const;
    Bytes faultBlocks(bool second) const;
    Bytes ackBlock() const;
    std::uint8_t ramByte(std::uint16_t address, const EngineState &s) const;
    EngineState engine(qint64 nowMs);

    mutable std::mutex mutex_;
    const EmuConfig config_;
    const QByteArray eprom_;
    const qint64 origin_;
    qint64 sessionOrigin_ = 0;   // the last wake-up answered
    EngineModel model_;

    Phase phase_ = Phase::Idle;
    bool silent_ = false;
    std::vector<FaultEntry> faults_;
    std::vector<ActuatorEvent> actuators_;
    EmuStats stats_;
    std::vector<LineOut> out_;

    // Session state.
    std::deque<Bytes> queue_;   // ECU blocks waiting to go out, front first
    Bytes tx_;                  // block being sent
    int txPos_ = 0;             // position of the byte awaiting its complement
    Bytes rx_;                  // tester block being received
    int ecuBlockNo_ = 0;        // ECU blocks started in this session
    int testerBlockNo_ = 0;     // tester blocks started in this session
    std::uint8_t counter_ = 1;  // counter of the next ECU block
    qint64 now_ = 0;            // time of the latest line event
    qint64 ecuEndAt_ = 0;       // when the ECU's last end byte went out

    std::unique_ptr<ReplayEcu> replay_;
    const ReplayWake *wakeScript_ = nullptr; // the recorded wake-up being played
    std::uint8_t key1_ = 0, key2_ = 0;      // key bytes of this wake-up
    std::vector<double> txGaps_;            // recorded delays of tx_'s bytes
    int txStop_ = -1;                       // tx_ stops short here: silence

    TraceSink trace_;
    NoteSink noteSink_;
};

} // namespace kalverin::emu
