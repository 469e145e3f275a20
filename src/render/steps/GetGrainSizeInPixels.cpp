#include "render/steps/GetGrainSizeInPixels.h"

#include <algorithm>

#include "parameters/ParameterAccessors.h"
#include "parameters/ParameterCodes.h"

namespace {
// Film width in millimetres. A format code the program does not know (a damaged setting
// file) is taken as the default 35 mm film rather than a width of 0, whose grain size
// would be infinite.
double FilmWidthInMillimetres(int format)
{
    switch (format) {
    case ParameterCodes::FilmFormatMedium:
        return 56.0;
    case ParameterCodes::FilmFormatLarge:
        return 101.6;
    default:
        return 24.0;
    }
}

float BaseGrainSize(const ParameterMap& parameters, const IntRect& imageRect)
{
    if (!GetBoolParameter(parameters, ParameterCodes::AutomaticGrainSize))
        return static_cast<float>(GetDoubleParameter(parameters, ParameterCodes::AbsoluteGrainSize));
    const double film = FilmWidthInMillimetres(GetIntParameter(parameters, ParameterCodes::FilmFormat));
    const int shorterSide = std::min(imageRect.right - imageRect.left, imageRect.bottom - imageRect.top);
    // 2.5 pixels per 125th of the film width along the shorter side, never below 1.5.
    const double relative = GetDoubleParameter(parameters, ParameterCodes::RelativeGrainSize);
    return std::max(1.5f, static_cast<float>(relative * 2.5 * (shorterSide / film / 125.0)));
}
}

float GetGrainSizeInPixels(const ParameterMap& parameters, double scale, float* fraction, const IntRect& imageRect)
{
    const float push = static_cast<float>(GetDoubleParameter(parameters, ParameterCodes::PushProcessing) / 3.0);
    // 0.39999998 is the stored single-precision factor, a hair below 0.4.
    const float size = (push * 0.39999998f + 1.0f) * BaseGrainSize(parameters, imageRect) / static_cast<float>(scale);
    *fraction = std::min(1.0f, size);
    return std::max(1.0f, size);
}
