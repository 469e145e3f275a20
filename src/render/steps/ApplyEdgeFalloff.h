#pragma once

#include "imaging/Image.h"
#include "imaging/IntRect.h"
#include "imaging/ProgressUpdateSink.h"
#include "render/framework/AbortTester.h"
#include "render/noise/NoiseField.h"
#include "render/steps/EdgeFalloffParams.h"

// Darkens (or lightens) the colour samples of tile towards the edges of outputRect along a
// rounded-rectangle outline roughened by the two distortion fields. The mask depends only
// on the pixel's place in the whole image, so tiles join without seams. Alpha is left
// alone. abort is polled and progress reported once per row.
void ApplyEdgeFalloff(Image<float>& tile, const IntRect& outputRect, NoiseField<float>& distortX,
                      NoiseField<float>& distortY, const EdgeFalloffParams& params, ProgressUpdateSink* progress,
                      AbortTester* abort);
