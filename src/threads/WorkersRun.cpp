#include "threads/WorkersRun.h"

#include <utility>

#include "threads/WhenEnded.h"
#include "threads/WorkerPool.h"

WorkersRun& WorkersRun::operator=(WorkersRun&& other) noexcept
{
    if (this != &other) {
        Wait();
        batch = std::move(other.batch);
        pool = other.pool;
    }
    return *this;
}

bool WorkersRun::WaitFor(int milliseconds) const
{
    if (!batch)
        return true;
    if (milliseconds < 0)
        batch->Work();
    // Items left mean the pool is there still: it works every item before it goes.
    else if (milliseconds > 0 && pool && batch->HasItems())
        pool->Lend(batch);
    return batch->End().WaitFor(milliseconds);
}

void WorkersRun::WhenEnded(QObject* receiver, std::function<void()> react) const
{
    ::WhenEnded(End(), receiver, std::move(react));
}
