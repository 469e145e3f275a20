#pragma once

#include "render/framework/TileRenderStageTask.h"

// Parses the render's three layer texts ("Texture And Frame Layers", "Multiple Exposure
// Layers", "Light Leaks Layers") into the owning colour-film pipeline's compositions and
// loads the textures of their visible layers, on the pool thread that runs it. A
// composition reuses its layer objects by position, so textures that did not change stay
// loaded from one render tile to the next. It touches no image and reports no progress.
template <typename T>
class SetupRenderStageTask : public TileRenderStageTask<T>
{
public:
    using TileRenderStageTask<T>::TileRenderStageTask;

    void Run() override;
};

extern template class SetupRenderStageTask<unsigned char>;
extern template class SetupRenderStageTask<unsigned short>;
extern template class SetupRenderStageTask<float>;
