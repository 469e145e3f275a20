#pragma once

#include <boost/shared_ptr.hpp>
#include <utility>

#include "imaging/model/ProgressUpdateSink.h"
#include "render/framework/RenderContext.h"

template <typename T>
class RenderStage;

// One unit of a stage's work, run on a worker thread. Run may throw: RenderAbortException
// when the context's abort tester says so, std::bad_alloc when memory runs out; the
// runner turns either into a result.
template <typename T>
class RenderStageTask
{
public:
    RenderStageTask(RenderStage<T>* owner, RenderContext<T>* runContext) : stage(owner), context(runContext) {}
    virtual ~RenderStageTask() = default;

    virtual void Run() {}
    virtual boost::shared_ptr<ProgressUpdateSink> GetProgressSink() const { return progressSink; }
    virtual void SetProgressSink(boost::shared_ptr<ProgressUpdateSink> sink) { progressSink = std::move(sink); }

    RenderStage<T>* stage;
    // Owned by the driver and valid until the run ends.
    RenderContext<T>* context;

protected:
    // Reports a fraction 0 to 1 of the task's work, when a sink is set.
    void ReportProgress(double fraction) const
    {
        if (progressSink)
            progressSink->Update(fraction);
    }

    boost::shared_ptr<ProgressUpdateSink> progressSink;
};
