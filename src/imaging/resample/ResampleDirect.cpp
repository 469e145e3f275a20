/*
 * Fills a tile by copying source pixels, without blending neighbours. Equal bounds take a straight
 * copy; otherwise one scale per axis is worked out from the full rectangles, and PointSample asks
 * RoundedIndex for the source column or row of each tile position.
 */
#include "imaging/resample/ResampleDirect.h"

#include "imaging/resample/PointSample.h"
#include "imaging/resample/ResamplePosition.h"

#include <cmath>

namespace ImageResize {
namespace {

// floor(index * scale + 0.5) - origin in double precision, held in [0, size - 1].
int RoundedIndex(int index, double scale, int origin, int size)
{
    // With scale 0.25, origin 0 and size 10, index 39 gives floor(10.25) = 10, one past the last
    // pixel, which the clamp brings back to 9.
    const double position = std::floor(index * scale + 0.5) - origin;
    return static_cast<int>(std::clamp(position, 0.0, static_cast<double>(size - 1)));
}

} // namespace

template <typename T>
void ResampleDirect(Image<T>& tile, const Image<T>& source, const IntRect& sourceRect,
                    const IntRect& destinationRect)
{
    const IntRect sourceBounds = source.Bounds();
    if (sourceBounds == tile.Bounds()) {
        tile.CopyFrom(source, sourceBounds);
        return;
    }
    // Past this check size - 1 is at least 0, which the clamp in RoundedIndex needs, and neither
    // scale divides by zero.
    if (tile.Bounds().IsEmpty() || sourceBounds.IsEmpty() || destinationRect.Width() == 0
        || destinationRect.Height() == 0)
        return;

    const double scaleX = ScaleBetween(sourceRect.Width(), destinationRect.Width());
    const double scaleY = ScaleBetween(sourceRect.Height(), destinationRect.Height());
    PointSample(
        tile, source, [&](int x) { return RoundedIndex(x, scaleX, sourceBounds.left, sourceBounds.Width()); },
        [&](int y) { return RoundedIndex(y, scaleY, sourceBounds.top, sourceBounds.Height()); });
}

template void ResampleDirect<unsigned char>(Image<unsigned char>&, const Image<unsigned char>&, const IntRect&,
                                            const IntRect&);
template void ResampleDirect<unsigned short>(Image<unsigned short>&, const Image<unsigned short>&, const IntRect&,
                                             const IntRect&);
template void ResampleDirect<float>(Image<float>&, const Image<float>&, const IntRect&, const IntRect&);

} // namespace ImageResize
