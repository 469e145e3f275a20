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
