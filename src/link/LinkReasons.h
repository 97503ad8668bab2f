// Why a connect failed and why an established connection ended, as data:
// stage, baud, bytes seen, the system's reason.  The words for the user
// are chosen where they are shown (LinkReasonTexts in the session layer).
#pragma once

#include "SharedFlags.h"

#include <QMetaType>
#include <QString>
#include <QStringList>

#include <vector>

namespace kalverin {

// Where a connect attempt stopped, in the order the stages are passed.
enum class ConnectStage : std::uint8_t {
    None = 0,   // not failed
    Port,       // no port chosen, or the endpoint (a virtual ECU) could not be made
    Open,       // the port could not be opened at the baud rate
    Break,      // the break condition could not be set or cleared
    NoSync,     // no byte at all after the wake-up
    WrongSync,  // a byte other than 0x55 after the wake-up
    KeyBytes,   // the sync came, a key byte did not
    NoEcho,     // the sync came, but our bytes were not echoed
    Stopped,    // the user stopped the attempt
};

// One wake-up attempt at one baud rate.
struct ConnectAttempt {
    int baud = 0;
    ConnectStage stage = ConnectStage::None; // None: the ECU answered
    int byteSeen = -1;                       // WrongSync: the byte read
    QString osReason;                        // Open, Break: the system's reason
    friend bool operator==(const ConnectAttempt &, const ConnectAttempt &) = default;
};

struct ConnectFailure {
    ConnectStage stage = ConnectStage::None;
    EcuTypeSetting setting = SettingAuto;
    int baud = 0;       // baud rate of the attempt the stage belongs to
    int byteSeen = -1;  // WrongSync: the byte; NoEcho: the byte read in place of the echo (-1: none)
    int expected = -1;  // NoEcho: the byte that should have come back
    int keyByte = 0;    // KeyBytes: 1 or 2, the key byte that did not come
    QString osReason;   // Port, Open, Break: the system's reason
    std::vector<ConnectAttempt> attempts; // every wake-up attempt, in order

    bool failed() const { return stage != ConnectStage::None; }
    friend bool operator==(const ConnectFailure &, const ConnectFailure &) = default;
};

// How an established connection ended.
enum class LossKind : std::uint8_t {
    None = 0,
    NoAnswer,         // a byte of the ECU's block did not come in time
    WrongComplement,  // the ECU answered one of our bytes with a wrong complement, then the link broke
    NoEcho,           // one of our bytes did not come back as its echo, then the link broke
    LengthOutOfRange, // the ECU's length byte does not fit a block
    PortGone,         // the port reported an error (unplugged, I/O error)
    Stopped,          // the user disconnected
};

struct LossReason {
    LossKind kind = LossKind::None;
    int ecuBlocks = 0;     // complete ECU blocks received before the loss
    int testerBlocks = 0;  // blocks we sent before the loss
    // NoAnswer: the position in the ECU block that did not come (0: the
    // length byte, i.e. no next block at all).  WrongComplement, NoEcho:
    // the position in our block.
    int position = -1;
    int expected = -1;     // WrongComplement, NoEcho: the byte that should have come
    int seen = -1;         // the byte that came instead (-1: none); LengthOutOfRange: the length
    // NoEcho: the byte not echoed was our complement of an ECU byte (its
    // position is then in the ECU's block), not a byte of our block.
    bool ourComplement = false;
    QString osReason;      // PortGone

    friend bool operator==(const LossReason &, const LossReason &) = default;
};

// Stable English identifiers for scripts and trace files.
const char *stageId(ConnectStage s);
const char *lossId(LossKind k);

} // namespace kalverin

Q_DECLARE_METATYPE(kalverin::ConnectFailure)
Q_DECLARE_METATYPE(kalverin::LossReason)
