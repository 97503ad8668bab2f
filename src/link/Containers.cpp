#include "Containers.h"

#include <algorithm>

namespace kalverin {

void TQueryContainer::QueryPut(Worker *sender, const QueryRefList &list, int timeLimitMs)
{
    send(
        sender, [this] { return ready_; },
        [this, &list] {
            batch_.clear();
            batch_.reserve(list.size());
            for (const QueryRef &r : list) {
                if (r->repeat != 0)
                    batch_.push_back(r);
            }
        },
        timeLimitMs);
}

void TQueryContainer::QueryTake(Worker &taker, PendingList &pending, int timeLimitMs)
{
    send(
        &taker, [this] { return !batch_.empty(); },
        [this, &pending] {
            pending.assign(batch_.begin(), batch_.end());
            for (const QueryRef &r : batch_) {
                if (r->repeat > 0)
                    --r->repeat;
            }
            batch_.erase(std::remove_if(batch_.begin(), batch_.end(),
                                        [](const QueryRef &r) { return r->repeat == 0; }),
                         batch_.end());
            ready_ = std::none_of(batch_.begin(), batch_.end(),
                                  [](const QueryRef &r) { return r->repeat > 0; });
        },
        timeLimitMs);
}

TQueryRec TQueryContainer::snapshot(const QueryRef &r) const
{
    return locked([&r] { return *r; });
}

void TQueryContainer::rewrite(const QueryRef &r, const TQueryRec &value)
{
    locked([&r, &value] {
        *r = value;
        return 0;
    });
}

bool TQueryContainer::ready() const
{
    return locked([this] { return ready_; });
}

int TQueryContainer::batchSize() const
{
    return locked([this] { return static_cast<int>(batch_.size()); });
}

void TAnswerContainer::AnswerPut(Worker *sender, const TAnswerRec &rec)
{
    send(sender, [] { return true; }, [this, &rec] { queue_.push_back(rec); });
}

void TAnswerContainer::AnswerTake(Worker &taker, TAnswerRec &out, int timeLimitMs)
{
    send(
        &taker, [this] { return !queue_.empty(); },
        [this, &out] {
            out = queue_.front();
            queue_.pop_front();
        },
        timeLimitMs);
}

int TAnswerContainer::size() const
{
    return locked([this] { return static_cast<int>(queue_.size()); });
}

void QueryList::QListClear()
{
    list_.clear();
}

void QueryList::QListAdd(const TQueryRec &r)
{
    if (r.code != 2) {
        auto it = std::find_if(list_.begin(), list_.end(),
                               [&r](const QueryRef &q) { return q->code == r.code; });
        if (it != list_.end()) {
            // The record may be in the worker's batch: rewrite it whole
            // under the container's lock.
            if (container_)
                container_->rewrite(*it, r);
            else
                **it = r;
            return;
        }
    }
    list_.push_back(std::make_shared<TQueryRec>(r));
}

void QueryList::QListDelete(std::uint8_t code)
{
    auto it = std::find_if(list_.begin(), list_.end(), [code](const QueryRef &q) { return q->code == code; });
    if (it != list_.end())
        list_.erase(it);
}

void QueryList::handOver()
{
    if (container_)
        container_->QueryPut(nullptr, list_);
}

void QueryList::handOver(TQueryContainer &container)
{
    // Records of a list that was never handed over are not shared with any
    // worker yet; from now on, rewrites go through this container's lock.
    container_ = &container;
    container.QueryPut(nullptr, list_);
}

TQueryRec QueryList::at(int i) const
{
    const QueryRef &r = list_.at(static_cast<std::size_t>(i));
    return container_ ? container_->snapshot(r) : *r;
}

} // namespace kalverin
