#pragma once

#include "render/framework/RenderStage.h"

// First stage of the colour-film and product pipelines: one task that loads the
// pipeline's layer compositions from the render's parameters. It takes no share of the
// progress bar. It asks for the main stage's margin although its task reads no pixels,
// so that the render prepares its images for both stages alike.
template <typename T>
class SetupRenderStage : public RenderStage<T>
{
public:
    using RenderStage<T>::RenderStage;

    // One task, whatever tileCount says.
    std::vector<typename RenderStage<T>::TaskPointer> CreateTasks(int tileCount, RenderContext<T>* context) override;
    void GetInputRect(const IntRect& tile, const IntRect& scaledInputBoundsRect, RenderContext<T>* context,
                      const IntPoint& imageSize, IntRect& inputRect) override;
    double GetProgressWeight(RenderContext<T>* context) override;
};

extern template class SetupRenderStage<unsigned char>;
extern template class SetupRenderStage<unsigned short>;
extern template class SetupRenderStage<float>;
