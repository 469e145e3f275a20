/*
 * Reads the resize factor and holds it in its declared range.
 */
#include "render/steps/GetImageResizeFactor.h"

#include <algorithm>

#include "parameters/ParameterAccessors.h"
#include "parameters/ParameterCodes.h"

double GetImageResizeFactor(const ParameterMap& parameters)
{
    if (!parameters.contains(ParameterCodes::ImageResize))
        return ImageResizeDefault;
    // A stored 0 becomes 0.5, so callers can divide by the result.
    return std::clamp(GetDoubleParameter(parameters, ParameterCodes::ImageResize), ImageResizeMinimum,
                      ImageResizeMaximum);
}
