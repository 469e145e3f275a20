#pragma once

#include <QStringList>
#include <boost/shared_ptr.hpp>
#include <vector>

#include "imaging/model/IntRect.h"
#include "parameters/ParameterMap.h"
#include "render/framework/RenderContext.h"
#include "render/framework/RendersUnderWay.h"
#include "render/framework/StepMemory.h"

template <typename T>
class RenderStage;

// An ordered list of stages that renders one effect; each filter holds one per sample type.
// Derived pipelines append their stages in their constructors.
template <typename T>
class RenderPipeline
{
public:
    using StagePointer = boost::shared_ptr<RenderStage<T>>;

    // Edge of the square render tiles of the base pipeline: only one tile image and one
    // input image exist at a time, whatever the photo's size.
    static constexpr int DefaultTileEdge = 1000;

    virtual ~RenderPipeline() = default;

    // Called before the stages of a tile run.
    virtual void PrepareRender(RenderContext<T>*) {}
    // Called with true by the full-size render before each tile.
    virtual void SetFinalRendering(bool) {}
    // The render tiles covering rect: squares of TileEdge anchored at its bottom-left corner.
    virtual std::vector<IntRect> GetTiles(const IntRect& rect) { return rect.SplitIntoFixedSizeTiles(TileEdge()); }
    // The edge of the square tiles GetTiles cuts.
    virtual int TileEdge() const { return DefaultTileEdge; }

    // What a render with parameters takes, told before it starts (the memory a photo's
    // work needs is judged before its pixels are decoded). Only read the arguments: they
    // may be asked on any thread while the pipeline renders.
    //
    // The pixels the stages read around a tile, at the render's scale, for a photo of
    // imageRect rendered at scaledRect (inverseScale full-resolution pixels per rendered
    // pixel); the base reads none.
    virtual int Margin(const ParameterMap& /*parameters*/, const IntRect& /*imageRect*/, const IntRect& /*scaledRect*/,
                       double /*inverseScale*/) const
    {
        return 0;
    }
    // What a tile's tasks hold at once beside the tile's output image, composed of the
    // steps parameters switch on (StepMemory): the base holds nothing.
    virtual StepMemory WorkingMemory(const ParameterMap& /*parameters*/) const { return {}; }

    // A copy, so a driver can iterate while the pipeline stays untouched.
    std::vector<StagePointer> GetStages() const { return stages; }

    // What the current render leaves out of the effect its parameters ask for, each a
    // phrase (a layer whose file could not be read); known once its stage that reads them
    // has run, empty for a pipeline that reads nothing.
    virtual QStringList LeftOut() const { return QStringList(); }
    // Those of LeftOut whose layer is in the picture, read without something of its file.
    virtual QStringList ReadInPart() const { return QStringList(); }

    // A render of the pipeline under way while the mark lives: taken by whoever runs its
    // stages, before the first and until the last has ended, so that what the pipeline keeps
    // for the next render is let go of only between renders.
    RendersUnderWay::Mark BeginRender() { return renders.Begin(); }

protected:
    RenderPipeline() = default;

    std::vector<StagePointer> stages;
    RendersUnderWay renders;
};
