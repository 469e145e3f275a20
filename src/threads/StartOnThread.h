#pragma once

#include <exception>
#include <functional>
#include <memory>
#include <new>
#include <optional>
#include <system_error>
#include <type_traits>
#include <utility>

#include "threads/Pending.h"
#include "threads/PendingAnswer.h"

// Starts body on a thread of its own that no one joins: the caller waits for what body
// delivers. Nothing body throws leaves its thread. Throws std::system_error when the system
// has no thread to give (std::bad_alloc when not even the memory to ask for one).
void StartDetachedThread(std::function<void()> body);

// How a thread is started: StartDetachedThread, or in tests one that refuses.
using ThreadStarter = std::function<void(std::function<void()> body)>;

// How many works started with StartOnThread have not ended yet. Those still running when
// the program ends are waited for then, and what they use that lives as long as the
// program is never destroyed: a holder that lets go of its answer need not wait for the
// work itself.
int RunningOnThreads();
// Waits until every work started with StartOnThread has ended: what a program does before
// it takes down what those works may use (the application object among it).
void WaitForWorksOnThreads();

namespace StartOnThreadDetail {

// Counts a work while it lives, from its start to the end of the thread that ran it or
// its being dropped unrun (RunningOnThreads).
class Counted
{
public:
    Counted();
    ~Counted();
    Counted(const Counted&) = delete;
    Counted& operator=(const Counted&) = delete;
};

// Runs work once and answers with its result, or what it threw, whatever that is: nothing
// leaves the thread. The work (and all it holds: pixels, image files) is let go first, and
// the result is handed over whole, so that a holder whose wait has ended finds nothing of
// either left on the thread. A failure is handed over only once its handler has ended: the
// thrown object is then the holder's alone, and goes with the holder, never later on this
// thread while the holder may still be reading it.
template <typename Result, typename Work>
void Answer(std::optional<Work>& work, PendingAnswer<Result>& answer) noexcept
{
    std::exception_ptr failure;
    try {
        std::optional<typename PendingAnswer<Result>::Stored> result;
        if constexpr (std::is_void_v<Result>) {
            (*work)();
            result.emplace(true);
        } else {
            result.emplace((*work)());
        }
        work.reset();
        answer.Give(result);
        return;
    } catch (...) {
        failure = std::current_exception();
    }
    work.reset();
    answer.Fail(std::move(failure));
}

} // namespace StartOnThreadDetail

// Starts work on a thread of its own and answers its Pending: the work's result, or what
// the work threw. Where no thread can be started the work runs here, before this returns,
// and its answer is ready: a wait for it ends at once. Nothing throws out of here; a
// std::system_error in the answer is the work's own, never the failed start.
template <typename Work>
auto StartOnThread(Work work, const ThreadStarter& startThread = StartDetachedThread)
    -> Pending<std::invoke_result_t<Work&>>
{
    using Result = std::invoke_result_t<Work&>;
    auto [pending, answer] = MakePending<Result>();
    struct Job
    {
        Job(Work work, PendingAnswer<Result> answer) : work(std::move(work)), answer(std::move(answer)) {}
        StartOnThreadDetail::Counted counted;
        std::optional<Work> work;
        PendingAnswer<Result> answer;
    };
    std::shared_ptr<Job> job;
    try {
        job = std::make_shared<Job>(std::move(work), std::move(answer));
    } catch (...) {
        // Not the memory to hold the work: that is its answer.
        PendingAnswer<Result>(std::move(answer)).Fail(std::current_exception());
        return std::move(pending);
    }
    bool started = false;
    try {
        startThread([job] { StartOnThreadDetail::Answer(job->work, job->answer); });
        started = true;
    } catch (const std::system_error&) {
        // No thread to spare.
    } catch (const std::bad_alloc&) {
        // Not even the memory to start one.
    }
    if (!started)
        StartOnThreadDetail::Answer(job->work, job->answer);
    return std::move(pending);
}
