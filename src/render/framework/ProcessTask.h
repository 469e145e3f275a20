#pragma once

#include <boost/shared_ptr.hpp>
#include <new>

#include "imaging/model/BVResult.h"
#include "render/framework/RenderException.h"
#include "render/framework/RenderStageTask.h"

// The map function of a stage's concurrent run: runs one task and turns its outcome into a
// result. Nothing escapes it, so a failing task can never take a worker thread down.
template <typename T>
class ProcessTask
{
public:
    virtual ~ProcessTask() = default;

    virtual BVResult operator()(boost::shared_ptr<RenderStageTask<T>> task) const
    {
        try {
            task->Run();
            return BVResult::Success;
        } catch (const RenderAbortException&) {
            return BVResult::Aborted;
        } catch (const std::bad_alloc&) {
            return BVResult::OutOfMemory;
        } catch (...) {
            return BVResult::Failed;
        }
    }
};
