/*
 * Fills a tile by copying, for each of its pixels, the source pixel under that pixel's scaled
 * centre, with no blending. The column positions are worked out once as offsets into a source row;
 * each tile row then finds its source row by the same rule and passes both to CopyPixels. The
 * scales come from the two full rectangles, not from the tile's size.
 */
#include "imaging/ResampleNearest.h"

#include "imaging/CopyPixels.h"
#include "imaging/ResamplePosition.h"

#include <cmath>
#include <vector>

namespace ImageResize {
namespace {

// The pixel centre's source position, computed in double precision and stored as float
// (as the preview always has), floored in single precision and held in [low, high].
int CentreIndex(int index, double scale, int low, int high)
{
    // Index 3 gives 7.0 at scale 2, and 1.75, so source index 1, at scale 0.5. The clamp keeps the
    // value within int's range for the final cast.
    const float centre = static_cast<float>(std::clamp(index * scale + 0.5 * scale, -1.0e9, 1.0e9));
    const float floored = std::floor(centre);
    if (floored < static_cast<float>(low))
        return low;
    if (floored > static_cast<float>(high))
        return high;
    return static_cast<int>(floored);
}

} // namespace

template <typename T>
void ResampleNearest(Image<T>& tile, const Image<T>& source, const IntRect& sourceRect,
                     const IntRect& destinationRect)
{
    const IntRect tileBounds = tile.Bounds();
    const IntRect sourceBounds = source.Bounds();
    if (tileBounds.IsEmpty() || sourceBounds.IsEmpty() || destinationRect.Width() == 0
        || destinationRect.Height() == 0)
        return;
    IntRect clampRect = sourceBounds.Intersected(sourceRect);
    // A sourceRect that misses the image falls back to the whole image, so right - 1 and bottom -
    // 1 below are never less than left and top.
    if (clampRect.IsEmpty())
        clampRect = sourceBounds;

    const double scaleX = ScaleBetween(sourceRect.Width(), destinationRect.Width());
    const double scaleY = ScaleBetween(sourceRect.Height(), destinationRect.Height());
    const int samples = std::min(tile.pixelStride, source.pixelStride);
    // The offsets count samples, not pixels or bytes, from the start of a source row, and serve
    // every row.
    std::vector<std::ptrdiff_t> columnOffsets(tileBounds.Width());
    for (int i = 0; i < tileBounds.Width(); ++i)
        columnOffsets[i] = static_cast<std::ptrdiff_t>(
                               CentreIndex(tileBounds.left + i, scaleX, clampRect.left, clampRect.right - 1)
                               - sourceBounds.left)
                           * source.pixelStride;

    for (int j = 0; j < tileBounds.Height(); ++j) {
        const int y = CentreIndex(tileBounds.top + j, scaleY, clampRect.top, clampRect.bottom - 1);
        const T* sourceRow = source.Data()
                             + static_cast<std::ptrdiff_t>(y - sourceBounds.top) * source.rowStride;
        T* tileRow = tile.Data() + static_cast<std::ptrdiff_t>(j) * tile.rowStride;
        CopyPixels(tileRow, tile.pixelStride, samples, sourceRow, columnOffsets);
    }
}

template void ResampleNearest<unsigned char>(Image<unsigned char>&, const Image<unsigned char>&, const IntRect&,
                                             const IntRect&);
template void ResampleNearest<unsigned short>(Image<unsigned short>&, const Image<unsigned short>&, const IntRect&,
                                              const IntRect&);
template void ResampleNearest<float>(Image<float>&, const Image<float>&, const IntRect&, const IntRect&);

} // namespace ImageResize
