#pragma once

#include <QRunnable>
#include <QSemaphore>
#include <QThreadPool>

// Holds every thread of Qt's global pool until it is released or goes: work queued on the
// pool meanwhile (a preview's render) has started but cannot finish. A test checks
// Holding() first: it is false when the pool's threads did not come free in time.
class PoolHold
{
public:
    PoolHold() : pool(QThreadPool::globalInstance()), threads(pool->maxThreadCount())
    {
        for (int i = 0; i < threads; ++i)
            pool->start(QRunnable::create([this] {
                running.release();
                gate.acquire();
                left.release();
            }));
        holding = running.tryAcquire(threads, 20000);
    }
    ~PoolHold()
    {
        Release();
        // The runnables use this object's semaphores until they have all let go.
        left.acquire(threads);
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
    QThreadPool* pool;
    const int threads;
    QSemaphore running;
    QSemaphore gate;
    QSemaphore left;
    bool holding = false;
    bool released = false;
};
