#pragma once

#include "filters/ParameterMap.h"
#include "imaging/IntRect.h"

// The lens blur radius in full-resolution pixels; 0 when neither the blur opacity nor
// push processing asks for softening. Callers pass the whole image's rectangle.
float GetBlurRadiusInPixels(const ParameterMap& parameters, const IntRect& imageRect);
