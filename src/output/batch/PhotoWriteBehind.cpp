#include "output/batch/PhotoWriteBehind.h"

#include <memory>
#include <utility>

#include "threads/WaitServingEvents.h"

PhotoWriteBehind::~PhotoWriteBehind()
{
    running.Wait();
}

void PhotoWriteBehind::Start(Write write)
{
    Finish();
    running = StartOnThread(std::move(write), startThread);
}

bool PhotoWriteBehind::StartBeside(Write write)
{
    Finish();
    // Where no thread is given, StartOnThread runs the work here at once: the write then
    // only learns that it must not run.
    const auto refused = std::make_shared<bool>(false);
    ::Pending<QString> started = StartOnThread(
        [write = std::move(write), refused] { return *refused ? QString() : write(); },
        [this, refused](std::function<void()> body) {
            try {
                startThread(std::move(body));
            } catch (...) {
                *refused = true;
                throw;
            }
        });
    if (*refused)
        return false;
    running = std::move(started);
    return true;
}

QString PhotoWriteBehind::Finish()
{
    if (!running.Valid())
        return QString();
    ::Pending<QString> pending = std::move(running);
    WaitServingEvents(pending, {});
    return pending.Take();
}
