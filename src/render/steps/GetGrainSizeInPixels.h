#pragma once

#include "imaging/IntRect.h"
#include "parameters/ParameterMap.h"

// The film grain size in rendered pixels, at least 1. Sizes are measured on the whole
// image at full resolution and divided by scale (full-resolution pixels per rendered
// pixel), so a reduced preview shows the grain of the full render. *fraction receives
// min(1, size): how much of a pixel a grain finer than one pixel covers.
float GetGrainSizeInPixels(const ParameterMap& parameters, double scale, float* fraction, const IntRect& imageRect);
