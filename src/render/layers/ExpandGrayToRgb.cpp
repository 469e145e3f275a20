/*
 * Copies each grey sample three times over. Whether alpha is copied too is chosen once for the
 * whole piece, as a template argument, rather than at every pixel.
 */
#include "render/layers/ExpandGrayToRgb.h"

#include <algorithm>

namespace {

template <bool HasAlpha>
void Expand(const Image<unsigned char>& gray, Image<unsigned char>& rgb)
{
    const IntRect& bounds = rgb.Bounds();
    const int grayAlpha = gray.layout.AlphaIndex();
    // Alpha follows the colour samples, so its index differs between the two images.
    const int rgbAlpha = rgb.layout.AlphaIndex();
    for (int y = bounds.top; y < bounds.bottom; ++y) {
        const unsigned char* from = gray.PixelAddress(bounds.left, y);
        unsigned char* to = rgb.PixelAddress(bounds.left, y);
        for (int x = bounds.left; x < bounds.right; ++x, from += gray.pixelStride, to += rgb.pixelStride) {
            to[0] = to[1] = to[2] = from[0];
            if (HasAlpha)
                to[rgbAlpha] = from[grayAlpha];
        }
    }
}

} // namespace

void ExpandGrayToRgb(const Image<unsigned char>& gray, Image<unsigned char>& rgb)
{
    if (gray.Bounds() != rgb.Bounds() || rgb.layout.colourChannels < 3)
        return;
    // When only rgb has alpha, its alpha samples keep what they held.
    if (gray.layout.hasAlpha && rgb.layout.hasAlpha)
        Expand<true>(gray, rgb);
    else
        Expand<false>(gray, rgb);
}
