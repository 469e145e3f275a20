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
    // A texture's decoding stops with the render.
    const std::atomic<bool>* cancel = this->context->abortTester ? this->context->abortTester->Flag() : nullptr;
    pipeline.textureAndFrameLayers.FromString(GetStringParameter(parameters, ParameterCodes::TextureAndFrameLayers));
    pipeline.textureAndFrameLayers.LoadTextures(LayerAbsolutePaths::Refused, cancel);
    // Multiple exposures name the user's own photos by their absolute paths; every other
    // layer names a file of the textures folder.
    pipeline.multipleExposureLayers.FromString(GetStringParameter(parameters, ParameterCodes::MultipleExposureLayers));
    pipeline.multipleExposureLayers.LoadTextures(LayerAbsolutePaths::Allowed, cancel);
    pipeline.lightLeakLayers.FromString(GetStringParameter(parameters, ParameterCodes::LightLeaksLayers));
    pipeline.lightLeakLayers.LoadTextures(LayerAbsolutePaths::Refused, cancel);
}

template class SetupRenderStageTask<unsigned char>;
template class SetupRenderStageTask<unsigned short>;
template class SetupRenderStageTask<float>;
