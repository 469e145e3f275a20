#pragma once

#include <boost/shared_ptr.hpp>
#include <utility>

#include "imaging/model/Image.h"
#include "render/framework/RenderStageTask.h"
#include "render/framework/RunOnStrips.h"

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

protected:
    // Copies the photo (the context's input image) into the tile, where a film's last blend
    // starts from it, and returns the region the film's steps work on: the tile grown by
    // margin, kept inside the photo and the selection mask. The copy runs on bands that
    // idle pool threads share: nothing else of the tile can start before it is done.
    IntRect StartTile(int margin) const
    {
        const Image<T>& input = *this->context->inputImage;
        CopyOnBands(*tile, input, input.Bounds());
        IntRect region = tile->Bounds().Inflated(margin);
        if (this->context->selectionMask)
            region.Intersect(this->context->selectionMask->Bounds());
        region.Intersect(input.Bounds());
        return region;
    }
};
