#pragma once

#include "filters/ParameterMap.h"
#include "imaging/IntRect.h"

// Pixels the blur, sharpen and halation steps read around a tile: twelve times the sum of
// their radii, measured on the whole image's rectangle at full resolution and brought to
// the render's scale (inverseScale full-resolution pixels per rendered pixel), as the
// steps bring their radii.
int LensEffectMargin(const ParameterMap& parameters, const IntRect& imageRect, double inverseScale);
