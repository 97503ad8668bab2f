#include "BlockLink.h"

namespace kalverin {

std::uint8_t BlockLink::ReceiveByte()
{
    std::uint8_t b = 0;
    if (!line_.readByte(b)) {
        LinkTimeout = true;
        return 0;
    }
    line_.writeByte(static_cast<std::uint8_t>(~b));
    std::uint8_t echo;
    line_.readByte(echo);
    return b;
}

void BlockLink::ReceiveBlock(Block &buf)
{
    buf[0] = ReceiveByte();
    if (LinkTimeout)
        return;
    const int len = buf[0];
    if (len > kMaxBlockLength) {
        // Cannot be a block of this protocol; reading on would only drift
        // further out of step, so the connection counts as lost.
        LinkTimeout = true;
        return;
    }
    for (int i = 1; i < len; ++i) {
        if (stopRequested()) {
            LinkTimeout = true;
            return;
        }
        buf[static_cast<std::size_t>(i)] = ReceiveByte();
        if (LinkTimeout)
            return;
    }
    std::uint8_t end = 0;
    if (!line_.readByte(end)) {
        LinkTimeout = true;
        return;
    }
    buf[static_cast<std::size_t>(len)] = end;
}

void BlockLink::SendByte(std::uint8_t b)
{
    line_.writeByte(b);
    std::uint8_t echo;
    line_.readByte(echo);
    std::uint8_t complement;
    line_.readByte(complement);
}

void BlockLink::SendBlock(const TQueryRec &rec, std::uint8_t counter)
{
    TQueryRec copy = rec;
    copy.block[1] = counter;
    const int len = copy.block[0] > kMaxBlockLength ? kMaxBlockLength : copy.block[0];
    for (int i = 0; i < len; ++i) {
        if (stopRequested())
            return;
        SendByte(copy.block[static_cast<std::size_t>(i)]);
    }
    line_.writeByte(copy.block[static_cast<std::size_t>(len)]);
    std::uint8_t echo;
    line_.readByte(echo);
}

} // namespace kalverin
