#pragma once

#include "render/framework/RenderStage.h"

// The one stage of the black-and-white pipeline: the render tile cut into as many tiles
// as the render asks for, one task each. It keeps no state, so it serves any number of
// renders.
template <typename T>
class BlackAndWhiteMainRenderStage : public RenderStage<T>
{
public:
    using RenderStage<T>::RenderStage;

    std::vector<typename RenderStage<T>::TaskPointer> CreateTasks(int tileCount, RenderContext<T>* context) override;
    // The tile grown by the black-and-white margin (BlackAndWhiteRenderMargin), unclipped.
    void GetInputRect(const IntRect& tile, const IntRect& scaledInputBoundsRect, RenderContext<T>* context,
                      const IntPoint& imageSize, IntRect& inputRect) override;
};

extern template class BlackAndWhiteMainRenderStage<unsigned char>;
extern template class BlackAndWhiteMainRenderStage<unsigned short>;
extern template class BlackAndWhiteMainRenderStage<float>;
