#pragma once

#include "render/colorfilm/ColorFilmMainRenderStageTask.h"

// One tile of the product's effect: the colour-film steps on a float working copy of the
// tile and its margin, switched in three groups by "Film Control Enabled" (dye colours,
// tone curves, colour filter), "Lens Control Enabled" (light leaks, push processing, blur,
// sharpen and halation, grain) and "Frame Control Enabled" (vignette, image resize,
// textures and frames, dust and scratches), so that each carousel of the product can be
// switched off alone. Multiple exposures always apply. Grain runs before the image resize,
// so a shrunken picture keeps grain of the film's size. The result is blended into the
// tile by "Output Intensity"; the render's parameter map is never changed.
template <typename T>
class OmbrelMainRenderStageTask : public ColorFilmMainRenderStageTask<T>
{
public:
    using ColorFilmMainRenderStageTask<T>::ColorFilmMainRenderStageTask;

    void Run() override;
};

extern template class OmbrelMainRenderStageTask<unsigned char>;
extern template class OmbrelMainRenderStageTask<unsigned short>;
extern template class OmbrelMainRenderStageTask<float>;
