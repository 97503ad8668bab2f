#include "BlockLink.h"

namespace kalverin {

void BlockLink::noteAnomaly(LossKind kind, int expected, int seen)
{
    if (counters_)
        bump(kind == LossKind::NoEcho ? counters_->wrongEchoes : counters_->wrongComplements);
    if (anomaly_.kind != LossKind::None)
        return;
    anomaly_.kind = kind;
    anomaly_.ecuBlocks = ecuBlocks_;
    anomaly_.testerBlocks = testerBlocks_;
    anomaly_.position = position_;
    anomaly_.expected = expected;
    anomaly_.seen = seen;
    anomaly_.ourComplement = receiving_;
}

void BlockLink::lose(LossKind kind, int position, int seen)
{
    if (counters_ && kind == LossKind::NoAnswer)
        bump(counters_->timeouts);
    // A wrong echo or complement before a time-out is what put the two
    // sides out of step; report that rather than the silence it caused.
    if (kind == LossKind::NoAnswer && anomaly_.kind != LossKind::None) {
        loss_ = anomaly_;
        return;
    }
    loss_ = LossReason{};
    loss_.kind = kind;
    loss_.ecuBlocks = ecuBlocks_;
    loss_.testerBlocks = testerBlocks_;
    loss_.position = position;
    loss_.seen = seen;
}

std::uint8_t BlockLink::ReceiveByte()
{
    std::uint8_t b = 0;
    line_.role(ByteRole::EcuByte);
    if (!line_.readByte(b)) {
        LinkTimeout = true;
        lose(LossKind::NoAnswer, position_);
        return 0;
    }
    const auto c = static_cast<std::uint8_t>(~b);
    line_.role(ByteRole::TesterComplement);
    line_.writeByte(c);
    std::uint8_t echo = 0;
    line_.role(ByteRole::Echo);
    const bool got = line_.readByte(echo);
    if (!got || echo != c)
        noteAnomaly(LossKind::NoEcho, c, got ? echo : -1);
    return b;
}

void BlockLink::ReceiveBlock(Block &buf)
{
    receiving_ = true;
    line_.mark(LineMark::EcuBlock);
    position_ = 0;
    buf[0] = ReceiveByte();
    if (LinkTimeout)
        return;
    const int len = buf[0];
    if (len > kMaxBlockLength) {
        // Cannot be a block of this protocol; reading on would only drift
        // further out of step, so the connection counts as lost.
        LinkTimeout = true;
        lose(LossKind::LengthOutOfRange, 0, len);
        return;
    }
    for (int i = 1; i < len; ++i) {
        if (stopRequested()) {
            LinkTimeout = true;
            lose(LossKind::Stopped, i);
            return;
        }
        position_ = i;
        buf[static_cast<std::size_t>(i)] = ReceiveByte();
        if (LinkTimeout)
            return;
    }
    std::uint8_t end = 0;
    position_ = len;
    line_.role(ByteRole::EcuByte);
    if (!line_.readByte(end)) {
        LinkTimeout = true;
        lose(LossKind::NoAnswer, len);
        return;
    }
    buf[static_cast<std::size_t>(len)] = end;
    ++ecuBlocks_;
    anomaly_ = LossReason{};
    if (counters_)
        bump(counters_->ecuBlocks);
}

void BlockLink::SendByte(std::uint8_t b)
{
    line_.role(ByteRole::TesterByte);
    line_.writeByte(b);
    std::uint8_t echo = 0;
    line_.role(ByteRole::Echo);
    const bool gotEcho = line_.readByte(echo);
    if (!gotEcho || echo != b)
        noteAnomaly(LossKind::NoEcho, b, gotEcho ? echo : -1);
    std::uint8_t complement = 0;
    line_.role(ByteRole::EcuComplement);
    const bool gotComplement = line_.readByte(complement);
    const auto want = static_cast<std::uint8_t>(~b);
    if (!gotComplement || complement != want)
        noteAnomaly(LossKind::WrongComplement, want, gotComplement ? complement : -1);
}

void BlockLink::SendBlock(const TQueryRec &rec, std::uint8_t counter)
{
    TQueryRec copy = rec;
    copy.block[1] = counter;
    const int len = copy.block[0] > kMaxBlockLength ? kMaxBlockLength : copy.block[0];
    line_.mark(LineMark::TesterBlock);
    receiving_ = false;
    for (int i = 0; i < len; ++i) {
        if (stopRequested())
            return;
        position_ = i;
        SendByte(copy.block[static_cast<std::size_t>(i)]);
    }
    position_ = len;
    line_.role(ByteRole::TesterByte);
    line_.writeByte(copy.block[static_cast<std::size_t>(len)]);
    std::uint8_t echo = 0;
    line_.role(ByteRole::Echo);
    const bool gotEcho = line_.readByte(echo);
    if (!gotEcho || echo != copy.block[static_cast<std::size_t>(len)])
        noteAnomaly(LossKind::NoEcho, copy.block[static_cast<std::size_t>(len)], gotEcho ? echo : -1);
    ++testerBlocks_;
    if (counters_)
        bump(counters_->testerBlocks);
}

} // namespace kalverin
