#pragma once

#include "imaging/model/Image.h"
#include "imaging/model/ProgressUpdateSink.h"
#include "render/framework/RenderContext.h"

// Black-and-white film grain: a five-octave fractal noise whose cells are one grain large,
// shaped by the roughness and weighted by how far a pixel lies in the shadows, midtones
// or highlights, moves the grey of every pixel of the working image. The noise is a
// function of the photo's seed and the pixel's place in the whole picture, so tiles join
// without seams, any tiling gives the same pixels and a second render repeats it. Every
// grey leaves the step within 0..1. Does nothing, and reports nothing, when the three tone
// amounts are 0; otherwise abort is polled and progress reported once per row.
template <typename T>
void ApplyBlackAndWhiteGrain(const RenderContext<T>& context, ProgressUpdateSink* progress, Image<float>& work);
