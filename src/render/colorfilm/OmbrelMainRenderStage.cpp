/*
 * Passes the context on to CreateRenderTileTask with OmbrelMainRenderStageTask as the task type;
 * the requested tile count is ignored, and everything else about the stage comes from the base
 * class.
 */
#include "render/colorfilm/OmbrelMainRenderStage.h"

#include "render/colorfilm/OmbrelMainRenderStageTask.h"
#include "render/framework/CreateTileTasks.h"

template <typename T>
std::vector<typename RenderStage<T>::TaskPointer> OmbrelMainRenderStage<T>::CreateTasks(
    int /*tileCount*/,
                                                                                         RenderContext<T>* context)
{
    return CreateRenderTileTask<OmbrelMainRenderStageTask<T>>(this, context);
}

template class OmbrelMainRenderStage<unsigned char>;
template class OmbrelMainRenderStage<unsigned short>;
template class OmbrelMainRenderStage<float>;
