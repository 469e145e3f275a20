#pragma once

#include "imaging/IntRect.h"
#include "parameters/ParameterMap.h"

// Pixels the blur, sharpen and halation steps read around a tile: twelve times the sum of
// their radii, measured in full-resolution pixels on the whole image's rectangle, so at
// render scales below 1 it is generous.
int LensEffectMargin(const ParameterMap& parameters, const IntRect& imageRect);
