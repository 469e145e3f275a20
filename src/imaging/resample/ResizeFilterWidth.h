#pragma once

#include "imaging/model/IntRect.h"

// The width, in source pixels, of the widened filters (tent and Lanczos lobe) for the
// mapping sourceRect -> destinationRect: 0.9 times the larger reduction of the two axes,
// at least 1 and at most 2. Reductions are measured between the outermost pixel centres
// (size - 1, a size of one counting as two), so equal sizes give exactly 1. One width
// serves both axes, and it belongs to the whole mapping, never to a tile.
float ResizeFilterWidth(const IntRect& sourceRect, const IntRect& destinationRect);
