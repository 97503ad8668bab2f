#include "QueryCatalogue.h"

namespace kalverin {

TQueryRec epromReadQuery(std::uint8_t count, std::uint16_t address)
{
    TQueryRec r = qEpromRead;
    r.block[3] = count;
    r.block[4] = static_cast<std::uint8_t>(address >> 8);
    r.block[5] = static_cast<std::uint8_t>(address & 0xFF);
    return r;
}

std::vector<TQueryRec> epromReadPlan(EcuType ecu)
{
    std::vector<TQueryRec> plan;
    if (ecu == EcuML41) {
        plan.reserve(2521);
        for (int k = 0; k < 2520; ++k)
            plan.push_back(epromReadQuery(13, static_cast<std::uint16_t>(13 * k)));
        plan.push_back(epromReadQuery(8, 0x7FF8));
    } else if (ecu == EcuM15) {
        plan.reserve(1024);
        for (int k = 0; k < 1024; ++k)
            plan.push_back(epromReadQuery(32, static_cast<std::uint16_t>(0x2000 + 32 * k)));
    }
    return plan;
}

} // namespace kalverin
