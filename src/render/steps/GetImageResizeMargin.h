#pragma once

#include "imaging/IntRect.h"
#include "parameters/ParameterMap.h"

// Pixels of margin, at the render scale, that the image resize step reads beyond a tile:
// 12 for the filter, plus how far a reduction or an enlargement moves a pixel's source
// from the pixel. Callers pass the region to render at the render scale.
int GetImageResizeMargin(const ParameterMap& parameters, const IntRect& rect);
