/*
 * Adds the resize and lens reaches instead of taking the larger, because the resize reads pixels
 * the lens steps produced.
 */
#include "render/ColorFilmRenderMargin.h"

#include "render/GetImageResizeMargin.h"
#include "render/LensEffectMargin.h"

int ColorFilmRenderMargin(const ParameterMap& parameters, const IntRect& imageRect, const IntRect& scaledFilterRect,
                          double inverseScale)
{
    return 2 + GetImageResizeMargin(parameters, scaledFilterRect) + LensEffectMargin(parameters, imageRect, inverseScale);
}
