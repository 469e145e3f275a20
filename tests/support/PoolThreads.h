#pragma once

#include "threads/WorkerPool.h"

// Runs the program's workers at count threads at once while it lives, and then at as many
// as before: a test that renders the same at several numbers of workers, or at a single one
// to measure one render alone. No test needs more than one: whether work waits for work
// queued behind it shows at one worker (OMBREL_WORKERS=1, as ctest -L one_worker runs).
class PoolThreads
{
public:
    explicit PoolThreads(int count) : before(WorkerPool::Shared().Threads()) { WorkerPool::Shared().SetThreads(count); }
    ~PoolThreads() { WorkerPool::Shared().SetThreads(before); }
    PoolThreads(const PoolThreads&) = delete;
    PoolThreads& operator=(const PoolThreads&) = delete;

private:
    const int before;
};
