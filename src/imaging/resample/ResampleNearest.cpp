/*
 * Enlarges by repeating source pixels, blending none. The sizes of the two rectangles give the
 * scales, while the position of sourceRect only limits which source pixels may be read.
 * CentreIndex turns each tile coordinate into a source coordinate within that limit, and
 * PointSample does the copying.
 */
#include "imaging/resample/ResampleNearest.h"

#include "imaging/resample/PointSample.h"
#include "imaging/resample/ResamplePosition.h"

#include <cmath>

namespace ImageResize {
namespace {

// The pixel centre's source position, computed in double precision and stored as float
// (as the preview always has), floored in single precision and held in [low, high].
int CentreIndex(int index, double scale, int low, int high)
{
    // At scale 0.25, index 5 gives 1.25 + 0.125 = 1.375, so source coordinate 1.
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
    const IntRect sourceBounds = source.Bounds();
    if (tile.Bounds().IsEmpty() || sourceBounds.IsEmpty() || destinationRect.Width() == 0
        || destinationRect.Height() == 0)
        return;
    IntRect clampRect = sourceBounds.Intersected(sourceRect);
    // An empty overlap would put high below low in CentreIndex and could yield a coordinate
    // outside the source.
    if (clampRect.IsEmpty())
        clampRect = sourceBounds;

    const double scaleX = ScaleBetween(sourceRect.Width(), destinationRect.Width());
    const double scaleY = ScaleBetween(sourceRect.Height(), destinationRect.Height());
    // right and bottom are exclusive, hence the - 1. Coordinates become offsets from the source's
    // first pixel, as PointSample expects: with left 100, coordinate 130 becomes column 30.
    PointSample(
        tile, source,
        [&](int x) { return CentreIndex(x, scaleX, clampRect.left, clampRect.right - 1) - sourceBounds.left; },
        [&](int y) { return CentreIndex(y, scaleY, clampRect.top, clampRect.bottom - 1) - sourceBounds.top; });
}

template void ResampleNearest<unsigned char>(Image<unsigned char>&, const Image<unsigned char>&, const IntRect&,
                                             const IntRect&);
template void ResampleNearest<unsigned short>(Image<unsigned short>&, const Image<unsigned short>&, const IntRect&,
                                              const IntRect&);
template void ResampleNearest<float>(Image<float>&, const Image<float>&, const IntRect&, const IntRect&);

} // namespace ImageResize
