#pragma once

#include "render/TileRenderStageTask.h"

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
    // The tile grown by the colour-film margin, kept within the selection mask and the
    // input image: where the working image lies.
    IntRect WorkingRect() const;
};

extern template class ColorFilmMainRenderStageTask<unsigned char>;
extern template class ColorFilmMainRenderStageTask<unsigned short>;
extern template class ColorFilmMainRenderStageTask<float>;
