#pragma once

#include <algorithm>
#include <boost/make_shared.hpp>
#include <boost/shared_ptr.hpp>
#include <vector>

#include "render/framework/RenderStage.h"
#include "render/framework/RenderStageTask.h"

// The tasks of a stage that renders its output image in parallel: the output image's
// bounds split into tileCount near-square tiles, one Task per tile holding a view of the
// output image over its tile. An empty tile still gets a task, without a view, and so
// does a context without an output image; such tasks do nothing. The split never returns
// the same pixels twice, so tasks never write over one another.
template <typename Task, typename T>
std::vector<boost::shared_ptr<RenderStageTask<T>>> CreateTileTasks(RenderStage<T>* stage, int tileCount,
                                                                   RenderContext<T>* context)
{
    std::vector<boost::shared_ptr<RenderStageTask<T>>> tasks;
    const boost::shared_ptr<Image<T>>& output = context->outputImage;
    if (!output) {
        tasks.push_back(boost::make_shared<Task>(stage, context, boost::shared_ptr<Image<T>>()));
        return tasks;
    }
    const std::vector<IntRect> tiles = output->Bounds().SplitIntoTiles(static_cast<unsigned>(std::max(tileCount, 1)));
    tasks.reserve(tiles.size());
    for (const IntRect& tile : tiles) {
        boost::shared_ptr<Image<T>> view;
        if (!tile.IsEmpty())
            view = boost::make_shared<Image<T>>(*output, tile);
        tasks.push_back(boost::make_shared<Task>(stage, context, view));
    }
    return tasks;
}

// The one task of a stage that shares its work out in bands (RunOnStrips) to every pool
// thread: it holds the whole render tile, so the steps that read around a pixel (the lens
// blurs over the margin) and the per-pixel steps before them are worked out once for the
// render tile, not once for each of several tiles whose margins overlap by hundreds of
// pixels. The result is that of any tiling; the memory is one working image, not many.
template <typename Task, typename T>
std::vector<boost::shared_ptr<RenderStageTask<T>>> CreateRenderTileTask(RenderStage<T>* stage,
                                                                         RenderContext<T>* context)
{
    return CreateTileTasks<Task>(stage, 1, context);
}
