#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>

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
    // Marks the end and wakes every wait for it.
    void Set() const;
    bool Ended() const { return WaitFor(0); }
    // Waits until the end has come, at most milliseconds (no limit when negative), and
    // tells whether it has.
    bool WaitFor(int milliseconds) const;
    void Wait() const { WaitFor(-1); }

private:
    struct State
    {
        std::mutex mutex;
        std::condition_variable ended;
        bool done = false;
    };
    std::shared_ptr<State> state;
};
