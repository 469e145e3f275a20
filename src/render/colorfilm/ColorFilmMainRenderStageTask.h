#pragma once

#include <functional>

#include "render/framework/TileRenderStageTask.h"

// One tile of the colour-film effect. The tile's pixels plus a margin become a float
// working image, the film steps run on it in a fixed order, the result is blended into
// the tile by "Output Intensity", dust and scratches are drawn on the final samples, and
// a selection mask, when there is one, restores what lies outside it. Every random value
// comes from the render's seeds and the pixel's place in the whole picture, so any tiling
// gives the same pixels.
template <typename T>
class ColorFilmMainRenderStageTask : public TileRenderStageTask<T>
{
public:
    using TileRenderStageTask<T>::TileRenderStageTask;

    void Run() override;

protected:
    // The tile, and its place in the work, shared with the product's task, which arranges
    // the same steps differently between these.

    // Copies the photo into the tile (every blend starts from it) and returns the float
    // working image: the tile grown by the film margin, kept inside the selection mask
    // and the source, with perPixelSteps run on each band of it as soon as the band is
    // converted. Those steps must treat every pixel by itself; run with the conversion,
    // they find each band still in the cache, and the pool's threads wait for each other
    // once instead of twice. Throws std::bad_alloc.
    Image<float> StartWorkingImage(const std::function<void(Image<float>&)>& perPixelSteps) const;
    // "Image Resize", except at exactly 1, where the resampling would still soften the
    // picture a little and the neutral setting must give the photo back unchanged.
    void ResizeWorkingImage(Image<float>& working) const;
    // Whether ResizeWorkingImage resamples anything. When it does not, nothing after the
    // lens steps reads a neighbouring pixel, and every later step can run band by band.
    bool ResizeRuns() const;
    // Once the lens steps are done, the margin only feeds the image resize: a view of the
    // working image over the tile grown by the resize's reach (the tile alone when the
    // resize will not run, or resizes says it is switched off), so the per-pixel steps
    // between skip the rest of the margin.
    Image<float> ViewForResize(const Image<float>& working, bool resizes) const;
    // A view of the working image over the tile: all that per-pixel steps after the
    // resize need.
    Image<float> ViewOfTile(const Image<float>& working) const;
    // Runs perPixelSteps (when given) on each band of the working image, which covers the
    // tile, then blends the band into the tile by "Output Intensity", draws dust and
    // scratches on the result when asked, and restores the photo outside the selection.
    // perPixelSteps must treat every pixel by itself. Each band goes through every step
    // while it is still in the cache, and the pool's threads wait for each other once.
    void FinishTile(Image<float>& working, const std::function<void(Image<float>&)>& perPixelSteps,
                    bool drawDust) const;
};

extern template class ColorFilmMainRenderStageTask<unsigned char>;
extern template class ColorFilmMainRenderStageTask<unsigned short>;
extern template class ColorFilmMainRenderStageTask<float>;
