#include "render/pixels/BlendWorkingImageIntoTile.h"

#include "render/pixels/ConvertToFloat.h"

template <typename T>
void BlendWorkingImageIntoTile(const Image<float>& working, float strength, Image<T>& tile)
{
    const IntRect overlap = tile.Bounds().Intersected(working.Bounds());
    if (overlap.IsEmpty())
        return;
    const int first = tile.layout.FirstColourIndex();
    const int end = first + tile.layout.colourChannels;
    for (int y = overlap.top; y < overlap.bottom; ++y) {
        const float* in = working.PixelAddress(overlap.left, y);
        T* out = tile.PixelAddress(overlap.left, y);
        for (int x = overlap.left; x < overlap.right; ++x, in += working.pixelStride, out += tile.pixelStride)
            for (int c = first; c < end; ++c) {
                const float original = ToWorkingValue<T>(out[c]);
                out[c] = FromFloat<T>(original + (in[c] - original) * strength);
            }
    }
}

template void BlendWorkingImageIntoTile<unsigned char>(const Image<float>&, float, Image<unsigned char>&);
template void BlendWorkingImageIntoTile<unsigned short>(const Image<float>&, float, Image<unsigned short>&);
template void BlendWorkingImageIntoTile<float>(const Image<float>&, float, Image<float>&);
