/*
 * Builds the turned copy by walking the target in row order and asking Turn which source pixel
 * belongs at each place. TurnUpright filters the orientation and picks the sample type; Turned
 * then allocates the target and copies samples unchanged.
 */
#include "imaging/TurnUpright.h"

#include <boost/make_shared.hpp>
#include <cstdint>

#include "imaging/BVImageBuffer.h"

namespace {

// Where the turned image's pixel (x, y) comes from in a source of width w and height h.
struct Turn
{
    int orientation;
    int w;
    int h;

    void SourceOf(int x, int y, int& sx, int& sy) const
    {
        // With w = 4 and h = 3, the target's (0, 0) comes from (3, 2) for code 3, (0, 2) for code
        // 6 and (3, 0) for code 8.
        switch (orientation) {
        case 3:
            sx = w - 1 - x;
            sy = h - 1 - y;
            break;
        case 6:
            sx = y;
            sy = h - 1 - x;
            break;
        default: // 8
            sx = w - 1 - y;
            sy = x;
            break;
        }
    }
};

template <class T>
boost::shared_ptr<BVImageBuffer> Turned(const BVImageBuffer& source, const Turn& turn)
{
    // Quarter turns exchange the sides: a 4 x 3 source gives a 3 x 4 target.
    const bool swapsSides = turn.orientation != 3;
    const int width = swapsSides ? turn.h : turn.w;
    const int height = swapsSides ? turn.w : turn.h;
    const int channels = source.channels;
    auto target = boost::make_shared<BVImageBuffer>(0, 0, width, height, static_cast<int>(sizeof(T)), channels);
    for (int y = 0; y < height; ++y) {
        T* out = reinterpret_cast<T*>(target->PixelAddress(0, y));
        for (int x = 0; x < width; ++x, out += channels) {
            int sx = 0;
            int sy = 0;
            turn.SourceOf(x, y, sx, sy);
            // Turn counts from zero, while the source's bounds may start elsewhere, so their
            // origin is added.
            const T* in = reinterpret_cast<const T*>(
                source.PixelAddress(source.bounds.left + sx, source.bounds.top + sy));
            for (int c = 0; c < channels; ++c)
                out[c] = in[c];
        }
    }
    return target;
}

} // namespace

boost::shared_ptr<BVImageBuffer> TurnUpright(const BVImageBuffer& source, int orientation)
{
    // This check is what lets Turn treat its default case as 8.
    if (orientation != 3 && orientation != 6 && orientation != 8)
        return nullptr;
    const Turn turn{orientation, source.bounds.Width(), source.bounds.Height()};
    switch (source.bytesPerChannel) {
    case 1:
        return Turned<std::uint8_t>(source, turn);
    case 2:
        return Turned<std::uint16_t>(source, turn);
    case 4:
        return Turned<float>(source, turn);
    default:
        return nullptr;
    }
}
