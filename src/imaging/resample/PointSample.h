#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

#include "imaging/model/Image.h"

namespace ImageResize {

// Fills the tile with whole source pixels: tile pixel (x, y) receives the source pixel at
// column sourceColumn(x) and row sourceRow(y), both counted from the source's first
// column and row and already inside it. Columns are worked out once per call, rows once
// per row, so the pixel loop is a lookup and a copy. Only the samples both pixels have
// are copied, so a mismatched pair can never read past a source pixel.
// Throws std::bad_alloc.
template <typename T, typename ColumnOf, typename RowOf>
void PointSample(Image<T>& tile, const Image<T>& source, ColumnOf sourceColumn, RowOf sourceRow)
{
    const IntRect& bounds = tile.Bounds();
    std::vector<std::ptrdiff_t> columnOffsets(bounds.Width());
    for (int i = 0; i < bounds.Width(); ++i)
        columnOffsets[i] = static_cast<std::ptrdiff_t>(sourceColumn(bounds.left + i)) * source.pixelStride;

    const int samples = std::min(tile.pixelStride, source.pixelStride);
    for (int j = 0; j < bounds.Height(); ++j) {
        const T* from = source.Data() + static_cast<std::ptrdiff_t>(sourceRow(bounds.top + j)) * source.rowStride;
        T* to = tile.Data() + static_cast<std::ptrdiff_t>(j) * tile.rowStride;
        for (std::ptrdiff_t offset : columnOffsets) {
            std::copy_n(from + offset, samples, to);
            to += tile.pixelStride;
        }
    }
}

} // namespace ImageResize
