#pragma once

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>

#include "threads/StartOnThread.h"
#include "threads/WorkerBatch.h"
#include "threads/WorkersRun.h"

// Threads that share the program's work of many equal parts: the render's stages and the
// bands of its steps, the preview pyramid's levels, resampling. At most as many work at once
// as the processor runs threads, or as many as asked for (WorkerCount); they are started as
// work first needs them and then wait for more. A thread that cannot be started means fewer
// of them, never lost work: a run started where no thread can be runs before Start returns.
// Nothing an item throws leaves its thread.
//
// No run waits for work queued behind it, at any number of threads, one included: the
// threads may all be held by items that wait for the very run just started (a render's
// task waiting for a thumbnail rendered through the events its caller serves, an item
// waiting for a run of its own). So a caller of Run works its items itself; a caller that
// waits for a started run to its end works the items no thread has taken; and one that
// waits a while at a time (between the events it serves) has a thread lent beyond the limit
// where none within it will take the run next, which goes once nothing is left for it: it
// takes up no other work, and the pool is back at its limit.
//
// Idle threads take the oldest run that has items left and stay with it until it has none:
// a stage's tiles go before the bands each tile cuts its own steps into, which its thread
// works on itself and the others join as they come free.
class WorkerPool
{
public:
    // The program's pool, of as many threads as the processor runs at once, or as many as
    // the environment asks for (WorkerCount), read once as it is first used.
    static WorkerPool& Shared();

    // At most threads at once (at least one), each started with startThread.
    explicit WorkerPool(int threads, ThreadStarter startThread = StartDetachedThread);
    // Waits for the threads to end, once they have finished the items they took.
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    // How many threads work at once at most; a change applies from the next item taken
    // (tests and benchmarks run on fewer).
    int Threads() const;
    void SetThreads(int threads);
    // How many threads are working on items now.
    int Busy() const;
    // How many threads the pool has now, working or waiting for work (tests: a thread lent
    // beyond the limit has gone once the run it was lent for is done).
    int Serving() const;
    // Waits until no thread works on an item and none is left to take (tests and
    // measurements: everything started before has ended).
    void WaitForIdle() const;

    // Runs item(i) for every i from 0 to count - 1 on this thread and on the pool's threads
    // that come free meanwhile, and returns once every item has run; then rethrows the
    // first failure of an item. Items must not depend on each other's order or thread.
    void Run(int count, const WorkerBatch::Item& item);
    // Starts item(i) for every i from 0 to count - 1 on the pool's threads and returns at
    // once; where no thread can be started the items run here before it returns. Items
    // must not depend on each other's order or thread: a caller that waits for the run
    // may run some of them (WorkersRun).
    WorkersRun Start(int count, WorkerBatch::Item item);

private:
    friend class WorkersRun;

    // Puts batch where idle threads find it, with threads enough for helpers of them;
    // false where there is no thread at all.
    bool Publish(const std::shared_ptr<WorkerBatch>& batch, int helpers);
    // Starts one more thread, the lock held before and after but not during the start;
    // false where none could be.
    bool StartThread(std::unique_lock<std::mutex>& lock);
    // For a caller that waits for batch a while at a time: unless a thread within the limit
    // takes it next, one thread beyond the limit is lent to it (once); where none can be
    // started, its items run here before this returns.
    void Lend(const std::shared_ptr<WorkerBatch>& batch);
    // Whether an idle thread within the limit takes batch next: it is the oldest run with
    // items left, and a thread no lent run waits for is idle. Under the lock.
    bool TakenNext(const WorkerBatch& batch) const;
    void Withdraw(const std::shared_ptr<WorkerBatch>& batch);
    // A thread's life: takes items until the pool goes.
    void Serve() noexcept;
    // The oldest batch with items left, the spent ones dropped; null when none.
    std::shared_ptr<WorkerBatch> NextBatch();
    // The first batch owed a thread beyond the limit that still has items; null when none.
    std::shared_ptr<WorkerBatch> OwedBatch();

    const ThreadStarter startThread;
    mutable std::mutex mutex;
    // A batch came, the limit rose, or the pool goes.
    std::condition_variable work;
    // A thread ended.
    std::condition_variable gone;
    // A start of a thread came out, whether or not it started one.
    std::condition_variable startEnded;
    // The last busy thread came free.
    mutable std::condition_variable idle;
    std::deque<std::shared_ptr<WorkerBatch>> batches;
    // Batches lent a thread that no thread has taken up yet: idle threads take these first,
    // whatever the limit.
    std::deque<std::shared_ptr<WorkerBatch>> owed;
    int most;
    // The threads started or being started, and of those the starts under way: a thread is
    // counted before it serves, so that one beyond the limit always knows it is.
    int threads = 0;
    int starts = 0;
    int busy = 0;
    bool stopping = false;
};
