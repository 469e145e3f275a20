#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

namespace ImageResize {

// Fills one row of point-sampled pixels: pixel i (pixelStride samples apart) receives
// `samples` samples found at sourceRow + columnOffsets[i]. The offsets are worked out
// once per resize, so the row loop is a lookup and a copy. Callers pass the smaller of
// the two images' pixel sizes, so a mismatched pair can never read past a source pixel.
template <typename T>
void CopyPixels(T* row, int pixelStride, int samples, const T* sourceRow,
                const std::vector<std::ptrdiff_t>& columnOffsets)
{
    for (std::ptrdiff_t offset : columnOffsets) {
        std::copy_n(sourceRow + offset, samples, row);
        row += pixelStride;
    }
}

} // namespace ImageResize
