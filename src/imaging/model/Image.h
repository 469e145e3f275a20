#pragma once

#include <cstddef>

#include "imaging/model/BVImageBuffer.h"
#include "imaging/model/ImageIterator.h"
#include "imaging/model/IntRect.h"
#include "imaging/model/PixelLayout.h"

// A typed image: a BVImageBuffer whose samples are read as T, with the PixelLayout that
// says what they mean. Instantiated for unsigned char (0 to 255), unsigned short (0 to
// 32768, full intensity is 2^15) and float (0 to 1).
//
// An image owns its pixels or is a view into pixels owned elsewhere; tiles are views, so
// cutting an image never copies pixels. Copying an image object makes a view of the whole
// image; a view must not outlive what it looks into.
template <typename T>
class Image
{
public:
    using IteratorInterface = ImageIteratorInterface<T, false>;
    using ConstIteratorInterface = ImageIteratorInterface<T, true>;
    // Rows top to bottom, each row left to right.
    using LeftToRightTopToBottomIterator = ImageIterator<T, false, false>;
    using LeftToRightTopToBottomConstIterator = ImageIterator<T, true, false>;
    // Columns left to right, each column top to bottom (float images only).
    using TopToBottomLeftToRightIterator = ImageIterator<T, false, true>;

    // An owning image over rect with layout.totalChannels samples per pixel, not cleared.
    // Throws std::bad_alloc.
    Image(const PixelLayout& layout, const IntRect& rect);
    // A view of the part rect of source, which must lie inside it.
    Image(const Image& source, const IntRect& rect);
    // A typed view of a whole untyped buffer whose bytesPerChannel is sizeof(T).
    Image(const PixelLayout& layout, const BVImageBuffer& buffer);

    // Copies the part of rect that lies in both images from source, reconciling the
    // layouts: alpha is moved when the two place it differently; between layouts that do
    // not match only the colour samples are copied and this image's alpha stays.
    void CopyFrom(const Image& source, const IntRect& rect);

    const IntRect& Bounds() const { return buffer.bounds; }
    T* Data() const { return reinterpret_cast<T*>(buffer.data); }
    // The first sample of pixel (x, y).
    T* PixelAddress(int x, int y) const
    {
        return Data() + static_cast<std::ptrdiff_t>(x - buffer.bounds.left) * pixelStride
               + static_cast<std::ptrdiff_t>(y - buffer.bounds.top) * rowStride;
    }

    PixelLayout layout;
    BVImageBuffer buffer;
    // Strides in samples of T.
    int pixelStride = 0;
    int rowStride = 0;
    int diagonalStride = 0;

private:
    void ComputeStrides();
};

extern template class Image<unsigned char>;
extern template class Image<unsigned short>;
extern template class Image<float>;
