#include "render/pixels/ConvertToFloat.h"

template <typename T>
void ConvertToFloat(const Image<T>& source, Image<float>& working)
{
    const IntRect overlap = working.Bounds().Intersected(source.Bounds());
    if (overlap.IsEmpty())
        return;
    const int channels = source.layout.totalChannels;
    for (int y = overlap.top; y < overlap.bottom; ++y) {
        const T* in = source.PixelAddress(overlap.left, y);
        float* out = working.PixelAddress(overlap.left, y);
        for (int x = overlap.left; x < overlap.right; ++x, in += source.pixelStride, out += working.pixelStride)
            for (int c = 0; c < channels; ++c)
                out[c] = ToWorkingValue<T>(in[c]);
    }
}

template void ConvertToFloat<unsigned char>(const Image<unsigned char>&, Image<float>&);
template void ConvertToFloat<unsigned short>(const Image<unsigned short>&, Image<float>&);
template void ConvertToFloat<float>(const Image<float>&, Image<float>&);
