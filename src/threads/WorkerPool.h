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
// as the processor runs threads; they are started as work first needs them and then wait
// for more. A thread that cannot be started means fewer of them, never lost work: a caller
// that waits works on its items itself, and a run started where no thread can be runs
// before Start returns. Nothing an item throws leaves its thread.
//
// Idle threads take the oldest run that has items left and stay with it until it has none:
// a stage's tiles go before the bands each tile cuts its own steps into, which its thread
// works on itself and the others join as they come free.
class WorkerPool
{
public:
    // The program's pool, of as many threads as the processor runs at once.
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
    // Waits until no thread works on an item and none is left to take (tests and
    // measurements: everything started before has ended).
    void WaitForIdle() const;

    // Runs item(i) for every i from 0 to count - 1 on this thread and on the pool's threads
    // that come free meanwhile, and returns once every item has run; then rethrows the
    // first failure of an item. Items must not depend on each other's order or thread.
    void Run(int count, const WorkerBatch::Item& item);
    // Starts item(i) for every i from 0 to count - 1 on the pool's threads and returns at
    // once; where no thread can be started the items run here before it returns.
    WorkersRun Start(int count, WorkerBatch::Item item);

private:
    // Puts batch where idle threads find it, with threads enough for helpers of them;
    // false where there is no thread at all.
    bool Publish(const std::shared_ptr<WorkerBatch>& batch, int helpers);
    void Withdraw(const std::shared_ptr<WorkerBatch>& batch);
    // A thread's life: takes items until the pool goes.
    void Serve() noexcept;
    // The oldest batch with items left, the spent ones dropped; null when none.
    std::shared_ptr<WorkerBatch> NextBatch();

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
    int most;
    // The threads started, and the starts under way.
    int threads = 0;
    int starts = 0;
    int busy = 0;
    bool stopping = false;
};
