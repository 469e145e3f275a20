/*
 * Builds images in memory for tests. The layout helpers fix how the channels are arranged; the two
 * makers allocate an image with such a layout and write its samples one by one through
 * PixelAddress.
 */
#pragma once

#include <boost/make_shared.hpp>
#include <boost/shared_ptr.hpp>
#include <functional>

#include "imaging/color/ColorModel.h"
#include "imaging/model/Image.h"

// Small images for the layer tests: textures drawn by a function of the pixel and the
// sample index, and float RGB working tiles.
namespace LayerTestImages {

inline PixelLayout TextureLayout(bool gray, bool alpha)
{
    return PixelLayout{gray ? GrayModel : RgbModel, gray ? 1 : 3, alpha, 1, 1, 0}.Consistent();
}

inline PixelLayout RgbTileLayout()
{
    return PixelLayout{RgbModel, 3, false, 1, 1, 3};
}

using TexelFunction = std::function<unsigned char(int x, int y, int sample)>;

// The bounds start at (0, 0). texel is called row by row, once per stored sample: grey with alpha
// asks for samples 0 and 1, RGB with alpha for 0 to 3.
inline boost::shared_ptr<Image<unsigned char>> MakeTexture(int width, int height, bool gray, bool alpha,
                                                           const TexelFunction& texel)
{
    auto texture = boost::make_shared<Image<unsigned char>>(TextureLayout(gray, alpha), IntRect(0, 0, width, height));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int s = 0; s < texture->layout.totalChannels; ++s)
                texture->PixelAddress(x, y)[s] = texel(x, y, s);
    return texture;
}

inline Image<float> MakeTile(const IntRect& rect, float value)
{
    Image<float> tile(RgbTileLayout(), rect);
    // Pixels are addressed in rect's own coordinates, right and bottom exclusive: left 10 and
    // right 12 fill columns 10 and 11.
    for (int y = rect.top; y < rect.bottom; ++y)
        for (int x = rect.left; x < rect.right; ++x)
            for (int s = 0; s < 3; ++s)
                tile.PixelAddress(x, y)[s] = value;
    return tile;
}

} // namespace LayerTestImages
