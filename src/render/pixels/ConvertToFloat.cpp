#include "render/pixels/ConvertToFloat.h"

template <typename T>
void ConvertToFloat(const Image<T>& source, Image<float>& working)
{
    const IntRect overlap = working.Bounds().Intersected(source.Bounds());
    if (overlap.IsEmpty())
        return;
    const int channels = source.layout.totalChannels;
    // Where both images' pixels are just their samples side by side, a row is one run of
    // samples, which the compiler converts several at a time.
    const bool packed = source.pixelStride == channels && working.pixelStride == channels;
    const int run = overlap.Width() * channels;
    for (int y = overlap.top; y < overlap.bottom; ++y) {
        const T* in = source.PixelAddress(overlap.left, y);
        float* out = working.PixelAddress(overlap.left, y);
        if (packed) {
            for (int i = 0; i < run; ++i)
                out[i] = ToWorkingValue<T>(in[i]);
            continue;
        }
        for (int x = overlap.left; x < overlap.right; ++x, in += source.pixelStride, out += working.pixelStride)
            for (int c = 0; c < channels; ++c)
                out[c] = ToWorkingValue<T>(in[c]);
    }
}

template void ConvertToFloat<unsigned char>(const Image<unsigned char>&, Image<float>&);
template void ConvertToFloat<unsigned short>(const Image<unsigned short>&, Image<float>&);
template void ConvertToFloat<float>(const Image<float>&, Image<float>&);
