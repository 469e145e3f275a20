#pragma once

#include "imaging/model/Image.h"

template <typename T>
struct RenderContext;

// The last move of a film task: every colour sample of tile moves from its own value
// toward the working image's value by strength (1 takes the working value, 0 keeps the
// tile), over the part of the tile the working image covers. Alpha keeps the tile's
// sample. The two images have the same pixel layout.
template <typename T>
void BlendWorkingImageIntoTile(const Image<float>& working, float strength, Image<T>& tile);

// How strongly a film look replaces the photo: "Output Intensity" percent, unless the
// render wants the full effect. Multiplying by the single-precision 0.01 makes 100
// exactly 1; values above 100 carry the look past itself.
template <typename T>
float OutputStrength(const RenderContext<T>& context);
