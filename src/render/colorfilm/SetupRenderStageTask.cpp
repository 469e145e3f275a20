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
    // Multiple exposures name the user's own photos by their absolute paths; every other
    // layer names a file of the textures folder. A composition the main stage does not lay
    // asks for nothing to be read.
    const struct
    {
        LayerComposition& layers;
        int code;
        LayerAbsolutePaths absolutePaths;
    } compositions[] = {
        {pipeline.textureAndFrameLayers, ParameterCodes::TextureAndFrameLayers, LayerAbsolutePaths::Refused},
        {pipeline.multipleExposureLayers, ParameterCodes::MultipleExposureLayers, LayerAbsolutePaths::Allowed},
        {pipeline.lightLeakLayers, ParameterCodes::LightLeaksLayers, LayerAbsolutePaths::Refused},
    };
    for (const auto& composition : compositions) {
        composition.layers.FromString(GetStringParameter(parameters, composition.code));
        if (pipeline.LaysLayers(composition.code, parameters))
            composition.layers.LoadTextures(composition.absolutePaths, cancel, this->context->workShare);
    }
}

template class SetupRenderStageTask<unsigned char>;
template class SetupRenderStageTask<unsigned short>;
template class SetupRenderStageTask<float>;
