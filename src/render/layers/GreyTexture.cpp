/*
 * Finds out row by row whether an RGB texture holds any colour, and makes the single-sample copy
 * of one that holds none. The decoders test rows as they store them and call GreyCopy only when
 * every row passed.
 */
#include "render/layers/GreyTexture.h"

#include <boost/make_shared.hpp>

#include "render/layers/LoadTextureImage.h"

bool IsGreyRow(const Image<unsigned char>& rgb, int y)
{
    const unsigned char* pixel = rgb.PixelAddress(rgb.Bounds().left, y);
    // The first coloured pixel ends the search: 10, 10, 11 fails at the second comparison.
    for (int x = 0; x < rgb.Bounds().Width(); ++x, pixel += rgb.pixelStride)
        if (pixel[0] != pixel[1] || pixel[1] != pixel[2])
            return false;
    return true;
}

boost::shared_ptr<Image<unsigned char>> GreyCopy(const Image<unsigned char>& rgb)
{
    const bool alpha = rgb.layout.hasAlpha;
    auto grey = boost::make_shared<Image<unsigned char>>(TexturePixelLayout(true, alpha), rgb.Bounds());
    const int fromAlpha = rgb.layout.AlphaIndex();
    const int toAlpha = grey->layout.AlphaIndex();
    for (int y = rgb.Bounds().top; y < rgb.Bounds().bottom; ++y) {
        const unsigned char* from = rgb.PixelAddress(rgb.Bounds().left, y);
        unsigned char* to = grey->PixelAddress(rgb.Bounds().left, y);
        for (int x = 0; x < rgb.Bounds().Width(); ++x, from += rgb.pixelStride, to += grey->pixelStride) {
            // GreyCopy does not check for colour itself; a coloured pixel would keep just its
            // first sample.
            to[0] = from[0];
            if (alpha)
                to[toAlpha] = from[fromAlpha];
        }
    }
    return grey;
}
