/*
 * Sums reaches measured on different rectangles: the resize on the render-scale region, the lens
 * effects on the image rectangle.
 */
#include "render/steps/ColorFilmRenderMargin.h"

#include "render/steps/GetImageResizeMargin.h"
#include "render/steps/LensEffectMargin.h"

int ColorFilmRenderMargin(const ParameterMap& parameters, const IntRect& imageRect, const IntRect& scaledFilterRect)
{
    return 2 + GetImageResizeMargin(parameters, scaledFilterRect) + LensEffectMargin(parameters, imageRect);
}
