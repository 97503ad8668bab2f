#include "QueryEdits.h"

#include "QueryCatalogue.h"

namespace kalverin::queryedits {

QList<std::uint8_t> switchQueryCodes(int ecuType)
{
    if (ecuType == EcuML41)
        return {qcode::Mem0022, qcode::Mem0029, qcode::Mem0190, qcode::Mem01B0, qcode::Mem0020};
    if (ecuType == EcuM15)
        return {qcode::M15Frame12, qcode::Mem01F8};
    return {};
}

void addSwitchQueries(QueryListEdits &list, int ecuType)
{
    // Adding a code already listed replaces it, so opening twice doubles
    // nothing; the live-data queries already listed stay.
    switch (ecuType) {
    case EcuML41:
        for (const TQueryRec *q : {&qMem0022, &qMem0029, &qMem0190, &qMem01B0, &qMem0020})
            list.QListAdd(*q);
        list.handOver();
        break;
    case EcuM15:
        list.QListAdd(qM15Frame12);
        list.QListAdd(qMem01F8);
        list.handOver();
        break;
    default:
        break;
    }
}

void removeSwitchQueries(QueryListEdits &list, int ecuType, const QList<int> &selected)
{
    switch (ecuType) {
    case EcuM15: {
        // The live display needs the 0x12 frame for every code but 2 and 12.
        bool frameNeeded = false;
        for (int code : selected)
            if (code != 2 && code != 12 && code >= 0 && code <= 11)
                frameNeeded = true;
        if (!frameNeeded)
            list.QListDelete(qcode::M15Frame12);
        list.QListDelete(qcode::Mem01F8);
        list.handOver();
        break;
    }
    case EcuML41:
        // The throttle switch's live query stays while that parameter is
        // chosen.
        if (!selected.contains(9))
            list.QListDelete(qcode::Mem0020);
        for (std::uint8_t code : {qcode::Mem0022, qcode::Mem0029, qcode::Mem0190, qcode::Mem01B0})
            list.QListDelete(code);
        list.handOver();
        break;
    default:
        break;
    }
}

const TQueryRec *actuatorQuery(int item, int ecuType)
{
    static const TQueryRec *const ml41[3] = {&qActInjectorML41, &qActAdsorberML41, &qActIacML41};
    static const TQueryRec *const m15[3] = {&qActInjectorM15, &qActAdsorberM15, &qActIacM15};
    if (item < 0 || item >= 3)
        return nullptr;
    if (ecuType == EcuML41)
        return ml41[item];
    if (ecuType == EcuM15)
        return m15[item];
    return nullptr;
}

bool putActuatorQueries(QueryListEdits &list, int item, int ecuType)
{
    list.QListClear();
    const TQueryRec *q = actuatorQuery(item, ecuType);
    if (q)
        list.QListAdd(*q);
    list.QListAdd(qAck);
    list.handOver();
    return q != nullptr;
}

void removeActuatorQueries(QueryListEdits &list)
{
    for (std::uint8_t code = qcode::ActInjectorML41; code <= qcode::Act17M15; ++code)
        list.QListDelete(code);
    // One fault read to see what the test left behind; the template itself
    // stays permanent for the fault page.
    TQueryRec once = qFaultRead;
    once.repeat = 1;
    list.QListAdd(once);
    list.handOver();
}

} // namespace kalverin::queryedits
