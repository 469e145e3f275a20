#include "threads/WorkerPool.h"

#include <algorithm>
#include <utility>

#include "threads/WorkerCount.h"

WorkerPool& WorkerPool::Shared()
{
    // Never destroyed: its threads wait for work until the program ends, and work may still
    // be asked of it while other objects are destroyed at the program's end.
    static WorkerPool* const pool = new WorkerPool(WorkerCount::FromEnvironment().Count());
    return *pool;
}

WorkerPool::WorkerPool(int threads, ThreadStarter startThread)
    : startThread(std::move(startThread)), most(std::max(threads, 1))
{
}

WorkerPool::~WorkerPool()
{
    std::unique_lock<std::mutex> lock(mutex);
    stopping = true;
    work.notify_all();
    gone.wait(lock, [this] { return threads == 0; });
}

int WorkerPool::Threads() const
{
    const std::lock_guard<std::mutex> lock(mutex);
    return most;
}

void WorkerPool::SetThreads(int count)
{
    const std::lock_guard<std::mutex> lock(mutex);
    most = std::max(count, 1);
    work.notify_all();
}

int WorkerPool::Busy() const
{
    const std::lock_guard<std::mutex> lock(mutex);
    return busy;
}

int WorkerPool::Serving() const
{
    const std::lock_guard<std::mutex> lock(mutex);
    return threads;
}

void WorkerPool::WaitForIdle() const
{
    std::unique_lock<std::mutex> lock(mutex);
    idle.wait(lock, [this] {
        return busy == 0
               && std::none_of(batches.begin(), batches.end(),
                               [](const std::shared_ptr<WorkerBatch>& batch) { return batch->HasItems(); });
    });
}

void WorkerPool::Run(int count, const WorkerBatch::Item& item)
{
    if (count <= 0)
        return;
    const auto batch = std::make_shared<WorkerBatch>(count, item);
    if (count > 1)
        Publish(batch, count - 1);
    batch->Work();
    // Spent here: no thread need look at it again.
    Withdraw(batch);
    batch->End().Wait();
    if (const std::exception_ptr failure = batch->Failure())
        std::rethrow_exception(failure);
}

WorkersRun WorkerPool::Start(int count, WorkerBatch::Item item)
{
    const auto batch = std::make_shared<WorkerBatch>(count, std::move(item));
    if (batch->HasItems() && !Publish(batch, count)) {
        Withdraw(batch);
        batch->Work();
    }
    return WorkersRun(batch, this);
}

bool WorkerPool::Publish(const std::shared_ptr<WorkerBatch>& batch, int helpers)
{
    std::unique_lock<std::mutex> lock(mutex);
    batches.push_back(batch);
    work.notify_all();
    // Threads enough that helpers of them are free for this batch, as far as the limit
    // allows: the busy ones may be held by items that wait for this very batch.
    while (threads < std::min(busy + helpers, most))
        if (!StartThread(lock))
            break;
    // A start under way for another caller may still fail: only a thread that has started
    // is counted on to take the batch.
    startEnded.wait(lock, [this] { return threads > starts || starts == 0; });
    return threads > 0;
}

bool WorkerPool::StartThread(std::unique_lock<std::mutex>& lock)
{
    // Counted before it can serve: a thread lent beyond the limit that finds its run done
    // must see itself among the threads, or it would stay on, waiting, beyond the limit.
    ++threads;
    ++starts;
    lock.unlock();
    bool started = true;
    try {
        startThread([this] { Serve(); });
    } catch (...) {
        // No thread to spare (or not the memory to ask for one): the threads there are, or
        // the caller, do the work.
        started = false;
    }
    lock.lock();
    --starts;
    if (!started) {
        --threads;
        gone.notify_all();
    }
    startEnded.notify_all();
    return started;
}

void WorkerPool::Lend(const std::shared_ptr<WorkerBatch>& batch)
{
    std::unique_lock<std::mutex> lock(mutex);
    if (!batch->HasItems() || TakenNext(*batch) || !batch->FirstLend())
        return;
    owed.push_back(batch);
    // An idle thread no other lent run waits for takes it up; else one is started for it.
    if (threads - busy >= static_cast<int>(owed.size())) {
        work.notify_all();
        return;
    }
    if (StartThread(lock))
        return;
    const auto found = std::find(owed.begin(), owed.end(), batch);
    if (found != owed.end())
        owed.erase(found);
    lock.unlock();
    // Not a thread to lend: the waiter works the items left, as one that waits to the end.
    batch->Work();
}

bool WorkerPool::TakenNext(const WorkerBatch& batch) const
{
    // Threads beyond the limit take only what is owed: they go once nothing is.
    if (busy >= most || std::min(threads, most) - busy <= static_cast<int>(owed.size()))
        return false;
    const auto first = std::find_if(batches.begin(), batches.end(),
                                    [](const std::shared_ptr<WorkerBatch>& queued) { return queued->HasItems(); });
    return first != batches.end() && first->get() == &batch;
}

void WorkerPool::Withdraw(const std::shared_ptr<WorkerBatch>& batch)
{
    const std::lock_guard<std::mutex> lock(mutex);
    const auto found = std::find(batches.begin(), batches.end(), batch);
    if (found != batches.end())
        batches.erase(found);
    idle.notify_all();
}

void WorkerPool::Serve() noexcept
{
    try {
        std::unique_lock<std::mutex> lock(mutex);
        for (;;) {
            std::shared_ptr<WorkerBatch> batch = OwedBatch();
            // A thread lent beyond the limit (or left over a lowered one) goes once nothing
            // is owed, rather than take up other work: the limit holds again as soon as the
            // run it was lent for is done. While threads are beyond the limit and fewer than
            // the limit are busy, another idle one is there to take what is queued.
            if (!batch && threads > most)
                break;
            if (!batch && busy < most)
                batch = NextBatch();
            if (!batch) {
                if (stopping)
                    break;
                work.wait(lock);
                continue;
            }
            ++busy;
            lock.unlock();
            batch->Work();
            // What the batch holds goes outside the lock.
            batch.reset();
            lock.lock();
            if (--busy == 0)
                idle.notify_all();
        }
        --threads;
        gone.notify_all();
    } catch (...) {
        // Only the lock could throw, and then nothing is left to do safely.
    }
}

std::shared_ptr<WorkerBatch> WorkerPool::NextBatch()
{
    for (auto batch = batches.begin(); batch != batches.end();) {
        // Kept for others to join until it has no item left.
        if ((*batch)->HasItems())
            return *batch;
        batch = batches.erase(batch);
    }
    idle.notify_all();
    return nullptr;
}

std::shared_ptr<WorkerBatch> WorkerPool::OwedBatch()
{
    while (!owed.empty()) {
        std::shared_ptr<WorkerBatch> batch = std::move(owed.front());
        owed.pop_front();
        if (batch->HasItems())
            return batch;
    }
    return nullptr;
}
