#pragma once

#include <QStringList>
#include <boost/shared_ptr.hpp>
#include <memory>

#include "imaging/model/BVImageBuffer.h"
#include "imaging/model/BVResult.h"
#include "imaging/model/IntRect.h"
#include "imaging/model/PixelLayout.h"
#include "parameters/ParameterMap.h"
#include "threads/RowProgress.h"

class Filter;
class IHostAdapter;
class ProgressAbortDelegate;
class WorkShare;

// Everything one full-size render needs: which filter renders with which parameters, at
// what scale, where the pixels come from and where the finished tiles go. With a host the
// host supplies and receives the pixels; without one the buffers below stand in for it,
// so thumbnails and the batch loop render without touching the host's current photo.
class FullSizeRenderRequest
{
public:
    // Output renders keep the user interface alive while they wait.
    static constexpr int OutputMode = 0;
    // Renders during which the waiting thread must not process events (thumbnails pass
    // ThumbnailMode).
    static constexpr int NoEventsMode = 3;
    static constexpr int ThumbnailMode = 4;

    // Keeps a detached copy of parameters, so that a change the caller makes while the
    // render runs (its events are processed meanwhile) never reaches the render, and the
    // layout with its channel count made consistent.
    FullSizeRenderRequest(const ParameterMap& parameters, const PixelLayout& layout);

    const ParameterMap& Parameters() const { return parameters; }
    const PixelLayout& Layout() const { return pixelLayout; }

    // The delegate's answers, or no abort and no progress without one.
    bool IsAborted() const;
    void SetProgress(double fraction) const;

    bool HasSelection() const;
    // Fills mask over the overlap of rect and the full-resolution selection.
    BVResult ReadSelectionMask(const IntRect& rect, BVImageBuffer& mask) const;
    // The part inside target's bounds of the whole image at render size width x height;
    // T is the sample type of the driver that asks.
    template <typename T>
    BVResult ReadSourcePixels(BVImageBuffer& target, int width, int height) const;
    // Hands one finished render tile to the host or into the destination buffer.
    BVResult WriteOutputTile(const BVImageBuffer& tile) const;
    // Without a host, the source buffer when it already holds the whole image at render
    // size width x height in samples of bytesPerChannel, so the render can read it where
    // it lies; otherwise null.
    const BVImageBuffer* SourceAtRenderSize(int width, int height, int bytesPerChannel) const;
    // Waits for the rows of a source still being decoded (sourceRows) that a read of rect
    // at render size width x height needs: rect's own where the source is read where it
    // lies, the whole source where it is resampled. Events are served meanwhile but in the
    // no-events modes, and a cancel is looked at. At once Success without sourceRows.
    BVResult WaitForSourceRows(const IntRect& rect, int width, int height, int bytesPerChannel) const;
    // Whether the render can write its tiles over the source buffer, given as the
    // destination too: only where it reads the source where it lies, at render size.
    bool CanRenderOverSource() const;
    // Whether the destination buffer is the source buffer itself. The render then holds
    // each finished tile until no tile still to come reads the source pixels under it,
    // so that no photo-sized buffer is needed beside the photo's own.
    bool RendersOverSource() const { return !host && sourceBuffer && destinationBuffer == sourceBuffer; }

    IHostAdapter* host = nullptr;
    ProgressAbortDelegate* delegate = nullptr;
    boost::shared_ptr<Filter> filter;
    // Rendered pixels per full-resolution pixel.
    double scale = 1.0;
    // One task per core for every stage; false renders each stage as a single task.
    bool threaded = true;
    bool fullIntensity = false;
    IntRect filterRect;
    IntRect inputBoundsRect;
    IntRect imageRect;
    int randomSeed = 0;
    int mode = OutputMode;
    // Without a host: the whole image at full resolution or already at render size ...
    boost::shared_ptr<BVImageBuffer> sourceBuffer;
    // ... and the buffer that receives the tiles: the source buffer itself where its
    // caller needs the source no more once rendered (see CanRenderOverSource).
    boost::shared_ptr<BVImageBuffer> destinationBuffer;
    // Which rows of the source buffer are decoded, for a photo rendered while it decodes:
    // a tile starts once the rows it reads are in. Null: the source is whole.
    std::shared_ptr<const RowProgress> sourceRows;
    // Where the render tells which rows of the destination buffer are finished, from the
    // top, so that they can be written while the rest renders; null for nowhere. The
    // render only reports rows: its caller ends the making with the render's result.
    std::shared_ptr<RowProgress> destinationRows;
    // One-channel selection masks at render scale and at full resolution, or null.
    boost::shared_ptr<BVImageBuffer> selectionMaskBuffer;
    boost::shared_ptr<BVImageBuffer> fullSelectionMaskBuffer;
    // For a render whose picture is of use only with the whole effect its parameters ask
    // for (a photo to be saved): where it tells what it would leave out (a layer whose file
    // cannot be read, see RenderPipeline::LeftOut). Given one, the render stops as soon as
    // a stage leaves something out and fails (-1). Null: the render goes on without it.
    QStringList* leftOut = nullptr;
    // What the work's judgement granted for the textures the render reads, for those reads
    // to draw on (WorkShare); null for a render no judgement granted that to (the preview's),
    // whose reads ask for their memory as they read.
    std::shared_ptr<WorkShare> workShare;

private:
    ParameterMap parameters;
    PixelLayout pixelLayout;
};

// A render's result for the end of a wait for the rows it reads (WaitForRows): a making
// that failed fails the render, one that was stopped stops it.
BVResult RowWaitResult(RowProgress::Outcome outcome);
