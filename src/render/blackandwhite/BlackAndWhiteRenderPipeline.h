#pragma once

#include "render/RenderPipeline.h"

class BlackAndWhite;

// The black-and-white film effect for samples of type T: one stage that renders the
// render tile in parallel tiles.
template <typename T>
class BlackAndWhiteRenderPipeline : public RenderPipeline<T>
{
public:
    explicit BlackAndWhiteRenderPipeline(BlackAndWhite* owner);

    // Square tiles whose edge grows from 1500 to 3500 pixels with "Favor Speed Factor".
    std::vector<IntRect> GetTiles(const IntRect& rect) override;

    // The filter that owns the pipeline; never deleted here.
    BlackAndWhite* filter;
};

extern template class BlackAndWhiteRenderPipeline<unsigned char>;
extern template class BlackAndWhiteRenderPipeline<unsigned short>;
extern template class BlackAndWhiteRenderPipeline<float>;
