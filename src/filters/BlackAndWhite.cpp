/*
 * Registers the black-and-white parameter table first and then the parameters shared with other
 * filters.
 */
#include "filters/BlackAndWhite.h"

#include "filters/ParameterDeclarations.h"
#include "parameters/ParameterRegistry.h"

void BlackAndWhite::DeclareParameters()
{
    ParameterRegistry::Instance().Declare(BlackAndWhiteParameterDeclarations());
    DeclareCommonParameters();
}
