#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

// While it lives, ends the process with a message naming what it was doing if that is
// still going after the given time. Only catches a runaway, which would otherwise hold
// the test until CTest gives up: make the time many times what the work takes on a busy
// machine, never a measure of speed.
class RunawayTimeLimit
{
public:
    RunawayTimeLimit(std::string what, std::chrono::seconds limit)
        : watcher_([this, what = std::move(what), limit] {
              std::unique_lock<std::mutex> lock(mutex_);
              if (!done_.wait_for(lock, limit, [this] { return finished_; })) {
                  std::fprintf(stderr, "Still %s after %lld s: ended as a runaway.\n", what.c_str(),
                               static_cast<long long>(limit.count()));
                  std::_Exit(EXIT_FAILURE);
              }
          })
    {
    }
    ~RunawayTimeLimit()
    {
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            finished_ = true;
        }
        done_.notify_one();
        watcher_.join();
    }
    RunawayTimeLimit(const RunawayTimeLimit&) = delete;
    RunawayTimeLimit& operator=(const RunawayTimeLimit&) = delete;

private:
    std::mutex mutex_;
    std::condition_variable done_;
    bool finished_ = false;
    // Last: starts once the members it waits on exist.
    std::thread watcher_;
};
