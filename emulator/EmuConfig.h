// Everything that makes one emulated ECU: type, identification, fault
// memory, EPROM image, timing and the deliberate line faults.
#pragma once

#include "EngineModel.h"
#include "QueryCatalogue.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

namespace kalverin::emu {

struct ReplayScript;

// Identification as the tester shows it; digits may be typed with spaces,
// which the emulator drops (the tester regroups them itself).
struct Ident {
    QString bosch;  // e.g. "0261200104"
    QString eprom;  // e.g. "1267357001"
    QString alpha;  // exactly two characters
    QString gm;     // e.g. "90000001"
};

// One slot of the fault memory.
struct FaultEntry {
    std::uint8_t code = 0;
    std::uint8_t status = 0;
    std::uint8_t count = 0;
    friend bool operator==(const FaultEntry &, const FaultEntry &) = default;
};

constexpr int kFaultSlots = 5;
constexpr int kEpromSize = 32768;

struct EmuConfig {
    EcuType ecu = EcuML41;
    Ident ident;
    std::vector<FaultEntry> faults;
    // 32768 bytes; empty means the built-in pattern.
    QByteArray eprom;
    // Fault memory sent as 13 + 12 bytes in two blocks instead of one block.
    bool splitFaults = false;
    // Identification blocks sent after the key bytes.
    int identBlocks = 3;
    std::uint8_t keyByte1 = 0x01;
    std::uint8_t keyByte2 = 0x8A;

    // Pacing: off means "as fast as the line allows".
    bool realtime = false;
    // Bit rate used for pacing; 0 means the line's own rate.
    int paceBaud = 0;
    double byteDelayMs = 1.0;    // ECU inter-byte time (complements, data bytes)
    double blockDelayMs = 15.0;  // ECU pause before each of its blocks
    double syncDelayMs = 30.0;   // after the wake-up, before the sync byte
    // The ECU gives the link up when the tester's next block does not start
    // within this time after the ECU's end byte (0: never).  Real units
    // wait about 1100 ms; the unpaced default leaves room for a busy machine.
    double idleTimeoutMs = 3000.0;

    // Line faults, each off when negative.  Blocks count from 1 per session:
    // ECU blocks for the first three, tester blocks for the next two.
    int silentAfter = -1;       // send N blocks, then nothing but the echo
    int cutBlock = -1;          // ECU block N stops after its counter byte
    int longBlock = -1;         // ECU block N has a length byte above 35
    int wrongComplement = -1;   // every complement of tester block N is wrong
    int dropEcho = -1;          // the echo of tester block N is missing
    bool repeatSync = false;    // the sync byte is sent twice

    std::uint32_t seed = 1;     // engine-model noise
    // The car: its condition and what the mechanic does with it.
    EngineOptions engine;

    // Answer as a recorded ECU did (ReplayTrace.h); null: the model answers.
    std::shared_ptr<const ReplayScript> replay;
    bool replayStrict = false;         // a request never recorded: silence
    bool replayRecordedTiming = false; // recorded delays instead of the ones above

    int lineBaud() const { return ecu == EcuM15 ? kBaudM15 : kBaudML41; }
};

// Defaults for a type: identification, a few stored faults, built-in image.
EmuConfig defaultConfig(EcuType ecu);
Ident defaultIdent(EcuType ecu);
std::vector<FaultEntry> defaultFaults();

// Parsers of the command-line forms; false with a message on bad input.
bool parseIdent(const QString &text, Ident *out, QString *error);
bool parseFaults(const QString &text, std::vector<FaultEntry> *out, QString *error);
bool validateIdent(const Ident &ident, QString *error);
bool loadEpromFile(const QString &path, QByteArray *out, QString *error);
// "off:5,idle:10,2000:20,pedal", "cold:15,idle:30,repeat" or "tour": the
// phases of --drive into out's drive and driveRepeats ("tour" sets the
// tour's warm-up too); out is left alone on bad input.
bool parseDrive(const QString &text, EngineOptions *out, QString *error);

// The built-in image: deterministic, no two 13-byte (or 32-byte) reads of
// a download plan alike.
QByteArray patternEprom(EcuType ecu);

} // namespace kalverin::emu
