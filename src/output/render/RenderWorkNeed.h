#pragma once

#include <boost/shared_ptr.hpp>

#include "memory/MemoryNeed.h"
#include "memory/PhotoWorkNeed.h"
#include "imaging/model/IntRect.h"
#include "parameters/ParameterMap.h"
#include "render/framework/StepMemory.h"

class Filter;

// What rendering and saving a photo takes at its peak, composed from the work itself, so
// that a photo is refused before its work starts where the work would not fit, and is not
// refused where it would: the photo's picture at its depth and what its decoder holds
// (kept for the next photo), the picture reduced to the output size, and the render's tile:
// its output, the float working image of the tile and its margin, what the steps the
// setting switches on hold beside it (StepMemory: a blur's part, the resize's pictures,
// textures), and the finished rows still read by the tiles below, held until they are
// written. Every figure follows the photo's size, the tile the preference cuts and the
// margin the setting's steps read; the rest is a fixed overhead, and the threads' stacks
// count in the address space.
class RenderWorkNeed
{
public:
    // The work as the render is asked for it, beside the photo.
    struct Work
    {
        // The edge of the render's square tiles, the margin its stages read around a tile
        // (at the render's scale) and what a tile's steps hold.
        int tileEdge = 1000;
        int margin = 0;
        StepMemory steps;
        // The output's longer side the photo is reduced to; 0 keeps its size.
        int outputSize = 0;
        // The render's threads.
        int threads = 1;
    };

    // The need of work on photo.
    static MemoryNeed Of(const PhotoWorkNeed::Photo& photo, const Work& work);
    // The need of the batch's work with filter's pipeline for the photo's depth, rendered
    // with parameters and reduced to outputSize (0: its own size), on the shared pool's
    // threads: what a read for that work is judged by (ImageIO::SetWorkNeed). filter is
    // asked only what its pipelines tell of a render, which they answer on any thread.
    static PhotoWorkNeed::Of ForBatch(const boost::shared_ptr<Filter>& filter, const ParameterMap& parameters,
                                      int outputSize);
    // The window's work on a photo it shows, what its open is judged by: the photo's picture
    // at its depth; while it decodes, what its decoder holds; once it is out, the preview
    // pyramid (an 8-bit copy of a 16-bit picture, and the reduced levels, a third of the
    // 8-bit picture in all) and the preview's render, the work of a render reduced to the
    // preview's size (preview, as BatchWork tells it for that size) but for the decoder.
    static MemoryNeed ShownOf(const PhotoWorkNeed::Photo& photo, const Work& preview);
    // What the window's work on a photo it shows takes beyond the pictures it keeps (the
    // photo, the pyramid's source; its reduced levels give way to other work): the preview's
    // render and the fixed overhead, which stay beside a save of the photo. Not what the
    // render's threads hold for the whole process (their stacks and rows, the allocator's
    // arena they share): a save's need counts those, and they stay once the preview rendered.
    static MemoryNeed PreviewBeside(const PhotoWorkNeed::Photo& photo, const Work& preview);
    // The need of the window's work on a photo it shows with filter's pipeline, rendered
    // in the preview with parameters at most previewEdge pixels on its longer side, on the
    // shared pool's threads: what the window's read of the photo is judged by. As ForBatch,
    // answered on any thread.
    static PhotoWorkNeed::Of ForWindow(const boost::shared_ptr<Filter>& filter, const ParameterMap& parameters,
                                       int previewEdge);
    // PreviewBeside's need for the same work, answered as ForWindow's.
    static PhotoWorkNeed::Of BesideWindow(const boost::shared_ptr<Filter>& filter, const ParameterMap& parameters,
                                          int previewEdge);
    // The work ForBatch judges photo by.
    static Work BatchWork(Filter& filter, const ParameterMap& parameters, const PhotoWorkNeed::Photo& photo,
                          int outputSize, int threads);
    // The bounds the batch renders a photo of bounds at for outputSize: its longer side
    // reduced to outputSize, never enlarged; bounds themselves for 0.
    static IntRect RenderedRect(const IntRect& bounds, int outputSize);
};
