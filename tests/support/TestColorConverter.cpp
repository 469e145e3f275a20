/*
 * Swaps the global colour converter for a scope; nested scopes must end in reverse order, since
 * each puts back the one it found.
 */
#include "support/TestColorConverter.h"

#include "imaging/color/ConvertColorModels.h"

ScopedColorConverter::ScopedColorConverter(ColorConverter converter) : previous(GetColorConverter())
{
    SetColorConverter(converter);
}

ScopedColorConverter::~ScopedColorConverter()
{
    SetColorConverter(previous);
}

void ScopedColorConverter::HostLikeConvert(int fromModel, const qint16 fromValues[4], int toModel, qint16 toValues[4])
{
    ConvertColorModels(fromModel, fromValues, toModel, toValues);
}
