#pragma once

#include "render/colorfilm/ColorFilmRenderPipeline.h"

// The product's pipeline: the colour-film pipeline (its tiles, layer compositions and
// setup stage) with the product's main stage in place of the colour-film one.
template <typename T>
class OmbrelRenderPipeline : public ColorFilmRenderPipeline<T>
{
public:
    OmbrelRenderPipeline();
};

extern template class OmbrelRenderPipeline<unsigned char>;
extern template class OmbrelRenderPipeline<unsigned short>;
extern template class OmbrelRenderPipeline<float>;
