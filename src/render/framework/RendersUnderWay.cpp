/*
 * Counts live marks under a mutex, in a state the marks share with the object that made them.
 * Begin and WhileNone take the same lock, so no render starts while letGo runs.
 */
#include "render/framework/RendersUnderWay.h"

#include <utility>

RendersUnderWay::Mark::Mark(std::shared_ptr<State> counted) : state(std::move(counted))
{
    const std::lock_guard<std::mutex> guard(state->lock);
    ++state->count;
}

RendersUnderWay::Mark& RendersUnderWay::Mark::operator=(Mark&& other) noexcept
{
    if (this != &other) {
        End();
        state = std::move(other.state);
    }
    return *this;
}

RendersUnderWay::Mark::~Mark()
{
    End();
}

void RendersUnderWay::Mark::End()
{
    // The last mark may be what holds the state: it goes after its lock is let go.
    const std::shared_ptr<State> ending = std::move(state);
    // A default-made or moved-from mark has no state and counts nothing.
    if (!ending)
        return;
    const std::lock_guard<std::mutex> guard(ending->lock);
    --ending->count;
}

RendersUnderWay::Mark RendersUnderWay::Begin()
{
    return Mark(state);
}

void RendersUnderWay::WhileNone(const std::function<void()>& letGo)
{
    const std::lock_guard<std::mutex> guard(state->lock);
    // letGo runs with the lock held, so it must not begin or end a render here: the mutex is not
    // recursive.
    if (state->count == 0)
        letGo();
}
