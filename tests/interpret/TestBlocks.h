// Builds ECU answer blocks for the interpreter suites.
#pragma once

#include <Block.h>

#include <initializer_list>
#include <vector>

namespace kalverin::test {

// A block with the given title and data bytes: L = 3 + data, end byte at L.
inline Block makeBlock(std::uint8_t title, const std::vector<std::uint8_t> &data,
                       std::uint8_t counter = 1)
{
    Block b{};
    const std::size_t L = 3 + data.size();
    b[0] = static_cast<std::uint8_t>(L);
    b[1] = counter;
    b[2] = title;
    for (std::size_t i = 0; i < data.size(); ++i)
        b[3 + i] = data[i];
    b[L] = kEndByte;
    return b;
}

// A data vector of n bytes with the given bytes set at block positions
// (position 3 is data index 0).
inline std::vector<std::uint8_t> dataWith(std::size_t n,
                                          std::initializer_list<std::pair<int, std::uint8_t>> at)
{
    std::vector<std::uint8_t> d(n, 0);
    for (auto [pos, v] : at)
        d[static_cast<std::size_t>(pos - 3)] = v;
    return d;
}

inline TAnswerRec answer(std::uint8_t code, const Block &b)
{
    TAnswerRec r;
    r.code = code;
    r.block = b;
    return r;
}

} // namespace kalverin::test
