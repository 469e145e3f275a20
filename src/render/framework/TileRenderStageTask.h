#pragma once

#include <boost/shared_ptr.hpp>
#include <utility>

#include "imaging/Image.h"
#include "render/framework/RenderStageTask.h"

// A task that renders one tile: a view of the part of the context's output image it owns.
// Tasks of one stage hold disjoint tiles, so they write without locks.
template <typename T>
class TileRenderStageTask : public RenderStageTask<T>
{
public:
    TileRenderStageTask(RenderStage<T>* owner, RenderContext<T>* runContext, boost::shared_ptr<Image<T>> tileView)
        : RenderStageTask<T>(owner, runContext), tile(std::move(tileView))
    {
    }

    // Null when the task has no tile.
    boost::shared_ptr<Image<T>> tile;
};
