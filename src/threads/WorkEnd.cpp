#include "threads/WorkEnd.h"

#include <chrono>

WorkEnd WorkEnd::Fresh()
{
    WorkEnd end;
    end.state = std::make_shared<State>();
    return end;
}

void WorkEnd::Set() const
{
    if (!state)
        return;
    {
        const std::lock_guard<std::mutex> lock(state->mutex);
        state->done = true;
    }
    state->ended.notify_all();
}

bool WorkEnd::WaitFor(int milliseconds) const
{
    if (!state)
        return true;
    std::unique_lock<std::mutex> lock(state->mutex);
    const auto done = [this] { return state->done; };
    if (milliseconds < 0)
        state->ended.wait(lock, done);
    else
        state->ended.wait_for(lock, std::chrono::milliseconds(milliseconds), done);
    return state->done;
}
