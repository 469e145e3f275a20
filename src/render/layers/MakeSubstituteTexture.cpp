/*
 * Builds a new, fully transparent image at each call, so callers never share its pixels; the
 * clearing covers whole rows of rowBytes, not just the pixels.
 */
#include "render/layers/MakeSubstituteTexture.h"

#include <boost/make_shared.hpp>
#include <cstring>

#include "imaging/color/ColorModel.h"

boost::shared_ptr<Image<unsigned char>> MakeSubstituteTexture()
{
    constexpr int Edge = 100;
    const PixelLayout rgba = PixelLayout{RgbModel, 3, true, 1, 1, 4}.Consistent();
    auto texture = boost::make_shared<Image<unsigned char>>(rgba, IntRect(0, 0, Edge, Edge));
    std::memset(texture->buffer.data, 0, static_cast<std::size_t>(texture->buffer.rowBytes) * Edge);
    return texture;
}
