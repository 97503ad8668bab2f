// A tester played by hand against the emulator core: bytes in, bytes out,
// every handshake step checked.  Independent of the link library.
#pragma once

#include "EcuEmulator.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <deque>
#include <optional>
#include <vector>

namespace emutest {

using kalverin::emu::EcuEmulator;
using Bytes = std::vector<std::uint8_t>;

inline std::uint8_t comp(std::uint8_t b) { return static_cast<std::uint8_t>(~b); }

struct EcuWire {
    explicit EcuWire(EcuEmulator &e) : emu(e) {}

    EcuEmulator &emu;
    std::deque<std::uint8_t> in;  // what the tester would read
    std::vector<bool> isEcho;     // parallel to in
    qint64 now = 0;
    QString fault;                // first discipline violation seen

    void pump()
    {
        for (const auto &o : emu.takeOutput()) {
            in.push_back(o.byte);
            isEcho.push_back(o.echo);
        }
    }
    void put(std::uint8_t b)
    {
        emu.receive(b, now);
        pump();
    }
    std::optional<std::uint8_t> get()
    {
        if (in.empty())
            return std::nullopt;
        const std::uint8_t b = in.front();
        in.pop_front();
        isEcho.erase(isEcho.begin());
        return b;
    }
    bool expect(std::uint8_t want, const char *what)
    {
        const auto b = get();
        if (!b || *b != want) {
            if (fault.isEmpty())
                fault = QStringLiteral("%1: wanted %2, got %3")
                            .arg(QLatin1String(what))
                            .arg(want, 2, 16, QLatin1Char('0'))
                            .arg(b ? QString::number(*b, 16) : QStringLiteral("nothing"));
            return false;
        }
        return true;
    }

    // Wake-up through the key bytes; true when both were exchanged.
    bool wake(Bytes *keys = nullptr)
    {
        emu.wake(now);
        pump();
        if (!expect(0x55, "sync"))
            return false;
        for (int k = 0; k < 2; ++k) {
            const auto key = get();
            if (!key) {
                fault = QStringLiteral("no key byte %1").arg(k + 1);
                return false;
            }
            if (keys)
                keys->push_back(*key);
            put(comp(*key));
            if (!expect(comp(*key), "echo of key complement"))
                return false;
        }
        return true;
    }

    // Receives one ECU block, acknowledging every byte but the end byte.
    // Empty when the ECU stopped.
    Bytes receiveBlock()
    {
        Bytes b;
        const auto len = get();
        if (!len)
            return b;
        b.push_back(*len);
        for (int i = 1; i <= b[0]; ++i) {
            put(comp(b[std::size_t(i - 1)]));
            if (!expect(comp(b[std::size_t(i - 1)]), "echo of complement"))
                return {};
            const auto next = get();
            if (!next) {
                if (fault.isEmpty())
                    fault = QStringLiteral("block stopped at byte %1").arg(i);
                return {};
            }
            b.push_back(*next);
        }
        if (!in.empty() && fault.isEmpty())
            fault = QStringLiteral("bytes after the end byte");
        return b;
    }

    // Sends a block (bytes 0..L, counter filled in by the caller) the way
    // the tester does: echo and complement after each byte but the last.
    bool sendBlock(const Bytes &b)
    {
        for (std::size_t i = 0; i + 1 < b.size(); ++i) {
            put(b[i]);
            if (!expect(b[i], "echo") || !expect(comp(b[i]), "complement"))
                return false;
        }
        put(b.back());
        return expect(b.back(), "echo of end byte");
    }

    // One turn: send the query with the counter after the last ECU block,
    // then receive the answer.
    Bytes exchange(Bytes query, std::uint8_t lastEcuCounter)
    {
        query[1] = static_cast<std::uint8_t>(lastEcuCounter + 1);
        if (!sendBlock(query))
            return {};
        return receiveBlock();
    }
};

inline Bytes queryBytes(const kalverin::TQueryRec &q)
{
    return Bytes(q.block.begin(), q.block.begin() + q.block[0] + 1);
}

// The tester's reading of identification blocks, typed from its rules.
inline QString identText(const Bytes &b)
{
    QString s;
    int n = 0;
    for (int i = 3; i < b[0]; ++i) {
        s.prepend(QChar(b[std::size_t(i)]));
        if (++n % 3 == 0)
            s.prepend(QLatin1Char(' '));
    }
    return s;
}

} // namespace emutest
