#pragma once

#include "render/framework/RenderPipeline.h"

// The black-and-white film effect for samples of type T: one stage that renders the
// render tile in parallel tiles.
template <typename T>
class BlackAndWhiteRenderPipeline : public RenderPipeline<T>
{
public:
    BlackAndWhiteRenderPipeline();

    // Square tiles whose edge grows from 1500 to 3500 pixels with "Favor Speed Factor".
    int TileEdge() const override;
    // The black-and-white steps' margin (BlackAndWhiteRenderMargin).
    int Margin(const ParameterMap& parameters, const IntRect& imageRect, const IntRect& scaledRect,
               double inverseScale) const override;
    // The float working image of the tile and its margin and the optics' part beside it.
    StepMemory WorkingMemory(const ParameterMap& parameters) const override;
};

extern template class BlackAndWhiteRenderPipeline<unsigned char>;
extern template class BlackAndWhiteRenderPipeline<unsigned short>;
extern template class BlackAndWhiteRenderPipeline<float>;
