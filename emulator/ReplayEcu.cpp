#include "ReplayEcu.h"

#include "Block.h"

namespace kalverin::emu {

ReplayEcu::ReplayEcu(std::shared_ptr<const ReplayScript> script, bool strict)
    : script_(std::move(script)), strict_(strict)
{
}

const ReplayWake *ReplayEcu::wake()
{
    const auto &w = script_->wakes;
    // A purge the tester followed by another before reading anything says
    // nothing about the ECU: answer it like the next one that was read.
    std::size_t i = nextWake_ < w.size() ? nextWake_++ : w.size();
    while (i < w.size() && !w[i].observed)
        ++i;
    if (i < w.size())
        return &w[i];
    // Past the recording: as the last wake-up that opened a session.
    for (auto it = w.rbegin(); it != w.rend(); ++it)
        if (it->complete)
            return &*it;
    return nullptr;
}

const ReplayBytes *ReplayEcu::answer(const std::vector<std::uint8_t> &previous,
                                     const std::vector<std::uint8_t> &request)
{
    const auto &byKey = script_->byKey;
    // An acknowledge asks for whatever follows the block it acknowledges:
    // its answers are those after the same block (or one of its title),
    // and go round there; a query's go round all its answers.
    const bool ack = request.size() > 2 && request[2] == title::Ack;
    int cycleLevel = -1;
    for (int level = 0; level < kReplayKeyLevels; ++level) {
        if (ack && cycleLevel >= 0)
            break;
        if (level == 1 && !ack)
            continue; // a query's answer does not hang on the previous block's kind
        const QByteArray key = replayKey(level, previous, request);
        const auto it = byKey.find(key);
        if (it == byKey.end())
            continue;
        std::size_t &n = used_[key];
        if (n < it->second.size())
            return &script_->answers[std::size_t(it->second[n++])];
        cycleLevel = level;
    }
    if (cycleLevel < 0)
        return nullptr;
    const QByteArray key = replayKey(cycleLevel, previous, request);
    const auto &list = byKey.at(key);
    std::size_t &n = used_[key];
    return &script_->answers[std::size_t(list[n++ % list.size()])];
}

const ReplayCut *ReplayEcu::cut(int ecuBlock) const
{
    for (const ReplayCut &c : script_->cuts)
        if (c.session == session_ && c.block == ecuBlock)
            return &c;
    return nullptr;
}

const ReplayTesterFault *ReplayEcu::testerFault(int testerBlock, int position) const
{
    for (const ReplayTesterFault &f : script_->testerFaults)
        if (f.session == session_ && f.block == testerBlock && f.position == position)
            return &f;
    return nullptr;
}

} // namespace kalverin::emu
