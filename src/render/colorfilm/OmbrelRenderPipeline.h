#pragma once

#include "render/colorfilm/ColorFilmRenderPipeline.h"

// The product's pipeline: the colour-film pipeline (its tiles, layer compositions and
// setup stage) with the product's main stage in place of the colour-film one.
template <typename T>
class OmbrelRenderPipeline : public ColorFilmRenderPipeline<T>
{
public:
    OmbrelRenderPipeline();

    // Light leaks belong to the lens part, textures and frames to the frame part: a part
    // switched off lays none. Double exposures are laid whatever the switches say.
    bool LaysLayers(int code, const ParameterMap& parameters) const override;
    // The lens and frame steps run where their part is switched on.
    bool RunsSteps(int code, const ParameterMap& parameters) const override;
};

extern template class OmbrelRenderPipeline<unsigned char>;
extern template class OmbrelRenderPipeline<unsigned short>;
extern template class OmbrelRenderPipeline<float>;
