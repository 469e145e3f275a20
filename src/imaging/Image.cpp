/*
 * Sets up an image from a layout and a rectangle, from a rectangle of another image, or from a
 * ready buffer. Each constructor ends by deriving the strides from the buffer it now holds.
 */
#include "imaging/Image.h"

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
    // Strides count samples of T, not bytes, so they can be added to a T pointer: 6 bytes per
    // pixel of unsigned short give a pixelStride of 3.
    pixelStride = static_cast<int>(static_cast<unsigned>(buffer.bytesPerPixel) / sizeof(T));
    rowStride = static_cast<int>(static_cast<unsigned>(buffer.rowBytes) / sizeof(T));
    diagonalStride = pixelStride + rowStride;
}

template class Image<unsigned char>;
template class Image<unsigned short>;
template class Image<float>;
