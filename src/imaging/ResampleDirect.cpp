/*
 * Resizes by point sampling: each tile pixel is a copy of one source pixel, with no blending.
 * Column offsets are worked out once and reused by CopyPixels for every row, while the source row
 * is chosen per tile row. Images with equal bounds are copied directly instead.
 */
#include "imaging/ResampleDirect.h"

#include "imaging/CopyPixels.h"
#include "imaging/ResamplePosition.h"

#include <cmath>
#include <vector>

namespace ImageResize {
namespace {

// floor(index * scale + 0.5) - origin in double precision, held in [0, size - 1].
int RoundedIndex(int index, double scale, int origin, int size)
{
    // With index 3, scale 2.5 and origin 2, 7.5 + 0.5 gives 8, less 2 is 6; a size of 5 holds it
    // at 4. Clamping before the cast keeps large positions within int.
    const double position = std::floor(index * scale + 0.5) - origin;
    return static_cast<int>(std::clamp(position, 0.0, static_cast<double>(size - 1)));
}

} // namespace

template <typename T>
void ResampleDirect(Image<T>& tile, const Image<T>& source, const IntRect& sourceRect,
                    const IntRect& destinationRect)
{
    const IntRect tileBounds = tile.Bounds();
    const IntRect sourceBounds = source.Bounds();
    if (sourceBounds == tileBounds) {
        tile.CopyFrom(source, sourceBounds.Intersected(tileBounds));
        return;
    }
    // The tile stays as it was. An empty source would give RoundedIndex an upper limit of -1,
    // below its lower limit, which std::clamp does not allow.
    if (tileBounds.IsEmpty() || sourceBounds.IsEmpty() || destinationRect.Width() == 0
        || destinationRect.Height() == 0)
        return;

    const double scaleX = ScaleBetween(sourceRect.Width(), destinationRect.Width());
    const double scaleY = ScaleBetween(sourceRect.Height(), destinationRect.Height());
    // A tile with wider pixels keeps its extra samples: 3 source samples leave the fourth of a
    // 4-sample tile pixel untouched.
    const int samples = std::min(tile.pixelStride, source.pixelStride);
    std::vector<std::ptrdiff_t> columnOffsets(tileBounds.Width());
    // Positions use the tile's absolute coordinates, so neighbouring tiles sample on one common
    // grid. Offsets count samples: source column 6 at stride 3 is 18.
    for (int i = 0; i < tileBounds.Width(); ++i)
        columnOffsets[i] = static_cast<std::ptrdiff_t>(
                               RoundedIndex(tileBounds.left + i, scaleX, sourceBounds.left, sourceBounds.Width()))
                           * source.pixelStride;

    for (int j = 0; j < tileBounds.Height(); ++j) {
        const int row = RoundedIndex(tileBounds.top + j, scaleY, sourceBounds.top, sourceBounds.Height());
        const T* sourceRow =
            source.Data() + static_cast<std::ptrdiff_t>(row) * source.rowStride;
        T* tileRow = tile.Data() + static_cast<std::ptrdiff_t>(j) * tile.rowStride;
        CopyPixels(tileRow, tile.pixelStride, samples, sourceRow, columnOffsets);
    }
}

template void ResampleDirect<unsigned char>(Image<unsigned char>&, const Image<unsigned char>&, const IntRect&,
                                            const IntRect&);
template void ResampleDirect<unsigned short>(Image<unsigned short>&, const Image<unsigned short>&, const IntRect&,
                                             const IntRect&);
template void ResampleDirect<float>(Image<float>&, const Image<float>&, const IntRect&, const IntRect&);

} // namespace ImageResize
