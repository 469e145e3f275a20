#pragma once

#include <exception>
#include <functional>
#include <memory>

#include "threads/WorkEnd.h"
#include "threads/WorkerBatch.h"

class QObject;
class WorkerPool;

// A run started on a WorkerPool, as its caller follows it: whether it has ended, a cancel
// that skips the items not begun, the first failure of an item, and a notice on the GUI
// thread once it ends. Letting go of it waits for the run: its items reach into what the
// caller holds. A wait never leaves the items queued behind work that may itself wait for
// this run: waiting to the end, the caller works those no thread has taken; waiting a while
// at a time, it has its pool lend a thread where none is free for them.
class WorkersRun
{
public:
    // No run: ended, nothing to cancel.
    WorkersRun() = default;
    WorkersRun(std::shared_ptr<WorkerBatch> batch, WorkerPool* pool) : batch(std::move(batch)), pool(pool) {}
    WorkersRun(WorkersRun&& other) noexcept = default;
    WorkersRun& operator=(WorkersRun&& other) noexcept;
    WorkersRun(const WorkersRun&) = delete;
    WorkersRun& operator=(const WorkersRun&) = delete;
    ~WorkersRun() { Wait(); }

    bool Valid() const { return bool(batch); }
    // Waits until every item has run or been skipped, at most milliseconds (no limit when
    // negative), and tells whether they have; 0 only looks.
    bool WaitFor(int milliseconds) const;
    bool Finished() const { return WaitFor(0); }
    void Wait() const { WaitFor(-1); }
    // Skips the items not begun yet; true for the first cancel of a run.
    bool Cancel() { return batch && batch->Cancel(); }
    bool Canceled() const { return batch && batch->Canceled(); }
    // What the first failing item threw; null when none has failed.
    std::exception_ptr Failure() const { return batch ? batch->Failure() : nullptr; }
    WorkEnd End() const { return batch ? batch->End() : WorkEnd(); }
    // Runs react on the GUI thread once the run has ended (WhenEnded), unless receiver is
    // gone by then.
    void WhenEnded(QObject* receiver, std::function<void()> react) const;

private:
    std::shared_ptr<WorkerBatch> batch;
    // Where it was started; null for no run.
    WorkerPool* pool = nullptr;
};
