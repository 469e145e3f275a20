#include "filters/ColorFilm.h"

#include "filters/ParameterDeclarations.h"
#include "filters/ParameterRegistry.h"

ColorFilm::ColorFilm()
    : colorFilmPipelineUChar(this), colorFilmPipelineUShort(this), colorFilmPipelineFloat(this)
{
}

void ColorFilm::DeclareParameters()
{
    ParameterRegistry::Instance().Declare(ColorFilmParameterDeclarations());
    DeclareCommonParameters();
}
