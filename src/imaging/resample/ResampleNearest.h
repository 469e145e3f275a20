#pragma once

#include "imaging/model/Image.h"
#include "imaging/model/IntRect.h"

namespace ImageResize {

// Point sampling for magnification: each tile pixel receives the source pixel under its
// centre, floor((x + 0.5) * sx), held inside the part of the source that sourceRect
// covers (the whole source when the two do not meet, so no read ever leaves it).
// Source and tile must have pixels of the same size. Throws std::bad_alloc.
template <typename T>
void ResampleNearest(Image<T>& tile, const Image<T>& source, const IntRect& sourceRect,
                     const IntRect& destinationRect);

} // namespace ImageResize
