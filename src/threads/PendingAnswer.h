#pragma once

#include <exception>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

#include "threads/Pending.h"
#include "threads/PendingSlot.h"

// The work's side of a Pending: what the work answers through, once. The answer is handed
// over whole (the work keeps no copy of it); an answer given after the holder let go is
// let go at once. An answer let go without answering ends its Pending without an answer:
// no holder waits for ever.
template <typename T>
class PendingAnswer
{
public:
    using Stored = typename PendingSlot<T>::Stored;

    explicit PendingAnswer(std::shared_ptr<PendingSlot<T>> slot) : slot(std::move(slot)) {}
    PendingAnswer(PendingAnswer&&) noexcept = default;
    PendingAnswer& operator=(PendingAnswer&&) = delete;
    PendingAnswer(const PendingAnswer&) = delete;
    PendingAnswer& operator=(const PendingAnswer&) = delete;
    ~PendingAnswer()
    {
        std::optional<Stored> none;
        End(none, nullptr);
    }

    // The answer, moved out of value, which is left empty; or, for work that answers
    // nothing, that it ended. Only the first answer or failure counts.
    void Give(std::optional<Stored>& value) { End(value, nullptr); }
    void Give(Stored value)
    {
        std::optional<Stored> given(std::move(value));
        End(given, nullptr);
    }
    void Fail(std::exception_ptr failure)
    {
        std::optional<Stored> none;
        End(none, std::move(failure));
    }
    bool Answered() const { return !slot; }

private:
    void End(std::optional<Stored>& value, std::exception_ptr failure) noexcept
    {
        if (slot)
            slot->Give(value, std::move(failure));
        slot.reset();
    }

    std::shared_ptr<PendingSlot<T>> slot;
};

// A Pending and the answer it waits for: the first for the holder, the second for the work.
template <typename T>
std::pair<Pending<T>, PendingAnswer<T>> MakePending()
{
    auto slot = std::make_shared<PendingSlot<T>>();
    return {Pending<T>(slot), PendingAnswer<T>(slot)};
}
