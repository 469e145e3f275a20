#pragma once

#include "render/ColorFilmMainRenderStageTask.h"

// One tile of the product's effect. Until the product's own arrangement of the film steps
// exists it renders the colour-film tile.
template <typename T>
class OmbrelMainRenderStageTask : public ColorFilmMainRenderStageTask<T>
{
public:
    using ColorFilmMainRenderStageTask<T>::ColorFilmMainRenderStageTask;
};
