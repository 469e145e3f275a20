#pragma once

#include "imaging/model/Image.h"
#include "imaging/model/ProgressUpdateSink.h"
#include "render/framework/RenderContext.h"

// Colour film grain: a smooth multi-octave gradient noise of the film's grain size that
// changes each pixel's brightness and, with colour variation, its hue and saturation,
// weighted by how far the pixel lies in the shadows, midtones or highlights.

// Lays grain over every pixel of the working image. The noise, and the hue given to
// exactly grey pixels, are functions of the pixel's place in the whole picture, the grain
// size and the photo's seed, so tiles join without seams, any tiling gives the same
// pixels and a second render repeats it. Does nothing when the three tone amounts are 0.
template <typename T>
void ApplyGrain(const RenderContext<T>& context, ProgressUpdateSink* progress, Image<float>& work);
