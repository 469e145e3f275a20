#include "output/PhotoWriteBehind.h"

#include <system_error>

#include "output/WaitServingEvents.h"

PhotoWriteBehind::~PhotoWriteBehind()
{
    if (running.valid())
        running.wait();
}

void PhotoWriteBehind::Start(Write write)
{
    Finish();
    try {
        running = std::async(std::launch::async, write);
    } catch (const std::system_error&) {
        // No thread to spare: the photo is written now, as it would be without one.
        std::promise<QString> answer;
        answer.set_value(write());
        running = answer.get_future();
    }
}

QString PhotoWriteBehind::Finish()
{
    if (!running.valid())
        return QString();
    auto pending = std::move(running);
    WaitServingEvents(pending, {});
    return pending.get();
}
