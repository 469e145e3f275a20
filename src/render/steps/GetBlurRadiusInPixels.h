#pragma once

#include "imaging/IntRect.h"
#include "parameters/ParameterMap.h"

// The lens blur radius in full-resolution pixels; 0 when neither the blur opacity nor
// push processing asks for softening. Callers pass the whole image's rectangle.
float GetBlurRadiusInPixels(const ParameterMap& parameters, const IntRect& imageRect);
