#include "imaging/model/BVImageBuffer.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <new>

#include "memory/PixelMemoryPool.h"

namespace {

// Buffers of this size and more come from the pixel memory pool: blocks mapped from the
// system, kept for reuse while a render runs and given back afterwards. From the heap, a
// render's working images (tens of megabytes, freed on every pool thread once per tile)
// stayed in the freeing thread's arena, and the process's peak grew by a third over the
// pixels it ever held at once.
constexpr std::size_t SmallestMappedBytes = std::size_t(1) << 20;

// A row's payload rounded up to a multiple of 4 bytes.
int PaddedRowBytes(int payload)
{
    const int remainder = payload % 4;
    return remainder > 0 ? payload - remainder + 4 : payload;
}

} // namespace

BVImageBuffer::BVImageBuffer(int left, int top, int right, int bottom, int bytesPerChannel, int channels)
    : bytesPerPixel(bytesPerChannel * channels),
      bytesPerChannel(bytesPerChannel),
      channels(channels),
      bounds(left, top, right, bottom),
      ownsData(true)
{
    // A reversed rectangle holds no pixels, like an empty one. Sizes come from files: a row
    // or a height that does not fit the int geometry is as unobtainable as the memory.
    const long long width = std::max(static_cast<long long>(right) - left, 0LL);
    const long long height = std::max(static_cast<long long>(bottom) - top, 0LL);
    if (width * bytesPerPixel > INT_MAX - 3 || height > INT_MAX)
        throw std::bad_alloc();
    rowBytes = PaddedRowBytes(static_cast<int>(width) * bytesPerPixel);
    const std::size_t size = static_cast<std::size_t>(height) * static_cast<std::size_t>(rowBytes);
    if (size >= SmallestMappedBytes) {
        data = static_cast<unsigned char*>(PixelMemoryPool::Acquire(size, mappedBytes));
    } else {
        data = static_cast<unsigned char*>(std::malloc(size));
        if (data == nullptr && size > 0)
            throw std::bad_alloc();
    }
    ComputeStrides();
}

BVImageBuffer::BVImageBuffer(const BVImageBuffer& other)
    : data(other.data),
      rowBytes(other.rowBytes),
      bytesPerPixel(other.bytesPerPixel),
      bytesPerChannel(other.bytesPerChannel),
      channels(other.channels),
      bounds(other.bounds),
      ownsData(false)
{
    ComputeStrides();
}

BVImageBuffer::BVImageBuffer(const BVImageBuffer& source, const IntRect& rect)
    : data(source.PixelAddress(rect.left, rect.top)),
      rowBytes(source.rowBytes),
      bytesPerPixel(source.channels * source.bytesPerChannel),
      bytesPerChannel(source.bytesPerChannel),
      channels(source.channels),
      bounds(rect),
      ownsData(false)
{
    ComputeStrides();
}

BVImageBuffer::BVImageBuffer(BVImageBuffer&& other) noexcept : BVImageBuffer(static_cast<const BVImageBuffer&>(other))
{
    ownsData = other.ownsData;
    mappedBytes = other.mappedBytes;
    other.ownsData = false;
    other.mappedBytes = 0;
}

BVImageBuffer::~BVImageBuffer()
{
    if (!ownsData)
        return;
    if (mappedBytes > 0)
        PixelMemoryPool::Release(data, mappedBytes);
    else
        std::free(data);
}

void BVImageBuffer::ComputeStrides()
{
    pixelStride = bytesPerChannel == 0 ? 0 : bytesPerPixel / bytesPerChannel;
    rowStride = bytesPerChannel == 0 ? 0 : rowBytes / bytesPerChannel;
    diagonalStride = pixelStride + rowStride;
}

void BVImageBuffer::CopyRegion(const IntRect& rect, const BVImageBuffer& source)
{
    const IntRect overlap = rect.Intersected(source.bounds).Intersected(bounds);
    if (overlap.IsEmpty())
        return;
    const int pixelBytes = std::min(bytesPerPixel, source.bytesPerPixel);
    for (int y = overlap.top; y < overlap.bottom; ++y) {
        unsigned char* target = PixelAddress(overlap.left, y);
        const unsigned char* from = source.PixelAddress(overlap.left, y);
        if (pixelBytes == bytesPerPixel && pixelBytes == source.bytesPerPixel) {
            std::memmove(target, from, static_cast<std::size_t>(overlap.Width()) * pixelBytes);
            continue;
        }
        for (int x = overlap.left; x < overlap.right; ++x) {
            std::memmove(target, from, static_cast<std::size_t>(pixelBytes));
            target += bytesPerPixel;
            from += source.bytesPerPixel;
        }
    }
}
