#pragma once

#include <QSemaphore>

#include "threads/WorkerPool.h"
#include "threads/WorkersRun.h"

// Holds every one of the program's workers until it is released or goes: work started on
// them meanwhile (a preview's render) has started but cannot finish. A test checks
// Holding() first: it is false when the workers did not come free in time.
class PoolHold
{
public:
    PoolHold() : threads(WorkerPool::Shared().Threads())
    {
        held = WorkerPool::Shared().Start(threads, [this](int) {
            running.release();
            gate.acquire();
        });
        holding = running.tryAcquire(threads, 20000);
    }
    ~PoolHold()
    {
        Release();
        // The items use this object's semaphores until they have all ended.
        held.Wait();
    }
    PoolHold(const PoolHold&) = delete;
    PoolHold& operator=(const PoolHold&) = delete;

    bool Holding() const { return holding; }
    void Release()
    {
        if (!released)
            gate.release(threads);
        released = true;
    }

private:
    const int threads;
    QSemaphore running;
    QSemaphore gate;
    WorkersRun held;
    bool holding = false;
    bool released = false;
};
