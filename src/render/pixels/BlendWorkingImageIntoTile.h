#pragma once

#include "imaging/Image.h"

// The last move of a film task: every colour sample of tile moves from its own value
// toward the working image's value by strength (1 takes the working value, 0 keeps the
// tile), over the part of the tile the working image covers. Alpha keeps the tile's
// sample. The two images have the same pixel layout.
template <typename T>
void BlendWorkingImageIntoTile(const Image<float>& working, float strength, Image<T>& tile);
