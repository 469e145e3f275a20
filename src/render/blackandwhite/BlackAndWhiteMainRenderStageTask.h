#pragma once

#include "render/framework/TileRenderStageTask.h"

// One tile of the black-and-white effect. The monochrome conversion, grain and toning
// are not written yet: the tile keeps the pixels the render copied into it.
template <typename T>
class BlackAndWhiteMainRenderStageTask : public TileRenderStageTask<T>
{
public:
    using TileRenderStageTask<T>::TileRenderStageTask;
};
