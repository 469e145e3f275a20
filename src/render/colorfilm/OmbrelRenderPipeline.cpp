/*
 * Swaps in the product's main stage and ties layers and steps to the lens and frame switches. The
 * inherited memory estimate and the setup stage ask these overrides, so a switched-off part is
 * neither counted nor loaded.
 */
#include "render/colorfilm/OmbrelRenderPipeline.h"

#include <boost/make_shared.hpp>

#include "parameters/ParameterAccessors.h"
#include "parameters/ParameterCodes.h"
#include "render/colorfilm/OmbrelMainRenderStage.h"
#include "render/colorfilm/SetupRenderStage.h"

template <typename T>
OmbrelRenderPipeline<T>::OmbrelRenderPipeline()
{
    // The base constructor has already added its own two stages; without this they would stay in
    // the list ahead of these.
    this->stages.clear();
    this->stages.push_back(boost::make_shared<SetupRenderStage<T>>(this));
    this->stages.push_back(boost::make_shared<OmbrelMainRenderStage<T>>(this));
}

template <typename T>
bool OmbrelRenderPipeline<T>::LaysLayers(int code, const ParameterMap& parameters) const
{
    switch (code) {
    case ParameterCodes::LightLeaksLayers:
        return GetBoolParameter(parameters, ParameterCodes::LensControlEnabled);
    case ParameterCodes::TextureAndFrameLayers:
        return GetBoolParameter(parameters, ParameterCodes::FrameControlEnabled);
    default:
        return true;
    }
}

template <typename T>
bool OmbrelRenderPipeline<T>::RunsSteps(int code, const ParameterMap& parameters) const
{
    // Here code is the switch's own parameter, so it needs no mapping as the layer codes do.
    return GetBoolParameter(parameters, code);
}

template class OmbrelRenderPipeline<unsigned char>;
template class OmbrelRenderPipeline<unsigned short>;
template class OmbrelRenderPipeline<float>;
