#pragma once

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

// Whether some work has ended, for those who wait for that alone: it carries nothing the
// work made, so that waiting for it keeps nothing alive. Copies share the one end; an
// invalid one (made empty) counts as ended.
class WorkEnd
{
public:
    // An invalid end, which counts as ended.
    WorkEnd() = default;
    // A fresh end that has not come yet.
    static WorkEnd Fresh();

    bool Valid() const { return bool(state); }
    // Marks the end, wakes every wait for it and runs what was to follow it, on this thread.
    void Set() const;
    bool Ended() const { return WaitFor(0); }
    // Waits until the end has come, at most milliseconds (no limit when negative), and
    // tells whether it has.
    bool WaitFor(int milliseconds) const;
    void Wait() const { WaitFor(-1); }
    // Runs react once the end has come: on the thread that marks it, or here at once when
    // it has come already (or the end is invalid). react must not throw.
    void OnEnd(std::function<void()> react) const;

private:
    struct State
    {
        std::mutex mutex;
        std::condition_variable ended;
        bool done = false;
        std::vector<std::function<void()>> reactions;
    };
    std::shared_ptr<State> state;
};
