/*
 * Runs one write at a time on another thread, each waiting for the last.
 */
#include "output/PhotoWriteBehind.h"

#include "output/StartOnThread.h"
#include "output/WaitServingEvents.h"

PhotoWriteBehind::~PhotoWriteBehind()
{
    if (running.valid())
        running.wait();
}

void PhotoWriteBehind::Start(Write write)
{
    Finish();
    running = StartOnThread(std::move(write));
}

QString PhotoWriteBehind::Finish()
{
    if (!running.valid())
        return QString();
    // Emptied first, so a Finish called from an event served meanwhile returns at once.
    auto pending = std::move(running);
    WaitServingEvents(pending, {});
    return pending.get();
}
