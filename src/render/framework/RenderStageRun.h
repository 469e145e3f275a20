#pragma once

#include <QFuture>
#include <QSemaphore>
#include <QtConcurrentMap>
#include <algorithm>
#include <boost/make_shared.hpp>
#include <boost/shared_ptr.hpp>
#include <utility>
#include <vector>

#include "imaging/model/BVResult.h"
#include "render/framework/ProcessTask.h"
#include "render/framework/ReduceRenderResult.h"
#include "render/framework/RenderStage.h"
#include "render/framework/RenderStageTask.h"
#include "render/framework/RenderStageTaskProgress.h"

// One run of one stage on Qt's global thread pool: the stage's tasks, each with a fresh
// progress sink, mapped with ProcessTask and folded with ReduceRenderResult (one reduce at
// a time, in completion order). The driver polls it from its own thread and never changes
// the context while it runs; destroying a run waits for its tasks, so they never outlive
// the context or the stage.
template <typename T>
class RenderStageRun
{
public:
    RenderStageRun(RenderStage<T>& stage, int tileCount, RenderContext<T>* context)
        : tasks(stage.CreateTasks(tileCount, context)), finishedTasks(boost::make_shared<QSemaphore>())
    {
        sinks.reserve(tasks.size());
        for (const auto& task : tasks) {
            sinks.push_back(boost::make_shared<RenderStageTaskProgress>());
            task->SetProgressSink(sinks.back());
        }
        future = QtConcurrent::mappedReduced<BVResult>(tasks, ProcessAndCount(finishedTasks), ReduceRenderResult,
                                                       QtConcurrent::UnorderedReduce
                                                           | QtConcurrent::SequentialReduce);
    }

    RenderStageRun(const RenderStageRun&) = delete;
    RenderStageRun& operator=(const RenderStageRun&) = delete;
    ~RenderStageRun() { future.waitForFinished(); }

    bool IsFinished() const { return future.isFinished(); }

    // For a driver that waits through a QFutureWatcher instead of polling. Cancelling it
    // skips the tasks not yet started; the running ones stop at their next abort test.
    QFuture<BVResult> Future() const { return future; }

    // Sleeps until every task has finished or milliseconds have passed, whichever comes
    // first, and tells whether the run has finished. A waiting driver thus wakes as soon as
    // the work is done without spinning a core the tasks need.
    bool WaitForFinished(int milliseconds)
    {
        if (!allTasksFinished) {
            if (!finishedTasks->tryAcquire(TaskCount(), milliseconds))
                return false;
            allTasksFinished = true;
        }
        // The last task's result is being folded; that takes no time worth polling for.
        future.waitForFinished();
        return true;
    }

    // How far the stage has come: as far as its slowest task.
    double Fraction() const
    {
        double fraction = 1.0;
        for (const auto& sink : sinks)
            fraction = std::min(fraction, sink->Fraction());
        return fraction;
    }

    // Waits for the tasks and returns their folded result (0 for a stage with no tasks).
    BVResult Result()
    {
        future.waitForFinished();
        return future.result();
    }

    int TaskCount() const { return static_cast<int>(tasks.size()); }

private:
    // The map function, counting every finished task so that a waiter can sleep on it.
    class ProcessAndCount : public ProcessTask<T>
    {
    public:
        explicit ProcessAndCount(boost::shared_ptr<QSemaphore> finished) : finished(std::move(finished)) {}
        BVResult operator()(boost::shared_ptr<RenderStageTask<T>> task) const override
        {
            const BVResult result = ProcessTask<T>::operator()(std::move(task));
            finished->release();
            return result;
        }

    private:
        boost::shared_ptr<QSemaphore> finished;
    };

    std::vector<boost::shared_ptr<RenderStageTask<T>>> tasks;
    std::vector<boost::shared_ptr<RenderStageTaskProgress>> sinks;
    boost::shared_ptr<QSemaphore> finishedTasks;
    bool allTasksFinished = false;
    QFuture<BVResult> future;
};

extern template class RenderStageRun<unsigned char>;
extern template class RenderStageRun<unsigned short>;
extern template class RenderStageRun<float>;
