#include "render/colorfilm/SetupRenderStageTask.h"

#include "parameters/ParameterAccessors.h"
#include "parameters/ParameterCodes.h"
#include "render/colorfilm/ColorFilmRenderPipeline.h"
#include "render/framework/RenderStage.h"

template <typename T>
void SetupRenderStageTask<T>::Run()
{
    auto& pipeline = static_cast<ColorFilmRenderPipeline<T>&>(*this->stage->pipeline);
    const ParameterMap& parameters = *this->context->parameters;
    pipeline.textureAndFrameLayers.FromString(GetStringParameter(parameters, ParameterCodes::TextureAndFrameLayers));
    pipeline.textureAndFrameLayers.LoadTextures();
    // Multiple exposures name the user's own photos by their absolute paths; every other
    // layer names a file of the textures folder.
    pipeline.multipleExposureLayers.FromString(GetStringParameter(parameters, ParameterCodes::MultipleExposureLayers));
    pipeline.multipleExposureLayers.LoadTextures(LayerAbsolutePaths::Allowed);
    pipeline.lightLeakLayers.FromString(GetStringParameter(parameters, ParameterCodes::LightLeaksLayers));
    pipeline.lightLeakLayers.LoadTextures();
}

template class SetupRenderStageTask<unsigned char>;
template class SetupRenderStageTask<unsigned short>;
template class SetupRenderStageTask<float>;
