#pragma once

#include <functional>

#include "threads/Pending.h"
#include "threads/WorkEnd.h"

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

// Waits as above until the work has ended: pending holds its answer (or its failure), end
// tells its end alone.
template <typename T>
void WaitServingEvents(const Pending<T>& pending, const std::function<void()>& pass)
{
    WaitServingEvents([&pending](int milliseconds) { return pending.WaitFor(milliseconds); }, pass);
}

void WaitServingEvents(const WorkEnd& end, const std::function<void()>& pass);
