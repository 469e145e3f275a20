/*
 * Builds typed images over pixel buffers and copies pixels between them. Each constructor here
 * makes the layout consistent, attaches an allocated or viewed buffer, and then derives the
 * strides that PixelAddress needs. CopyFrom clips to both images, then moves whole rows when
 * matching layouts place alpha alike, and single pixels otherwise.
 */
#include "imaging/model/Image.h"

#include <algorithm>
#include <cstring>

// The layout member is declared before buffer, so the allocation uses the consistent channel count
// rather than the one passed in.
template <typename T>
Image<T>::Image(const PixelLayout& pixelLayout, const IntRect& rect)
    : layout(pixelLayout.Consistent()),
      buffer(rect.left, rect.top, rect.right, rect.bottom, static_cast<int>(sizeof(T)), layout.totalChannels)
{
    ComputeStrides();
}

template <typename T>
Image<T>::Image(const Image& source, const IntRect& rect)
    : layout(source.layout.Consistent()), buffer(source.buffer, rect)
{
    ComputeStrides();
}

template <typename T>
Image<T>::Image(const PixelLayout& pixelLayout, const BVImageBuffer& pixels)
    : layout(pixelLayout.Consistent()), buffer(pixels)
{
    ComputeStrides();
}

template <typename T>
void Image<T>::ComputeStrides()
{
    pixelStride = static_cast<int>(static_cast<unsigned>(buffer.bytesPerPixel) / sizeof(T));
    // Includes the row padding: 5 pixels of 3 unsigned char samples take 15 bytes, padded to 16,
    // so the stride is 16 and not 15.
    rowStride = static_cast<int>(static_cast<unsigned>(buffer.rowBytes) / sizeof(T));
    diagonalStride = pixelStride + rowStride;
}

template <typename T>
void Image<T>::CopyFrom(const Image& source, const IntRect& rect)
{
    const IntRect region = rect.Intersected(Bounds()).Intersected(source.Bounds());
    if (region.IsEmpty())
        return;
    const bool layoutsMatch = layout.Matches(source.layout);
    const bool alphaMoves =
        layoutsMatch && layout.hasAlpha && (layout.alphaLast != 0) != (source.layout.alphaLast != 0);
    if (layoutsMatch && !alphaMoves) {
        const std::size_t rowBytes = static_cast<std::size_t>(region.Width()) * layout.totalChannels * sizeof(T);
        // Views can share pixels, so a source row may overlap its target row, which memmove
        // allows.
        for (int y = region.top; y < region.bottom; ++y)
            std::memmove(PixelAddress(region.left, y), source.PixelAddress(region.left, y), rowBytes);
        return;
    }

    // Pixel by pixel. Layouts that do not match take alpha to be last in both; the colour
    // samples copied are those both pixels have, so no pixel is read or written past its end.
    const int colourSamples =
        alphaMoves ? layout.colourChannels : std::min(layout.colourChannels, source.layout.colourChannels);
    const int targetColour = alphaMoves ? layout.FirstColourIndex() : 0;
    const int sourceColour = alphaMoves ? source.layout.FirstColourIndex() : 0;
    for (int y = region.top; y < region.bottom; ++y) {
        T* target = PixelAddress(region.left, y);
        const T* from = source.PixelAddress(region.left, y);
        // Each side advances by its own stride because the two pixel sizes can differ.
        for (int x = region.left; x < region.right; ++x, target += pixelStride, from += source.pixelStride) {
            std::copy_n(from + sourceColour, colourSamples, target + targetColour);
            if (alphaMoves)
                target[layout.AlphaIndex()] = from[source.layout.AlphaIndex()];
        }
    }
}

// The member definitions are visible only here, so a further sample type needs its own
// instantiation in this list.
template class Image<unsigned char>;
template class Image<unsigned short>;
template class Image<float>;
