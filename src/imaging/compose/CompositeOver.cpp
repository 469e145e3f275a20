/*
 * Composites pixel by pixel: CompositeOver walks the destination, fetches both inputs at the same
 * coordinates and hands CompositePixel their alphas, with a null bottom alpha standing for a
 * bottom that has none. CompositePixel copies colours outright where the top is opaque or fully
 * transparent, and does the weighted arithmetic only in between. The table behind that arithmetic
 * is built on first use and shared by later calls.
 */
#include "imaging/compose/CompositeOver.h"

#include <array>
#include <cstdint>

namespace {

struct CoverageEntry
{
    // What is left of the bottom's alpha under the top, and the combined alpha.
    std::uint8_t bottomWeight;
    // Never above 255, since the bottom's weight is at most 255 - top.
    std::uint8_t alpha;
};

using CoverageTable = std::array<std::array<CoverageEntry, 256>, 256>;

// Indexed [top alpha][bottom alpha]; saves a division per blend weight.
const CoverageTable& Coverage()
{
    // A function-local static is initialised once even when several threads arrive together, and
    // is only read afterwards.
    static const CoverageTable table = [] {
        CoverageTable entries{};
        for (int top = 0; top < 256; ++top) {
            for (int bottom = 0; bottom < 256; ++bottom) {
                // Truncates: top 128 over bottom 128 leaves 16256 / 255 = 63, for a combined alpha
                // of 191.
                const int weight = bottom * (255 - top) / 255;
                entries[top][bottom] = {static_cast<std::uint8_t>(weight), static_cast<std::uint8_t>(top + weight)};
            }
        }
        return entries;
    }();
    return table;
}

void CompositePixel(const unsigned char* top, int topAlpha, const unsigned char* bottom, const int* bottomAlpha,
                    unsigned char* destination, int* destinationAlpha, int colours)
{
    const auto setColours = [&](const unsigned char* from) {
        for (int i = 0; i < colours; ++i)
            destination[i] = from[i];
    };
    if (bottomAlpha == nullptr) {
        if (topAlpha == 255) {
            setColours(top);
        } else if (topAlpha == 0) {
            setColours(bottom);
        } else {
            // Top 200 at alpha 128 over bottom 100 gives 100 + 12800 / 255 = 150.
            for (int i = 0; i < colours; ++i)
                destination[i] = static_cast<unsigned char>(bottom[i] + topAlpha * (top[i] - bottom[i]) / 255);
        }
        return;
    }
    if (topAlpha == 255) {
        setColours(top);
        *destinationAlpha = 255;
    } else if (topAlpha == 0) {
        // A fully transparent pixel over a fully transparent one keeps whatever colour it had.
        if (*bottomAlpha != 0)
            setColours(bottom);
        *destinationAlpha = *bottomAlpha;
    } else {
        // The alpha is at least topAlpha, which is not 0 here, so the division below is sound; two
        // fully transparent pixels would make it 0 and are handled above. The weights add up to
        // the alpha, which keeps the result between the two colours: 200 over 100 with both alphas
        // 128 gives (63 * 100 + 128 * 200) / 191 = 167.
        const CoverageEntry entry = Coverage()[topAlpha][*bottomAlpha];
        for (int i = 0; i < colours; ++i)
            destination[i] =
                static_cast<unsigned char>((entry.bottomWeight * bottom[i] + topAlpha * top[i]) / entry.alpha);
        *destinationAlpha = entry.alpha;
    }
}

} // namespace

template <typename T>
void CompositeOver(const IntRect& rect, const Image<T>& top, const Image<T>& bottom, Image<T>& destination)
{
    if (rect.IsEmpty())
        return;
    const int colours = destination.layout.colourChannels;
    const PixelLayout& topLayout = top.layout;
    const PixelLayout& bottomLayout = bottom.layout;
    // When only the bottom carries alpha, the combined value is still computed but dropped.
    const bool writesAlpha = bottomLayout.hasAlpha && destination.layout.hasAlpha;
    typename Image<T>::LeftToRightTopToBottomIterator iterator(destination);
    for (iterator.StartInRect(rect, nullptr, 0.0, 1.0); iterator.IsValid(); iterator.Advance()) {
        const T* topPixel = top.PixelAddress(iterator.X(), iterator.Y());
        const T* bottomPixel = bottom.PixelAddress(iterator.X(), iterator.Y());
        T* target = iterator.Samples();
        const int topAlpha = topLayout.hasAlpha ? topPixel[topLayout.AlphaIndex()] : 255;
        // Copied into a local before the target is written, so the blend still sees the old alpha
        // when destination and bottom are the same image.
        int bottomAlpha = bottomLayout.hasAlpha ? bottomPixel[bottomLayout.AlphaIndex()] : 255;
        int destinationAlpha = destination.layout.hasAlpha ? target[destination.layout.AlphaIndex()] : 0;
        CompositePixel(topPixel, topAlpha, bottomPixel, bottomLayout.hasAlpha ? &bottomAlpha : nullptr, target,
                       &destinationAlpha, colours);
        if (writesAlpha)
            target[destination.layout.AlphaIndex()] = static_cast<T>(destinationAlpha);
    }
}

template void CompositeOver<unsigned char>(const IntRect&, const Image<unsigned char>&, const Image<unsigned char>&,
                                           Image<unsigned char>&);
