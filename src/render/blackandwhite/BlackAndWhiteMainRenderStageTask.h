#pragma once

#include "render/framework/TileRenderStageTask.h"

// One tile of the black-and-white film. The photo around the tile (the tile grown by the
// black-and-white margin, kept inside the source and the selection mask) becomes a grey
// working image; vignette, push processing, the lens effects and grain act on it; two
// inks tone it back into the tile by "Output Intensity"; dust and scratches are drawn on
// the final samples, and a selection mask, when there is one, restores what lies outside
// it. Every random value comes from the render's seeds and the pixel's place in the whole
// picture, so any tiling gives the same pixels.
template <typename T>
class BlackAndWhiteMainRenderStageTask : public TileRenderStageTask<T>
{
public:
    using TileRenderStageTask<T>::TileRenderStageTask;

    void Run() override;
};

extern template class BlackAndWhiteMainRenderStageTask<unsigned char>;
extern template class BlackAndWhiteMainRenderStageTask<unsigned short>;
extern template class BlackAndWhiteMainRenderStageTask<float>;
