/*
 * Walks rect row by row and treats each pixel in one of two ways: under the mask, the Mix overload
 * for the sample type blends it, and elsewhere the source is copied. The destination is input as
 * well as output, so a second run fades the effect further wherever the mask is partial. Nothing
 * is clipped, so rect must lie inside source and destination.
 */
#include "imaging/compose/BlendWithMask.h"

#include <cstddef>
#include <cstdint>

namespace {

// s + m * (d - s) / full intensity, the division truncating toward zero.
inline unsigned char Mix(unsigned char s, unsigned char d, unsigned char m)
{
    // With s = 20, d = 10 and m = 128, -1280 / 255 truncates to -5 and gives 15; the signed int
    // arithmetic lets d lie below s.
    return static_cast<unsigned char>(s + m * (d - s) / 255);
}

inline unsigned short Mix(unsigned short s, unsigned short d, unsigned short m)
{
    // Widened because samples near 65535 would overflow a 32-bit product.
    return static_cast<unsigned short>(s + static_cast<std::int64_t>(m) * (d - s) / 32768);
}

inline float Mix(float s, float d, float m)
{
    return s + (d - s) * m;
}

} // namespace

template <typename T>
void BlendWithMask(const IntRect& rect, const Image<T>& source, const Image<T>& mask, Image<T>& destination)
{
    if (rect.IsEmpty())
        return;
    const IntRect& maskBounds = mask.Bounds();
    const int samples = destination.layout.totalChannels;
    for (int y = rect.top; y < rect.bottom; ++y) {
        const bool rowInMask = y >= maskBounds.top && y < maskBounds.bottom;
        // Indexed by x; read only where x lies in the mask.
        const T* maskRow =
            mask.Data() + static_cast<std::ptrdiff_t>(y - maskBounds.top) * mask.rowStride - maskBounds.left;
        const T* from = source.PixelAddress(rect.left, y);
        T* target = destination.PixelAddress(rect.left, y);
        for (int x = rect.left; x < rect.right; ++x, from += source.pixelStride, target += destination.pixelStride) {
            if (rowInMask && x >= maskBounds.left && x < maskBounds.right) {
                // Indexing by x steps one sample per pixel, so the mask must be stored without
                // gaps between pixels.
                const T m = maskRow[x];
                for (int i = 0; i < samples; ++i)
                    target[i] = Mix(from[i], target[i], m);
            } else {
                for (int i = 0; i < samples; ++i)
                    target[i] = from[i];
            }
        }
    }
}

template void BlendWithMask<unsigned char>(const IntRect&, const Image<unsigned char>&, const Image<unsigned char>&,
                                           Image<unsigned char>&);
template void BlendWithMask<unsigned short>(const IntRect&, const Image<unsigned short>&,
                                            const Image<unsigned short>&, Image<unsigned short>&);
template void BlendWithMask<float>(const IntRect&, const Image<float>&, const Image<float>&, Image<float>&);
