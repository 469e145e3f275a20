#pragma once

#include <algorithm>
#include <boost/make_shared.hpp>
#include <boost/shared_ptr.hpp>
#include <functional>
#include <vector>

#include "imaging/model/BVResult.h"
#include "render/framework/ProcessTask.h"
#include "render/framework/ReduceRenderResult.h"
#include "render/framework/RenderStage.h"
#include "render/framework/RenderStageTask.h"
#include "render/framework/RenderStageTaskProgress.h"
#include "threads/WorkerPool.h"
#include "threads/WorkersRun.h"

class QObject;

// One run of one stage on the program's worker threads: the stage's tasks, each with a
// fresh progress sink, run with ProcessTask and their results folded with
// ReduceRenderResult. The driver follows it from its own thread and never changes the
// context while it runs; destroying a run waits for its tasks, so they never outlive the
// context or the stage.
template <typename T>
class RenderStageRun
{
public:
    RenderStageRun(RenderStage<T>& stage, int tileCount, RenderContext<T>* context)
        : tasks(stage.CreateTasks(tileCount, context))
    {
        sinks.reserve(tasks.size());
        for (const auto& task : tasks) {
            sinks.push_back(boost::make_shared<RenderStageTaskProgress>());
            task->SetProgressSink(sinks.back());
        }
        // A task skipped by a cancel has not rendered its part.
        results.assign(tasks.size(), BVResult(BVResult::Aborted));
        run = WorkerPool::Shared().Start(TaskCount(), [this](int index) {
            const auto task = static_cast<std::size_t>(index);
            results[task] = ProcessTask<T>()(tasks[task]);
        });
    }

    RenderStageRun(const RenderStageRun&) = delete;
    RenderStageRun& operator=(const RenderStageRun&) = delete;
    ~RenderStageRun() { run.Wait(); }

    bool IsFinished() const { return run.Finished(); }

    // Skips the tasks not yet started; the running ones stop at their next abort test.
    // True for the first cancel of the run.
    bool Cancel() { return run.Cancel(); }
    bool IsCanceled() const { return run.Canceled(); }
    // For a driver that waits for a notice instead of polling: react runs on the GUI thread
    // once every task has ended, unless receiver is gone by then.
    void WhenFinished(QObject* receiver, std::function<void()> react) const
    {
        run.WhenEnded(receiver, std::move(react));
    }

    // Sleeps until every task has finished or milliseconds have passed, whichever comes
    // first, and tells whether the run has finished. A waiting driver thus wakes as soon as
    // the work is done without spinning a core the tasks need.
    bool WaitForFinished(int milliseconds) { return run.WaitFor(milliseconds); }

    // How far the stage has come: as far as its slowest task.
    double Fraction() const
    {
        double fraction = 1.0;
        for (const auto& sink : sinks)
            fraction = std::min(fraction, sink->Fraction());
        return fraction;
    }

    // Waits for the tasks and returns their folded result (success for a stage with no
    // tasks).
    BVResult Result()
    {
        run.Wait();
        BVResult total = BVResult::Success;
        for (const BVResult& result : results)
            ReduceRenderResult(total, result);
        return total;
    }

    int TaskCount() const { return static_cast<int>(tasks.size()); }

private:
    std::vector<boost::shared_ptr<RenderStageTask<T>>> tasks;
    std::vector<boost::shared_ptr<RenderStageTaskProgress>> sinks;
    // Each task's own, written by the thread that ran it and read once the run has ended.
    std::vector<BVResult> results;
    WorkersRun run;
};

extern template class RenderStageRun<unsigned char>;
extern template class RenderStageRun<unsigned short>;
extern template class RenderStageRun<float>;
