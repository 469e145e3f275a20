#pragma once

#include "imaging/model/Image.h"
#include "imaging/model/ProgressUpdateSink.h"
#include "render/framework/RenderContext.h"

// A photographic filter in front of the lens (a colour at some density, then a warming
// or cooling filter), optionally keeping each pixel's brightness, followed by saturation
// changed per hue and overall.

// Filters and saturates every pixel of the working image (tile plus margin); alpha is
// never changed. Does nothing when density, cooling/warming and all four saturations are
// 0, or when the image has fewer than three colour channels.
template <typename T>
void ApplyColorFilter(const RenderContext<T>& context, ProgressUpdateSink* progress, Image<float>& work);
