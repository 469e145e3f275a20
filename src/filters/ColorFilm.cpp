/*
 * Registers the colour-film parameter table, then the parameters shared with the black-and-white
 * filter.
 */
#include "filters/ColorFilm.h"

#include "filters/ParameterDeclarations.h"
#include "parameters/ParameterRegistry.h"

void ColorFilm::DeclareParameters()
{
    ParameterRegistry::Instance().Declare(ColorFilmParameterDeclarations());
    DeclareCommonParameters();
}
