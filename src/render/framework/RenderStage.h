#pragma once

#include <boost/shared_ptr.hpp>
#include <vector>

#include "imaging/model/IntPoint.h"
#include "imaging/model/IntRect.h"
#include "render/framework/RenderContext.h"

template <typename T>
class RenderPipeline;
template <typename T>
class RenderStageTask;

// One pass of a pipeline over a render tile, split into tasks that run concurrently.
template <typename T>
class RenderStage
{
public:
    using TaskPointer = boost::shared_ptr<RenderStageTask<T>>;

    explicit RenderStage(RenderPipeline<T>* owner) : pipeline(owner) {}
    virtual ~RenderStage() = default;

    // The tasks of one run of the stage. tileCount is how many pieces the driver would like
    // (the ideal thread count, or 1); a stage may return a single task.
    virtual std::vector<TaskPointer> CreateTasks(int tileCount, RenderContext<T>* context) = 0;

    // Stores in inputRect the source region the stage needs to render tile (the tile grown
    // by the stage's margin). The base needs none and leaves inputRect empty.
    virtual void GetInputRect(const IntRect& /*tile*/, const IntRect& /*scaledInputBoundsRect*/,
                              RenderContext<T>* /*context*/, const IntPoint& /*imageSize*/, IntRect& /*inputRect*/)
    {
    }

    // The stage's share of a tile's progress; 0 gives it none.
    virtual double GetProgressWeight(RenderContext<T>* /*context*/) { return 1.0; }

    RenderPipeline<T>* pipeline;
};
