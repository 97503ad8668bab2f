// The byte-acknowledged block handshake on the single-wire line: every
// byte but a block's last is answered with its complement, and every byte
// the tester writes comes back as an echo.
#pragma once

#include "Block.h"
#include "LinkCounters.h"
#include "LinkReasons.h"
#include "SerialLine.h"

#include <atomic>

namespace kalverin {

class BlockLink {
public:
    // stop, if given, is polled between bytes: a stop request ends a send
    // or receive early, so a disconnect does not wait for a silent ECU.
    explicit BlockLink(SerialLine &line, const std::atomic<bool> *stop = nullptr, LinkCounters *counters = nullptr)
        : line_(line), stop_(stop), counters_(counters)
    {
    }

    // Set when a checked read brings no byte, or when the ECU's length
    // byte does not fit the block buffer (tester and ECU out of step).
    // Cleared by the dialogue worker before each block receive.
    bool LinkTimeout = false;

    // Reads a byte, acknowledges it with its complement and swallows the
    // echo.  On a time-out nothing is written (there is nothing to
    // acknowledge) and LinkTimeout is set.
    std::uint8_t ReceiveByte();
    // Fills buf[0..L]; LinkTimeout tells whether the block is complete.
    void ReceiveBlock(Block &buf);
    // Writes b, then reads its echo and the ECU's complement, unchecked.
    void SendByte(std::uint8_t b);
    // Sends the record's block with counter in byte 1; the end byte is
    // written with its echo read and no complement awaited.
    void SendBlock(const TQueryRec &rec, std::uint8_t counter);

    SerialLine &line() { return line_; }

    // Echoes and complements are not acted on, but the first one that was
    // wrong since the last complete ECU block is kept: when the link then
    // breaks, it is the likely cause.
    const LossReason &anomaly() const { return anomaly_; }
    // Why the last ReceiveBlock set LinkTimeout.
    const LossReason &lossReason() const { return loss_; }
    int ecuBlocks() const { return ecuBlocks_; }
    int testerBlocks() const { return testerBlocks_; }

private:
    bool stopRequested() const { return stop_ && stop_->load(std::memory_order_relaxed); }
    void noteAnomaly(LossKind kind, int expected, int seen);
    void lose(LossKind kind, int position, int seen = -1);
    static void bump(std::atomic<std::uint64_t> &c) { c.fetch_add(1, std::memory_order_relaxed); }

    SerialLine &line_;
    const std::atomic<bool> *stop_;
    LinkCounters *counters_;
    LossReason anomaly_;
    LossReason loss_;
    int ecuBlocks_ = 0;
    int testerBlocks_ = 0;
    int position_ = 0; // block position of the byte in hand
    bool receiving_ = true; // in an ECU block (or the key bytes), not in ours
};

} // namespace kalverin
