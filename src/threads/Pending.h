#pragma once

#include <memory>
#include <type_traits>
#include <utility>

#include "threads/PendingSlot.h"
#include "threads/WorkEnd.h"

// The answer of work running on another thread, held by whoever waits for it: the work's
// result once it has ended, or what it threw. Taking the result moves it out; letting go of
// a Pending (destroying or resetting it) lets go of a result not taken, at once, however
// long the work's thread goes on. The thread that made a result never keeps it: memory the
// result holds (a photo's pixels and their reservation) is counted exactly while someone
// holds it. Moved, never copied: one holder at a time. Those who need only to know that the
// work has ended wait on End(), which holds nothing of the result.
template <typename T>
class Pending
{
public:
    // An invalid Pending: no work, ready at once, nothing to take.
    Pending() = default;
    explicit Pending(std::shared_ptr<PendingSlot<T>> slot) : slot(std::move(slot)) {}
    Pending(Pending&& other) noexcept = default;
    Pending& operator=(Pending&& other) noexcept
    {
        if (this != &other) {
            Reset();
            slot = std::move(other.slot);
        }
        return *this;
    }
    Pending(const Pending&) = delete;
    Pending& operator=(const Pending&) = delete;
    ~Pending() { Reset(); }

    // Whether this holds the answer of some work still to be taken.
    bool Valid() const { return bool(slot); }
    // Waits until the work has ended, at most milliseconds (no limit when negative), and
    // tells whether it has; an invalid Pending has.
    bool WaitFor(int milliseconds) const { return !slot || slot->End().WaitFor(milliseconds); }
    bool Ready() const { return WaitFor(0); }
    void Wait() const { WaitFor(-1); }
    // Waits for the work and moves its result out, or throws what it threw; the Pending is
    // then invalid. Only on a valid Pending.
    T Take()
    {
        Wait();
        const std::shared_ptr<PendingSlot<T>> taken = std::move(slot);
        if constexpr (std::is_void_v<T>)
            taken->Take();
        else
            return taken->Take();
    }
    // Lets go of the answer, taken or not; the work goes on to its end unheard.
    void Reset()
    {
        if (slot)
            slot->Abandon();
        slot.reset();
    }
    // The work's end alone (an invalid end, which counts as ended, for an invalid Pending).
    WorkEnd End() const { return slot ? slot->End() : WorkEnd(); }

private:
    std::shared_ptr<PendingSlot<T>> slot;
};
