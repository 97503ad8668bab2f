// The query container (window -> dialogue worker), the answer container
// (dialogue worker -> interpreter) and the window's query list.
#pragma once

#include "Block.h"
#include "Gala.h"

#include <deque>
#include <memory>
#include <vector>

namespace kalverin {

// Query records are shared between the query list, the batch list and the
// worker's pending list; a record removed from one stays valid while
// another still refers to it.
using QueryRef = std::shared_ptr<TQueryRec>;
using QueryRefList = std::vector<QueryRef>;
using PendingList = std::deque<QueryRef>;

class TQueryContainer : public Container {
public:
    // Replaces the batch list by the given records (the same records, not
    // copies), waiting while the ready flag is false.  Used-up one-time
    // records (repeat count 0) are left out, so they are never sent again
    // until they are added to the list again.
    void QueryPut(Worker *sender, const QueryRefList &list, int timeLimitMs = -1);
    // Moves the batch into pending (waiting while the batch list is empty),
    // counts down the one-time records and drops the used-up ones from the
    // batch list.  A terminate request of the worker ends the wait.
    void QueryTake(Worker &taker, PendingList &pending, int timeLimitMs = -1);

    // A whole copy of a shared record taken under the lock, so that an
    // in-place rewrite by the window is seen entirely or not at all.
    TQueryRec snapshot(const QueryRef &r) const;
    // Rewrites a shared record in place under the same lock.
    void rewrite(const QueryRef &r, const TQueryRec &value);

    bool ready() const;
    int batchSize() const;

private:
    QueryRefList batch_;
    bool ready_ = true;
};

class TAnswerContainer : public Container {
public:
    // Appends a record; never waits (the queue has no limit).
    void AnswerPut(Worker *sender, const TAnswerRec &rec);
    // Removes the oldest record into out, waiting until there is one.
    // A terminate request of the taker throws PrematureTermination; expiry
    // of a time limit (>= 0) throws GalaTimeout.
    void AnswerTake(Worker &taker, TAnswerRec &out, int timeLimitMs = -1);
    int size() const;

private:
    std::deque<TAnswerRec> queue_;
};

// The window's ordered list of queries.  Window thread only.
class QueryList {
public:
    QueryList() = default;
    explicit QueryList(TQueryContainer &container) : container_(&container) {}

    // Removes every reference.
    void QListClear();
    // Adds a private copy of r: a record with the same code (other than 2)
    // is rewritten in place and keeps its position; otherwise, and always
    // for code 2, the copy is appended.
    void QListAdd(const TQueryRec &r);
    // Removes the first record with that code, if any.
    void QListDelete(std::uint8_t code);
    // Hands the list over to the container (QueryPut, no time limit).
    void handOver();
    void handOver(TQueryContainer &container);

    int size() const { return static_cast<int>(list_.size()); }
    bool isEmpty() const { return list_.empty(); }
    // A consistent copy of entry i (its repeat count changes under the
    // worker's takes).
    TQueryRec at(int i) const;
    const QueryRefList &refs() const { return list_; }

private:
    TQueryContainer *container_ = nullptr;
    QueryRefList list_;
};

} // namespace kalverin
