#include "threads/StartOnThread.h"

#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <thread>

namespace {

// The works running on threads of their own, counted for the wait at the program's end.
struct Running
{
    std::mutex mutex;
    std::condition_variable ended;
    int works = 0;
};

Running& Works()
{
    // Never destroyed: a work may end while the program's objects are being destroyed.
    static Running* const running = new Running;
    return *running;
}

} // namespace

void StartDetachedThread(std::function<void()> body)
{
    std::thread([body = std::move(body)]() mutable {
        // A thread's entry lets nothing escape: that would end the whole program.
        try {
            body();
        } catch (...) {
        }
        body = nullptr;
    }).detach();
}

void WaitForWorksOnThreads()
{
    Running& running = Works();
    std::unique_lock<std::mutex> lock(running.mutex);
    running.ended.wait(lock, [&running] { return running.works == 0; });
}

int RunningOnThreads()
{
    Running& running = Works();
    const std::lock_guard<std::mutex> lock(running.mutex);
    return running.works;
}

namespace StartOnThreadDetail {

Counted::Counted()
{
    // The objects destroyed at the program's end that were made after this (by the work
    // itself, say) are gone before this wait: what work uses that lives as long as the
    // program is never destroyed.
    static const bool waitAtExit = std::atexit(WaitForWorksOnThreads) == 0;
    static_cast<void>(waitAtExit);
    Running& running = Works();
    const std::lock_guard<std::mutex> lock(running.mutex);
    ++running.works;
}

Counted::~Counted()
{
    Running& running = Works();
    const std::lock_guard<std::mutex> lock(running.mutex);
    if (--running.works == 0)
        running.ended.notify_all();
}

} // namespace StartOnThreadDetail
