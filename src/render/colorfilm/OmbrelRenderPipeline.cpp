#include "render/colorfilm/OmbrelRenderPipeline.h"

#include <boost/make_shared.hpp>

#include "render/colorfilm/OmbrelMainRenderStage.h"
#include "render/colorfilm/SetupRenderStage.h"

template <typename T>
OmbrelRenderPipeline<T>::OmbrelRenderPipeline()
{
    this->stages.clear();
    this->stages.push_back(boost::make_shared<SetupRenderStage<T>>(this));
    this->stages.push_back(boost::make_shared<OmbrelMainRenderStage<T>>(this));
}

template class OmbrelRenderPipeline<unsigned char>;
template class OmbrelRenderPipeline<unsigned short>;
template class OmbrelRenderPipeline<float>;
