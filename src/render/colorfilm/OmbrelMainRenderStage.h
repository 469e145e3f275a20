#pragma once

#include "render/colorfilm/ColorFilmMainRenderStage.h"

// The product's main stage: the colour-film main stage's tiles and margin, with the
// product's tasks.
template <typename T>
class OmbrelMainRenderStage : public ColorFilmMainRenderStage<T>
{
public:
    using ColorFilmMainRenderStage<T>::ColorFilmMainRenderStage;

    std::vector<typename RenderStage<T>::TaskPointer> CreateTasks(int tileCount, RenderContext<T>* context) override;
};

extern template class OmbrelMainRenderStage<unsigned char>;
extern template class OmbrelMainRenderStage<unsigned short>;
extern template class OmbrelMainRenderStage<float>;
