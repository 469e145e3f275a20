#include "imaging/resample/TurnUpright.h"

#include <boost/make_shared.hpp>
#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "formats/metadata/UprightTurn.h"
#include "imaging/model/BVImageBuffer.h"
#include "imaging/model/IntRect.h"

namespace {

// Where the turned image's pixel (x, y) comes from in a source of width w and height h.
struct Turn
{
    int orientation;
    int w;
    int h;

    UprightTurn Mapping() const { return UprightTurn(orientation, w, h); }

    void SourceOf(int x, int y, int& sx, int& sy) const
    {
        std::int64_t storedX = 0;
        std::int64_t storedY = 0;
        Mapping().Stored(x, y, storedX, storedY);
        sx = static_cast<int>(storedX);
        sy = static_cast<int>(storedY);
    }

    // How far the source pixel moves, in bytes, when the turned pixel moves one to the right.
    std::ptrdiff_t SourceStep(const BVImageBuffer& source) const
    {
        switch (orientation) {
        case 3:
            return -std::ptrdiff_t(source.bytesPerPixel);
        case 6:
            return -std::ptrdiff_t(source.rowBytes);
        default: // 8
            return std::ptrdiff_t(source.rowBytes);
        }
    }
};

// A quarter turn reads the source down its columns. Working in square blocks keeps the
// source rows one block touches in the cache: a portrait photo turns about twice as fast
// as when whole target rows are walked.
constexpr int BlockSide = 64;

// Fills area of target (in the turned picture's coordinates, which start at (0, 0)) from
// source, where the stored picture's pixel (sx, sy) lies at (originX + sx, originY + sy).
// Channels is the samples per pixel when known at compile time (photos have 3), else 0.
template <class T, int Channels>
void TurnBlocks(const BVImageBuffer& source, int originX, int originY, const Turn& turn, BVImageBuffer& target,
                const IntRect& area)
{
    const int channels = Channels > 0 ? Channels : source.channels;
    const std::ptrdiff_t step = turn.SourceStep(source);
    // Half a turn reads source rows backwards and needs no blocks.
    const int blockSide = turn.orientation == 3 ? std::max(area.Width(), area.Height()) : BlockSide;
    for (int blockTop = area.top; blockTop < area.bottom; blockTop += blockSide) {
        const int blockBottom = std::min(blockTop + blockSide, area.bottom);
        for (int blockLeft = area.left; blockLeft < area.right; blockLeft += blockSide) {
            const int blockRight = std::min(blockLeft + blockSide, area.right);
            for (int y = blockTop; y < blockBottom; ++y) {
                T* out = reinterpret_cast<T*>(target.PixelAddress(blockLeft, y));
                int sx = 0;
                int sy = 0;
                turn.SourceOf(blockLeft, y, sx, sy);
                const unsigned char* in = source.PixelAddress(originX + sx, originY + sy);
                for (int x = blockLeft; x < blockRight; ++x, out += channels, in += step) {
                    const T* from = reinterpret_cast<const T*>(in);
                    for (int c = 0; c < channels; ++c)
                        out[c] = from[c];
                }
            }
        }
    }
}

template <class T>
void TurnArea(const BVImageBuffer& source, int originX, int originY, const Turn& turn, BVImageBuffer& target,
              const IntRect& area)
{
    if (source.channels == 3)
        TurnBlocks<T, 3>(source, originX, originY, turn, target, area);
    else
        TurnBlocks<T, 0>(source, originX, originY, turn, target, area);
}

template <class T>
boost::shared_ptr<BVImageBuffer> Turned(const BVImageBuffer& source, const Turn& turn)
{
    const bool swapsSides = turn.orientation != 3;
    const int width = swapsSides ? turn.h : turn.w;
    const int height = swapsSides ? turn.w : turn.h;
    auto target = boost::make_shared<BVImageBuffer>(0, 0, width, height, static_cast<int>(sizeof(T)), source.channels);
    TurnArea<T>(source, source.bounds.left, source.bounds.top, turn, *target, target->bounds);
    return target;
}

// Where the stored rows top to bottom − 1 land in the turned picture.
IntRect TurnedAreaOfRows(const Turn& turn, int top, int bottom)
{
    // Their first and last pixels are opposite corners of it.
    std::int64_t firstX = 0;
    std::int64_t firstY = 0;
    std::int64_t lastX = 0;
    std::int64_t lastY = 0;
    turn.Mapping().Turned(0, top, firstX, firstY);
    turn.Mapping().Turned(turn.w - 1, bottom - 1, lastX, lastY);
    return IntRect(static_cast<int>(std::min(firstX, lastX)), static_cast<int>(std::min(firstY, lastY)),
                   static_cast<int>(std::max(firstX, lastX)) + 1, static_cast<int>(std::max(firstY, lastY)) + 1);
}

} // namespace

void TurnRowsUpright(const BVImageBuffer& rows, int rowCount, int top, int storedHeight, int orientation,
                     BVImageBuffer& target)
{
    const Turn turn{orientation, rows.bounds.Width(), storedHeight};
    const IntRect area = TurnedAreaOfRows(turn, top, top + rowCount);
    const int originX = rows.bounds.left;
    const int originY = rows.bounds.top - top;
    switch (rows.bytesPerChannel) {
    case 1:
        TurnArea<std::uint8_t>(rows, originX, originY, turn, target, area);
        break;
    case 2:
        TurnArea<std::uint16_t>(rows, originX, originY, turn, target, area);
        break;
    default:
        TurnArea<float>(rows, originX, originY, turn, target, area);
        break;
    }
}

boost::shared_ptr<BVImageBuffer> TurnUpright(const BVImageBuffer& source, int orientation)
{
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
