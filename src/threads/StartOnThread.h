#pragma once

#include <exception>
#include <functional>
#include <future>
#include <memory>
#include <new>
#include <optional>
#include <system_error>
#include <type_traits>
#include <utility>

// Starts body on a thread of its own that no one joins: the caller waits for what body
// delivers. Throws std::system_error when the system has no thread to give.
void StartDetachedThread(std::function<void()> body);

// How a thread is started: StartDetachedThread, or in tests one that refuses.
using ThreadStarter = std::function<void(std::function<void()> body)>;

namespace StartOnThreadDetail {

// Runs work once and hands its answer, or what it threw, to promise. The work (and all it
// holds: pixels, image files) is let go first, so that a caller whose wait has ended
// finds it gone.
template <typename Result, typename Work>
void Deliver(std::optional<Work>& work, std::promise<Result>& promise)
{
    try {
        if constexpr (std::is_void_v<Result>) {
            (*work)();
            work.reset();
            promise.set_value();
        } else {
            Result result = (*work)();
            work.reset();
            promise.set_value(std::move(result));
        }
    } catch (...) {
        work.reset();
        promise.set_exception(std::current_exception());
    }
}

} // namespace StartOnThreadDetail

// Starts work on a thread of its own and answers its future: the work's result, or what
// the work threw. Where no thread can be started the work runs here, before this returns,
// and the future is ready: a wait for it ends at once, where a deferred one would be
// looked at again and again without ever running. Nothing throws out of here; a
// std::system_error in the future is the work's own, never the failed start.
template <typename Work>
auto StartOnThread(Work work, const ThreadStarter& startThread = StartDetachedThread)
    -> std::future<std::invoke_result_t<Work&>>
{
    using Result = std::invoke_result_t<Work&>;
    struct Job
    {
        std::optional<Work> work;
        std::promise<Result> promise;
    };
    const auto job = std::make_shared<Job>();
    job->work.emplace(std::move(work));
    std::future<Result> answer = job->promise.get_future();
    bool started = false;
    try {
        startThread([job] { StartOnThreadDetail::Deliver(job->work, job->promise); });
        started = true;
    } catch (const std::system_error&) {
        // No thread to spare.
    } catch (const std::bad_alloc&) {
        // Not even the memory to start one.
    }
    if (!started)
        StartOnThreadDetail::Deliver(job->work, job->promise);
    return answer;
}
