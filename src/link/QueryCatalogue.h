// Every query block the tester sends, with its code and repeat count.
#pragma once

#include "Block.h"

#include <initializer_list>
#include <vector>

namespace kalverin {

// Query codes: the key of a query in the query list.
namespace qcode {
constexpr std::uint8_t Ack = 0;
constexpr std::uint8_t EpromRead = 2;
constexpr std::uint8_t Channel0 = 6;
constexpr std::uint8_t Channel1 = 7;
constexpr std::uint8_t Channel2 = 8;
constexpr std::uint8_t Channel3 = 9;
constexpr std::uint8_t FaultErase = 10;
constexpr std::uint8_t Channel4 = 12;
constexpr std::uint8_t Channel5 = 13;
constexpr std::uint8_t Channel7 = 15;
constexpr std::uint8_t FaultRead = 17;
constexpr std::uint8_t Mem003A = 18;
constexpr std::uint8_t Mem0020 = 19;
constexpr std::uint8_t Mem0042 = 20;
constexpr std::uint8_t Mem0062 = 21;
constexpr std::uint8_t M15Frame12 = 22;
constexpr std::uint8_t M15Frame1C = 23;
constexpr std::uint8_t Mem01F8 = 24;
constexpr std::uint8_t Mem0022 = 25;
constexpr std::uint8_t Mem0029 = 26;
constexpr std::uint8_t Mem0190 = 27;
constexpr std::uint8_t Mem01B0 = 28;
constexpr std::uint8_t ActInjectorML41 = 29;
constexpr std::uint8_t ActAdsorberML41 = 30;
constexpr std::uint8_t ActIacML41 = 31;
constexpr std::uint8_t ActInjectorM15 = 32;
constexpr std::uint8_t ActAdsorberM15 = 33;
constexpr std::uint8_t ActIacM15 = 34;
constexpr std::uint8_t Act17M15 = 35;
} // namespace qcode

// Builds a template: bytes in wire order from the length byte to the end
// byte, counter given as 0.
inline TQueryRec makeQuery(std::uint8_t code, std::int32_t repeat,
                           std::initializer_list<std::uint8_t> bytes)
{
    TQueryRec r;
    r.code = code;
    r.repeat = repeat;
    int i = 0;
    for (std::uint8_t b : bytes)
        r.block[static_cast<std::size_t>(i++)] = b;
    return r;
}

// The catalogue.  Templates are const; the two run-time uses (EPROM read
// address, one-time fault read) work on copies.
inline const TQueryRec qAck = makeQuery(qcode::Ack, -1, {0x03, 0x00, 0x09, 0x03});
inline const TQueryRec qEpromRead = makeQuery(qcode::EpromRead, 1, {0x06, 0x00, 0x03, 0x00, 0x00, 0x00, 0x03});
inline const TQueryRec qChannel0 = makeQuery(qcode::Channel0, -1, {0x04, 0x00, 0x08, 0x00, 0x03});
inline const TQueryRec qChannel1 = makeQuery(qcode::Channel1, -1, {0x04, 0x00, 0x08, 0x01, 0x03});
inline const TQueryRec qChannel2 = makeQuery(qcode::Channel2, -1, {0x04, 0x00, 0x08, 0x02, 0x03});
inline const TQueryRec qChannel3 = makeQuery(qcode::Channel3, -1, {0x04, 0x00, 0x08, 0x03, 0x03});
inline const TQueryRec qFaultErase = makeQuery(qcode::FaultErase, 1, {0x03, 0x00, 0x05, 0x03});
inline const TQueryRec qChannel4 = makeQuery(qcode::Channel4, -1, {0x04, 0x00, 0x08, 0x04, 0x03});
inline const TQueryRec qChannel5 = makeQuery(qcode::Channel5, -1, {0x04, 0x00, 0x08, 0x05, 0x03});
inline const TQueryRec qChannel7 = makeQuery(qcode::Channel7, -1, {0x04, 0x00, 0x08, 0x07, 0x03});
inline const TQueryRec qFaultRead = makeQuery(qcode::FaultRead, -1, {0x03, 0x00, 0x07, 0x03});
inline const TQueryRec qMem003A = makeQuery(qcode::Mem003A, -1, {0x06, 0x00, 0x01, 0x01, 0x00, 0x3A, 0x03});
inline const TQueryRec qMem0020 = makeQuery(qcode::Mem0020, -1, {0x06, 0x00, 0x01, 0x01, 0x00, 0x20, 0x03});
inline const TQueryRec qMem0042 = makeQuery(qcode::Mem0042, -1, {0x06, 0x00, 0x01, 0x01, 0x00, 0x42, 0x03});
inline const TQueryRec qMem0062 = makeQuery(qcode::Mem0062, -1, {0x06, 0x00, 0x01, 0x02, 0x00, 0x62, 0x03});
inline const TQueryRec qM15Frame12 = makeQuery(qcode::M15Frame12, -1, {0x03, 0x00, 0x12, 0x03});
inline const TQueryRec qM15Frame1C = makeQuery(qcode::M15Frame1C, -1, {0x03, 0x00, 0x1C, 0x03});
inline const TQueryRec qMem01F8 = makeQuery(qcode::Mem01F8, -1, {0x06, 0x00, 0x01, 0x01, 0x01, 0xF8, 0x03});
inline const TQueryRec qMem0022 = makeQuery(qcode::Mem0022, -1, {0x06, 0x00, 0x01, 0x01, 0x00, 0x22, 0x03});
inline const TQueryRec qMem0029 = makeQuery(qcode::Mem0029, -1, {0x06, 0x00, 0x01, 0x01, 0x00, 0x29, 0x03});
inline const TQueryRec qMem0190 = makeQuery(qcode::Mem0190, -1, {0x06, 0x00, 0x01, 0x01, 0x01, 0x90, 0x03});
inline const TQueryRec qMem01B0 = makeQuery(qcode::Mem01B0, -1, {0x06, 0x00, 0x01, 0x01, 0x01, 0xB0, 0x03});
inline const TQueryRec qActInjectorML41 = makeQuery(qcode::ActInjectorML41, 1, {0x04, 0x00, 0x04, 0x0E, 0x03});
inline const TQueryRec qActAdsorberML41 = makeQuery(qcode::ActAdsorberML41, 1, {0x04, 0x00, 0x04, 0x1F, 0x03});
inline const TQueryRec qActIacML41 = makeQuery(qcode::ActIacML41, 1, {0x04, 0x00, 0x04, 0x21, 0x03});
inline const TQueryRec qActInjectorM15 = makeQuery(qcode::ActInjectorM15, 1, {0x04, 0x00, 0x04, 0x10, 0x03});
inline const TQueryRec qActAdsorberM15 = makeQuery(qcode::ActAdsorberM15, 1, {0x04, 0x00, 0x04, 0x05, 0x03});
inline const TQueryRec qActIacM15 = makeQuery(qcode::ActIacM15, 1, {0x04, 0x00, 0x04, 0x04, 0x03});
inline const TQueryRec qAct17M15 = makeQuery(qcode::Act17M15, 1, {0x04, 0x00, 0x04, 0x17, 0x03});

// ECU types as detected by a connect attempt.
enum EcuType : std::uint8_t { EcuML41 = 0, EcuM15 = 1, EcuNone = 2 };

// Baud rates of the two ECU types.
constexpr int kBaudML41 = 8861;
constexpr int kBaudM15 = 9600;

// EPROM read plans: the one-time qEpromRead records of a whole download,
// in address order.  ML4.1: 2520 reads of 13 bytes from 0, then 8 bytes at
// 0x7FF8.  M1.5: 1024 reads of 32 bytes from 0x2000.  None for EcuNone.
std::vector<TQueryRec> epromReadPlan(EcuType ecu);

// Fills a copy of qEpromRead with a byte count and a start address.
TQueryRec epromReadQuery(std::uint8_t count, std::uint16_t address);

} // namespace kalverin
