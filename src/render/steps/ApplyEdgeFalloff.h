#pragma once

#include "imaging/model/Image.h"
#include "imaging/model/IntRect.h"
#include "imaging/model/ProgressUpdateSink.h"
#include "render/framework/AbortTester.h"
#include "render/noise/NoiseField.h"

// The vignette's falloff outline and strength, filled by the vignette step.
struct EdgeFalloffParams
{
    int centerX = 0;
    int centerY = 0;
    // 1 / the outline's half-width and half-height in pixels.
    float scaleX = 1.0f;
    float scaleY = 1.0f;
    float rotationSin = 0.0f;
    float rotationCos = 1.0f;
    // Softness of the edge, about 0 to 0.4.
    float feather = 0.0f;
    // -1 to 1: positive darkens, negative lightens.
    float amount = 0.0f;
    // -1 to 1: positive goes from the image's ellipse towards a circle, negative towards a
    // rectangle.
    float squareness = 0.0f;
};

// Darkens (or lightens) the colour samples of tile towards the edges of outputRect along a
// rounded-rectangle outline roughened by the two distortion fields. The mask depends only
// on the pixel's place in the whole image, so tiles join without seams. Alpha is left
// alone. abort is polled and progress reported once per row.
void ApplyEdgeFalloff(Image<float>& tile, const IntRect& outputRect, NoiseField<float>& distortX,
                      NoiseField<float>& distortY, const EdgeFalloffParams& params, ProgressUpdateSink* progress,
                      AbortTester* abort);
