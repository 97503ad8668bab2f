// Wire blocks and the records that carry them between the workers.
#pragma once

#include <array>
#include <cstdint>

namespace kalverin {

// Block bytes 0..35 at their own positions: length L, counter, title,
// data, end byte at position L.  A block is at most 36 bytes (L <= 35).
constexpr int kBlockSize = 36;
constexpr int kMaxBlockLength = kBlockSize - 1;
constexpr std::uint8_t kEndByte = 0x03;

using Block = std::array<std::uint8_t, kBlockSize>;

// Block titles the tester sends.
namespace title {
constexpr std::uint8_t MemoryRead = 0x01;
constexpr std::uint8_t EpromRead = 0x03;
constexpr std::uint8_t Actuator = 0x04;
constexpr std::uint8_t FaultErase = 0x05;
constexpr std::uint8_t FaultRead = 0x07;
constexpr std::uint8_t Channel = 0x08;
constexpr std::uint8_t Ack = 0x09;
constexpr std::uint8_t M15Frame12 = 0x12;
constexpr std::uint8_t M15Frame1C = 0x1C;
// Block titles the ECU sends.
constexpr std::uint8_t M15Frame1CAnswer = 0xEE;
constexpr std::uint8_t M15Frame12Answer = 0xF4;
constexpr std::uint8_t Ident = 0xF6;
constexpr std::uint8_t ChannelAnswer = 0xFB;
constexpr std::uint8_t FaultAnswer = 0xFC;
constexpr std::uint8_t EpromAnswer = 0xFD;
constexpr std::uint8_t MemoryAnswer = 0xFE;
} // namespace title

// One query: its code (the key in the query list, travels with the
// answer), the block to send (counter stored as 0), and the repeat count
// (-1 permanent, n > 0 for n more batches, 0 used up).
struct TQueryRec {
    std::uint8_t code = 0;
    Block block{};
    std::int32_t repeat = -1;
};

// One received block with the code of the query sent last before it.
struct TAnswerRec {
    std::uint8_t code = 0;
    Block block{};
};

} // namespace kalverin
