#include "threads/StartOnThread.h"

#include <thread>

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
