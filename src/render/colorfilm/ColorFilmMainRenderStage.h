#pragma once

#include "render/framework/RenderStage.h"

// Second stage of the colour-film pipeline: the film steps over the render tile, cut into
// as many tiles as the render asks for (one per worker thread as a rule).
template <typename T>
class ColorFilmMainRenderStage : public RenderStage<T>
{
public:
    using RenderStage<T>::RenderStage;

    std::vector<typename RenderStage<T>::TaskPointer> CreateTasks(int tileCount, RenderContext<T>* context) override;
    // The tile grown by the colour-film margin, unclipped.
    void GetInputRect(const IntRect& tile, const IntRect& scaledInputBoundsRect, RenderContext<T>* context,
                      const IntPoint& imageSize, IntRect& inputRect) override;
};

extern template class ColorFilmMainRenderStage<unsigned char>;
extern template class ColorFilmMainRenderStage<unsigned short>;
extern template class ColorFilmMainRenderStage<float>;
