#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "threads/StartOnThread.h"

// Threads whose end the test holds back: each runs its work, then waits until released
// before it lets go of what it was started with, as a thread the system is slow to end
// does. Whatever a thread still holds once its work is done shows meanwhile.
class ParkedThreads
{
public:
    ~ParkedThreads()
    {
        Release();
        for (std::thread& thread : threads)
            thread.join();
    }

    ThreadStarter Starter()
    {
        return [this](std::function<void()> body) {
            threads.emplace_back([this, body = std::move(body)]() mutable {
                body();
                std::unique_lock<std::mutex> lock(mutex);
                ++parked;
                changed.notify_all();
                changed.wait(lock, [this] { return released; });
                lock.unlock();
                body = nullptr;
            });
        };
    }
    // Waits until count threads have done their work.
    void WaitParked(int count)
    {
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait(lock, [this, count] { return parked >= count; });
    }
    void Release()
    {
        const std::lock_guard<std::mutex> lock(mutex);
        released = true;
        changed.notify_all();
    }

private:
    std::mutex mutex;
    std::condition_variable changed;
    int parked = 0;
    bool released = false;
    std::vector<std::thread> threads;
};
