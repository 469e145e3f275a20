#pragma once

#include <cstddef>

#include "imaging/model/IntRect.h"

// An untyped rectangle of interleaved pixel samples in image coordinates. It knows its
// geometry but not what its samples mean (that is a PixelLayout's job).
//
// An owning buffer allocates its rows (from the heap, or mapped from the system from a
// megabyte on), each padded to a multiple of 4 bytes so every row starts on a 32-bit
// boundary, and never clears them. Copying a buffer object
// makes a non-owning view of the same pixels, never a second copy of them; the owner must
// outlive its views. Moving hands the ownership over.
class BVImageBuffer
{
public:
    // An owning buffer over (left, top, right, bottom). Throws std::bad_alloc.
    BVImageBuffer(int left, int top, int right, int bottom, int bytesPerChannel, int channels);
    // A view of the same pixels.
    BVImageBuffer(const BVImageBuffer& other);
    // A view of the part rect of source (not clipped: rect must lie inside source).
    BVImageBuffer(const BVImageBuffer& source, const IntRect& rect);
    BVImageBuffer(BVImageBuffer&& other) noexcept;
    BVImageBuffer& operator=(const BVImageBuffer&) = delete;
    BVImageBuffer& operator=(BVImageBuffer&&) = delete;
    virtual ~BVImageBuffer();

    // Copies the pixels of rect that lie in both buffers from source. Meant for buffers of
    // one pixel format; with different pixel sizes only the leading bytes both pixels
    // have are copied, so nothing is read or written outside either pixel.
    void CopyRegion(const IntRect& rect, const BVImageBuffer& source);

    unsigned char* PixelAddress(int x, int y) const
    {
        return data + static_cast<std::ptrdiff_t>(y - bounds.top) * rowBytes
               + static_cast<std::ptrdiff_t>(x - bounds.left) * bytesPerPixel;
    }

    // The first byte of the pixel at (bounds.left, bounds.top).
    unsigned char* data = nullptr;
    int rowBytes = 0;
    int bytesPerPixel = 0;
    // 1, 2 or 4 (8-bit, 16-bit or float samples).
    int bytesPerChannel = 0;
    // Samples per pixel, alpha included.
    int channels = 0;
    IntRect bounds;
    bool ownsData = false;
    // Strides in samples, always derived from the byte counts.
    int pixelStride = 0;
    int rowStride = 0;
    int diagonalStride = 0;

private:
    void ComputeStrides();

    // Bytes of the pixel memory pool's block of an owning buffer; 0 when they came from the heap.
    std::size_t mappedBytes = 0;
};
