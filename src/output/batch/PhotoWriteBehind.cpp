#include "output/batch/PhotoWriteBehind.h"

#include <memory>

#include "threads/WaitServingEvents.h"

PhotoWriteBehind::~PhotoWriteBehind()
{
    if (running.valid())
        running.wait();
}

void PhotoWriteBehind::Start(Write write)
{
    Finish();
    running = StartOnThread(std::move(write), startThread).share();
}

bool PhotoWriteBehind::StartBeside(Write write)
{
    Finish();
    // Where no thread is given, StartOnThread runs the work here at once: the write then
    // only learns that it must not run.
    const auto refused = std::make_shared<bool>(false);
    std::future<QString> started = StartOnThread(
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
    running = started.share();
    return true;
}

QString PhotoWriteBehind::Finish()
{
    if (!running.valid())
        return QString();
    auto pending = std::move(running);
    WaitServingEvents(pending, {});
    return pending.get();
}
