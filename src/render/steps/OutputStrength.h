#pragma once

#include "parameters/FourCharCode.h"
#include "parameters/ParameterAccessors.h"
#include "render/framework/RenderContext.h"

// How strongly a film look replaces the photo: "Output Intensity" percent, unless the
// caller wants the full effect. Multiplying by the single-precision 0.01 makes 100
// exactly 1; values above 100 carry the look past itself.
template <typename T>
float OutputStrength(const RenderContext<T>& context)
{
    constexpr int OutputIntensity = FourCharCode("Intn");
    if (context.fullIntensity)
        return 1.0f;
    return static_cast<float>(GetDoubleParameter(*context.parameters, OutputIntensity) * static_cast<double>(0.01f));
}
