#pragma once

#include "imaging/model/Image.h"
#include "imaging/model/IntRect.h"

// A view of image over the part of rect that lies inside it; an empty view at its top-left
// corner when none does (a view must never point outside the pixels it looks into).
inline Image<float> ViewWithin(const Image<float>& image, const IntRect& rect)
{
    const IntRect bounds = image.Bounds();
    const IntRect inside = rect.Intersected(bounds);
    return Image<float>(image, inside.IsEmpty() ? IntRect(bounds.left, bounds.top, bounds.left, bounds.top) : inside);
}
