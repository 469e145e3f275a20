#pragma once

#include "filters/ParameterMap.h"
#include "imaging/IntRect.h"

// Pixels the colour-film steps read around a tile, at the render's scale: the lens steps'
// margin (LensEffectMargin), what the image resize step pulls in, and 2 pixels more. Both
// film stages ask for it around a render tile and each main task grows its tile by it.
int ColorFilmRenderMargin(const ParameterMap& parameters, const IntRect& imageRect, const IntRect& scaledFilterRect,
                          double inverseScale);
