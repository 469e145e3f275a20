#pragma once

#include <chrono>
#include <functional>
#include <future>

// Waits on the GUI thread for work running on other threads without freezing the window:
// until finishedWithin answers true, serves the caller's pending events (unless
// serveEvents is false), runs pass (a look at the cancel button, the progress) and gives
// the work up to a hundredth of a second to end. finishedWithin(milliseconds) waits at most
// that long, returning at once when the work ends, and tells whether it has; it is first
// asked with 0, so work already done costs no pass.
//
// While events are served the caller's window runs: whatever it lets the user do (its
// controls disabled as during a render) may happen before this returns.
void WaitServingEvents(const std::function<bool(int milliseconds)>& finishedWithin,
                       const std::function<void()>& pass, bool serveEvents = true);

namespace WaitServingEventsDetail {

template <typename Future>
void WaitForFuture(const Future& future, const std::function<void()>& pass)
{
    WaitServingEvents(
        [&future](int milliseconds) {
            return future.wait_for(std::chrono::milliseconds(milliseconds)) == std::future_status::ready;
        },
        pass);
}

} // namespace WaitServingEventsDetail

// Waits as above until future holds its result (or its failure).
template <typename T>
void WaitServingEvents(std::future<T>& future, const std::function<void()>& pass)
{
    WaitServingEventsDetail::WaitForFuture(future, pass);
}

template <typename T>
void WaitServingEvents(const std::shared_future<T>& future, const std::function<void()>& pass)
{
    WaitServingEventsDetail::WaitForFuture(future, pass);
}
