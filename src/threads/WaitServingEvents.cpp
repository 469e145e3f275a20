#include "threads/WaitServingEvents.h"

#include <QCoreApplication>
#include <QEventLoop>

namespace {

// How long the waiting thread sleeps between two looks at the running work. It wakes at
// once when the work finishes; in between it keeps the user interface, the cancel button
// and the progress bar live a hundred times a second without taking a core from the work.
constexpr int WaitingPassMilliseconds = 10;
// The longest the waiting thread spends on the caller's pending events in one pass.
constexpr int EventProcessingMilliseconds = 1000;

} // namespace

void WaitServingEvents(const std::function<bool(int milliseconds)>& finishedWithin,
                       const std::function<void()>& pass, bool serveEvents)
{
    if (finishedWithin(0))
        return;
    do {
        if (serveEvents)
            QCoreApplication::processEvents(QEventLoop::AllEvents, EventProcessingMilliseconds);
        if (pass)
            pass();
    } while (!finishedWithin(WaitingPassMilliseconds));
}

void WaitServingEvents(const WorkEnd& end, const std::function<void()>& pass)
{
    WaitServingEvents([&end](int milliseconds) { return end.WaitFor(milliseconds); }, pass);
}
