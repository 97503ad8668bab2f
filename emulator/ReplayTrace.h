// A recorded link trace read as the ECU's side of the conversation: what
// the ECU said after each wake-up, which block answered which request,
// and where the ECU fell silent or answered wrongly.  The emulator reads
// the text format itself; it shares no decoder with the tester.
#pragma once

#include "QueryCatalogue.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <map>
#include <vector>

namespace kalverin::emu {

// ECU bytes with the recorded time before each, less the byte's own time
// on the wire (what the emulator adds itself when it paces).
struct ReplayBytes {
    std::vector<std::uint8_t> bytes;
    std::vector<double> gapsMs;
};

// What the ECU sent after one purge of the tester's at the ECU's rate.
struct ReplayWake {
    bool observed = false; // the tester read the line after it (not purged again first)
    ReplayBytes first;     // up to the tester's first complement: sync and key byte 1
    ReplayBytes second;    // after it: key byte 2
    bool complete = false; // the key bytes were exchanged and the dialogue began
};

// A fault of the ECU inside one of the tester's blocks.  Sessions count
// from 1 in the recording, blocks and positions as the emulator counts
// them (blocks from 1 in each session, positions from 0).
struct ReplayTesterFault {
    enum Kind { WrongComplement, NoComplement, WrongEcho, NoEcho };
    int session = 0;
    int block = 0;
    int position = 0;
    Kind kind = WrongComplement;
    std::uint8_t byte = 0; // the byte sent in place of the right one
};

// An ECU block that stopped short: the bytes that came, then silence.
struct ReplayCut {
    int session = 0;
    int block = 0;
    ReplayBytes bytes;
};

struct ReplayScript {
    EcuType ecu = EcuNone; // from the header; EcuNone when no connection was made
    int baud = 0;
    int sessions = 0;
    std::vector<ReplayWake> wakes;
    std::vector<ReplayBytes> answers; // whole ECU blocks in recorded order
    // Answer indices by lookup key (see replayKey), in recorded order.
    std::map<QByteArray, std::vector<int>> byKey;
    std::vector<ReplayTesterFault> testerFaults;
    std::vector<ReplayCut> cuts;
    double complementGapMs = 0; // the ECU's usual delay before a complement
};

// Lookup keys of an answer, most particular first: the request after the
// ECU's previous block whole (level 0), after a block of the same title
// (level 1, used for acknowledges only), and the request alone (level 2).
// A session's first block answers an empty request after an empty block.
// Length and counter bytes take no part.
constexpr int kReplayKeyLevels = 3;
QByteArray replayKey(int level, const std::vector<std::uint8_t> &previousEcuBlock,
                     const std::vector<std::uint8_t> &request);

// Reads a trace; false with a one-line reason naming the line otherwise.
// The text is taken as it comes, never a whole line at once, so memory
// goes to what the script keeps.
bool parseReplayTrace(const QByteArray &text, ReplayScript *out, QString *error);

// The largest trace file read.  The tester's ring, full, writes some
// 150 MB (2^23 events, nearly all byte lines of 17 bytes at most); a file
// beyond this is refused before it is read ("trace too large: N bytes
// (M MiB), at most 256 MiB").
constexpr qint64 kMaxReplayTraceBytes = qint64(256) << 20;
// Reads the file a piece at a time; false with a one-line reason (the
// system's, the size's, or a line's as above).
bool loadReplayTrace(const QString &path, ReplayScript *out, QString *error);

} // namespace kalverin::emu
