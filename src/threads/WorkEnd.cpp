#include "threads/WorkEnd.h"

#include <chrono>
#include <utility>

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
    std::vector<std::function<void()>> reactions;
    {
        const std::lock_guard<std::mutex> lock(state->mutex);
        if (state->done)
            return;
        state->done = true;
        std::swap(reactions, state->reactions);
    }
    state->ended.notify_all();
    for (const auto& react : reactions)
        react();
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

void WorkEnd::OnEnd(std::function<void()> react) const
{
    if (state) {
        const std::lock_guard<std::mutex> lock(state->mutex);
        if (!state->done) {
            state->reactions.push_back(std::move(react));
            return;
        }
    }
    react();
}
