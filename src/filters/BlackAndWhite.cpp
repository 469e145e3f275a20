#include "filters/BlackAndWhite.h"

#include "filters/ParameterDeclarations.h"
#include "filters/ParameterRegistry.h"

BlackAndWhite::BlackAndWhite() : pipelineUChar(this), pipelineUShort(this), pipelineFloat(this) {}

void BlackAndWhite::DeclareParameters()
{
    ParameterRegistry::Instance().Declare(BlackAndWhiteParameterDeclarations());
    DeclareCommonParameters();
}
