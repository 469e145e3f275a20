#include "render/colorfilm/SetupRenderStageTask.h"

#include "parameters/FourCharCode.h"
#include "parameters/ParameterAccessors.h"
#include "render/colorfilm/ColorFilmRenderPipeline.h"
#include "render/framework/RenderStage.h"

namespace {
constexpr int TextureAndFrameLayers = FourCharCode("TFly");
constexpr int MultipleExposureLayers = FourCharCode("MEly");
constexpr int LightLeaksLayers = FourCharCode("LLly");
}

template <typename T>
void SetupRenderStageTask<T>::Run()
{
    auto& pipeline = static_cast<ColorFilmRenderPipeline<T>&>(*this->stage->pipeline);
    const ParameterMap& parameters = *this->context->parameters;
    pipeline.textureAndFrameLayers.FromString(GetStringParameter(parameters, TextureAndFrameLayers));
    pipeline.textureAndFrameLayers.LoadTextures();
    // Multiple exposures name the user's own photos by their absolute paths; every other
    // layer names a file of the textures folder.
    pipeline.multipleExposureLayers.FromString(GetStringParameter(parameters, MultipleExposureLayers));
    pipeline.multipleExposureLayers.LoadTextures(LayerAbsolutePaths::Allowed);
    pipeline.lightLeakLayers.FromString(GetStringParameter(parameters, LightLeaksLayers));
    pipeline.lightLeakLayers.LoadTextures();
}

template class SetupRenderStageTask<unsigned char>;
template class SetupRenderStageTask<unsigned short>;
template class SetupRenderStageTask<float>;
