#pragma once

#include "threads/WorkerPool.h"

// Runs the program's workers at count threads at once while it lives, and then at as many
// as before: a test that needs a second worker whatever the machine's cores, or a single one
// to measure one render alone.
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
