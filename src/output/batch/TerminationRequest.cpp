#include "output/batch/TerminationRequest.h"

#include <atomic>

namespace {
// Lock-free, so that a signal handler may set it whatever the interrupted thread holds.
std::atomic<bool> requested{false};
static_assert(std::atomic<bool>::is_always_lock_free, "a signal handler sets the flag");
}

void TerminationRequest::Request() noexcept
{
    requested.store(true, std::memory_order_relaxed);
}

bool TerminationRequest::IsRequested() noexcept
{
    return requested.load(std::memory_order_relaxed);
}
