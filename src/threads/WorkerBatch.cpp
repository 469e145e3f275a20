#include "threads/WorkerBatch.h"

#include <algorithm>
#include <utility>

WorkerBatch::WorkerBatch(int count, Item item)
    : count(std::max(count, 0)), item(std::move(item)), remaining(std::max(count, 0)), end(WorkEnd::Fresh())
{
    if (this->count == 0)
        end.Set();
}

void WorkerBatch::Work() noexcept
{
    for (;;) {
        const int index = next.fetch_add(1, std::memory_order_relaxed);
        if (index >= count)
            return;
        if (!Canceled()) {
            try {
                item(index);
            } catch (...) {
                const std::lock_guard<std::mutex> lock(failureMutex);
                if (!failure)
                    failure = std::current_exception();
            }
        }
        Done(1);
    }
}

bool WorkerBatch::Cancel()
{
    if (canceled.exchange(true, std::memory_order_acq_rel))
        return false;
    // The items no thread has claimed yet are claimed here, as skipped.
    const int claimed = next.exchange(count, std::memory_order_relaxed);
    if (claimed < count)
        Done(count - claimed);
    return true;
}

std::exception_ptr WorkerBatch::Failure() const
{
    const std::lock_guard<std::mutex> lock(failureMutex);
    return failure;
}

void WorkerBatch::Done(int items)
{
    if (remaining.fetch_sub(items, std::memory_order_acq_rel) == items)
        end.Set();
}
