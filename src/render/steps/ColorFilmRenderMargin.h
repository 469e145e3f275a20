#pragma once

#include "imaging/IntRect.h"
#include "parameters/ParameterMap.h"

// Pixels the colour-film steps read around a tile: four radii of blur, sharpen and
// halation (full-resolution sizes, so at small render scales the margin is generous), what
// the image resize step pulls in at the render scale, and 2 pixels more. Both film stages
// ask for it around a render tile and each main task grows its tile by it.
int ColorFilmRenderMargin(const ParameterMap& parameters, const IntRect& imageRect, const IntRect& scaledFilterRect);
