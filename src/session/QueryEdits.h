// The query-list edits of the switch-state reading and the actuator test,
// over any editable query list: the session's own, or the one a dialog
// reaches through its host.  One place decides which queries each needs.
#pragma once

#include "Block.h"

#include <QList>

#include <cstdint>

namespace kalverin {

class QueryListEdits {
public:
    virtual ~QueryListEdits() = default;
    virtual void QListClear() = 0;
    // Replaces the entry with the same code in place, appends otherwise.
    virtual void QListAdd(const TQueryRec &r) = 0;
    // Removes the first entry with this code, if any.
    virtual void QListDelete(std::uint8_t code) = 0;
    // Hands the list over to the dialogue worker.
    virtual void handOver() = 0;
};

namespace queryedits {

// The queries whose answers carry switch states for the ECU.
QList<std::uint8_t> switchQueryCodes(int ecuType);
// Adds them (the live-data queries already listed stay) and hands over.
void addSwitchQueries(QueryListEdits &list, int ecuType);
// Removes them but those the live display of selected still needs, and
// hands over.
void removeSwitchQueries(QueryListEdits &list, int ecuType, const QList<int> &selectedCodes);
// Item 0 injector, 1 adsorber, 2 idle air control; null when the ECU has
// no such actuator.
const TQueryRec *actuatorQuery(int item, int ecuType);
// The actuator query (when there is one) and the acknowledge only; true
// when an actuator query was listed.
bool putActuatorQueries(QueryListEdits &list, int item, int ecuType);
// Every actuator query removed, one fault read asked.
void removeActuatorQueries(QueryListEdits &list);

} // namespace queryedits
} // namespace kalverin
