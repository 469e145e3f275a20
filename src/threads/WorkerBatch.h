#pragma once

#include <atomic>
#include <exception>
#include <functional>
#include <mutex>

#include "threads/WorkEnd.h"

// The items of one run that several threads share: each item runs once, on whichever
// thread claims it first, and the run ends once every item has run or a cancel has skipped
// it. Whatever an item throws stays here: the first failure is kept for the caller, and the
// other items run on.
class WorkerBatch
{
public:
    using Item = std::function<void(int index)>;

    // Items 0 to count - 1; a run of none has ended at once.
    WorkerBatch(int count, Item item);
    WorkerBatch(const WorkerBatch&) = delete;
    WorkerBatch& operator=(const WorkerBatch&) = delete;

    // Runs items on the calling thread until none is left to claim.
    void Work() noexcept;
    // Whether an item is left to claim.
    bool HasItems() const { return next.load(std::memory_order_relaxed) < count; }
    // Skips the items not begun yet; those running finish. True for the first cancel.
    bool Cancel();
    bool Canceled() const { return canceled.load(std::memory_order_acquire); }
    // True the first time only: a run its waiters look at again and again is lent one
    // thread beyond its pool's limit, never one a look.
    bool FirstLend() { return !lent.exchange(true, std::memory_order_relaxed); }
    // Ends once every item has run or been skipped.
    const WorkEnd& End() const { return end; }
    // What the first failing item threw; null when none failed.
    std::exception_ptr Failure() const;

private:
    // items more have run or been skipped; the last of them ends the run.
    void Done(int items);

    const int count;
    const Item item;
    std::atomic<int> next{0};
    std::atomic<int> remaining;
    std::atomic<bool> canceled{false};
    std::atomic<bool> lent{false};
    mutable std::mutex failureMutex;
    std::exception_ptr failure;
    const WorkEnd end;
};
