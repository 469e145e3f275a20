#pragma once

#include <exception>
#include <mutex>
#include <optional>
#include <type_traits>
#include <utility>

#include "threads/WorkEnd.h"

// What a Pending and the work that answers it share: the answer once given, until the
// holder takes it or lets go of it, and the work's end. The answer is kept here alone, never
// by the work's thread: a holder that lets go lets the answer go with it, on its own thread,
// and work that answers after its holder has let go lets the answer go at once, before its
// end is told. So whatever the answer holds (a photo and the memory counted for it) lives
// exactly as long as someone holds it.
template <typename T>
class PendingSlot
{
public:
    // What is kept of the answer: the value, or for work that answers nothing, that it did.
    using Stored = std::conditional_t<std::is_void_v<T>, bool, T>;

    PendingSlot() : end(WorkEnd::Fresh()) {}
    PendingSlot(const PendingSlot&) = delete;
    PendingSlot& operator=(const PendingSlot&) = delete;

    // The work's side: answer (when it holds one) or failure (when set), moved in here;
    // answer is left empty before the end is told. Neither ends the work without an answer
    // (NoAnswer). The first end counts.
    void Give(std::optional<Stored>& answer, std::exception_ptr failure) noexcept
    {
        std::optional<Stored> unwanted;
        {
            const std::lock_guard<std::mutex> lock(mutex);
            if (given || abandoned) {
                unwanted = std::move(answer);
                failure = nullptr;
            } else {
                value = std::move(answer);
                this->failure = std::move(failure);
            }
            answer.reset();
            given = true;
        }
        unwanted.reset();
        end.Set();
    }

    // The holder's side, once the end has come: the answer moved out, or what the work threw.
    Stored Take()
    {
        std::optional<Stored> taken;
        std::exception_ptr failed;
        {
            const std::lock_guard<std::mutex> lock(mutex);
            taken = std::move(value);
            value.reset();
            std::swap(failed, failure);
        }
        if (failed)
            std::rethrow_exception(failed);
        if (!taken)
            throw NoAnswer();
        return std::move(*taken);
    }

    // The holder lets go: an answer given is let go here and now, one still to come as soon
    // as it is given.
    void Abandon() noexcept
    {
        std::optional<Stored> unwanted;
        const std::lock_guard<std::mutex> lock(mutex);
        abandoned = true;
        unwanted = std::move(value);
        value.reset();
        failure = nullptr;
    }

    const WorkEnd& End() const { return end; }

    // The work ended without answering.
    class NoAnswer : public std::exception
    {
    public:
        const char* what() const noexcept override { return "The work ended without an answer."; }
    };

private:
    std::mutex mutex;
    std::optional<Stored> value;
    std::exception_ptr failure;
    bool given = false;
    bool abandoned = false;
    const WorkEnd end;
};
