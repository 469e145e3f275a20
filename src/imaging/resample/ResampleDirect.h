#pragma once

#include "imaging/model/Image.h"
#include "imaging/model/IntRect.h"

namespace ImageResize {

// Assembles rendered preview tiles: when source and tile cover the same rectangle, a
// plain copy that reconciles their pixel layouts (the rectangles are then not used);
// otherwise each tile pixel receives the source pixel at the rounded scaled coordinate,
// floor(x * sx + 0.5), held inside the source. Throws std::bad_alloc.
template <typename T>
void ResampleDirect(Image<T>& tile, const Image<T>& source, const IntRect& sourceRect,
                    const IntRect& destinationRect);

} // namespace ImageResize
