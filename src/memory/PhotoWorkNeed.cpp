#include "memory/PhotoWorkNeed.h"

#include <algorithm>

#include "threads/WorkerPool.h"

namespace {

constexpr std::uint64_t MiB = std::uint64_t(1) << 20;

// What a render and save takes beside the pictures whose size follows the photo's, as
// measured with the busy setting of the benchmarks (bench_MakeBenchInputs) on three threads:
// about 150 MB for an 8-bit photo, 240 MB for a 16-bit one, a little more for each thread
// the render runs on. Rounded up.
constexpr std::uint64_t UntoldWorkingBytes = 160 * MiB;
constexpr std::uint64_t UntoldDeepWorkingBytes = 256 * MiB;
constexpr std::uint64_t ThreadBytes = 4 * MiB;
// The window's preview of a 1920 x 1080 screen: 56 to 73 MB measured.
constexpr std::uint64_t PreviewWorkingBytes = 128 * MiB;
// The decoder's own rows and tables beside its large blocks.
constexpr std::uint64_t DecodingBytes = 16 * MiB;

std::uint64_t Pixels(const PhotoWorkNeed::Photo& photo)
{
    return static_cast<std::uint64_t>(std::max(photo.width, 0)) * static_cast<std::uint64_t>(std::max(photo.height, 0));
}

MemoryNeed Both(std::uint64_t bytes)
{
    return MemoryNeed{bytes, bytes};
}

} // namespace

std::uint64_t PhotoWorkNeed::PictureBytes(int width, int height, int sampleBytes)
{
    const std::uint64_t row = static_cast<std::uint64_t>(std::max(width, 0)) * 3u
                              * static_cast<std::uint64_t>(std::max(sampleBytes, 1));
    return (row + 3u) / 4u * 4u * static_cast<std::uint64_t>(std::max(height, 0));
}

MemoryNeed PhotoWorkNeed::Thumbnail(const Photo& photo)
{
    const std::uint64_t eightBit = Pixels(photo) * 3u;
    const bool deep = photo.sampleBytes > 1;
    return Both(PictureBytes(photo.width, photo.height, photo.sampleBytes) + (deep ? eightBit : 0u)
                + photo.decoderBytes);
}

MemoryNeed PhotoWorkNeed::Window(const Photo& photo)
{
    // Its 8-bit levels are a third of the picture's 8-bit size in all; at 16 bits the 8-bit
    // picture they are made from and the one the preview renders from come besides.
    const std::uint64_t eightBit = Pixels(photo) * 3u;
    const bool deep = photo.sampleBytes > 1;
    const std::uint64_t decoding = photo.decoderBytes + DecodingBytes;
    const std::uint64_t preview = Pixels(photo) + (deep ? 2u * eightBit : 0u) + PreviewWorkingBytes;
    return Both(PictureBytes(photo.width, photo.height, photo.sampleBytes) + std::max(decoding, preview));
}

MemoryNeed PhotoWorkNeed::UntoldWork(const Photo& photo)
{
    // The photo, the picture it is rendered into and written from, the decoder's memory,
    // which is held while the first rows render, and the render's working tiles and threads.
    const bool deep = photo.sampleBytes > 1;
    const std::uint64_t working = (deep ? UntoldDeepWorkingBytes : UntoldWorkingBytes)
                                  + static_cast<std::uint64_t>(WorkerPool::Shared().Threads()) * ThreadBytes;
    return Both(PictureBytes(photo.width, photo.height, photo.sampleBytes) + Pixels(photo) * 3u
                + photo.decoderBytes + working);
}
