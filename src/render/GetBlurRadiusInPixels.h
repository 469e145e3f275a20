#pragma once

#include "filters/ParameterMap.h"
#include "imaging/IntRect.h"

// The lens blur radius in full-resolution pixels; 0 when neither the blur opacity nor
// push processing asks for softening. Callers pass the whole image's rectangle.
float GetBlurRadiusInPixels(const ParameterMap& parameters, const IntRect& imageRect);

// The blur's least Gaussian sigma in rendered pixels, whatever the radius and the render
// scale: below it the Gaussian would barely act, and a tiny radius still softens.
constexpr double SmallestBlurSigma = 0.35;
