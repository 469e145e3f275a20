#include "memory/PixelMemoryPool.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <new>
#include <vector>

#include "memory/KeptMemory.h"
#include "memory/MappedBlockCache.h"

namespace {

std::atomic<std::size_t> mappedBytes{0};

// Never destroyed, nor the named sizes below: work still running on another thread as the
// program ends takes and frees pixels after the objects destroyed at its end are gone.
MappedBlockCache& Cache()
{
    static MappedBlockCache* const cache = new MappedBlockCache(PixelMemoryPool::CachedBytesLimit);
    return *cache;
}

// The largest buffers the live sessions named, one entry per session that named one.
struct NamedSizes
{
    std::mutex lock;
    std::vector<std::size_t> largestBuffers;
};

NamedSizes& Named()
{
    static NamedSizes* const named = new NamedSizes;
    return *named;
}

// Down to this share of the largest buffer a session named, a buffer counts as one of that
// work's: a render tile cut by the picture's edge works in images far smaller than a full
// tile's (the last tile of the first row of an 18-megapixel photo: 24 of 52 MB). A
// tile's own picture, at most a quarter of its float working image in 8 bits, mostly
// stays below and keeps blocks of its size.
constexpr std::size_t NamedShare = 4;

// The largest buffer a live session named (page-rounded) that a request of bytes
// (page-rounded) counts as one of: at least as large, and no more than NamedShare times
// the request; 0 when there is none.
std::size_t NamedBlockBytes(std::size_t bytes)
{
    NamedSizes& named = Named();
    const std::lock_guard<std::mutex> guard(named.lock);
    std::size_t largest = 0;
    for (const std::size_t size : named.largestBuffers)
        if (MappedBlockCache::PageRounded(size) >= bytes && size / NamedShare <= bytes)
            largest = std::max(largest, size);
    return largest > 0 ? MappedBlockCache::PageRounded(largest) : 0;
}

} // namespace

void* PixelMemoryPool::Acquire(std::size_t bytes, std::size_t& blockBytes)
{
    const std::size_t rounded = MappedBlockCache::PageRounded(std::max<std::size_t>(bytes, 1));
    // A buffer of a session's work takes, where no kept block fits it closer, a block that
    // the work's largest buffer would take, and is mapped one of that size: the render's
    // smaller images at the picture's edge and its full tiles' images then share their
    // blocks, instead of small blocks kept beside large ones, each with pages of its own.
    const std::size_t named = NamedBlockBytes(rounded);
    MappedBlockCache::Block block{};
    if (Cache().TakeFitting(rounded, block) || (named > 0 && Cache().TakeFitting(named, block))) {
        blockBytes = block.bytes;
        return block.address;
    }
    MappedBlockCache::Block fresh = MappedBlockCache::MapForLongRuns(named > 0 ? named : rounded);
    if (fresh.address == nullptr) {
        // Under a limit on what the process maps, the blocks kept for reuse (the decoder's
        // too) hold the room: they go first, and the block is asked for again, of the size
        // asked for only.
        KeptMemory::GiveBack();
        fresh = MappedBlockCache::MapForLongRuns(rounded);
    }
    if (fresh.address == nullptr)
        throw std::bad_alloc();
    mappedBytes += fresh.bytes;
    blockBytes = fresh.bytes;
    return fresh.address;
}

void PixelMemoryPool::Release(void* block, std::size_t blockBytes)
{
    if (block != nullptr)
        Cache().Keep(MappedBlockCache::Block{block, blockBytes});
}

std::size_t PixelMemoryPool::CachedBytes()
{
    return Cache().CachedBytes();
}

std::size_t PixelMemoryPool::MappedBytes()
{
    return mappedBytes;
}

PixelMemoryPool::Session::Session(std::size_t largestBuffer) : largestBuffer(largestBuffer)
{
    Cache().BeginSession();
    if (largestBuffer > 0) {
        NamedSizes& named = Named();
        const std::lock_guard<std::mutex> guard(named.lock);
        named.largestBuffers.push_back(largestBuffer);
    }
}

PixelMemoryPool::Session::~Session()
{
    if (largestBuffer > 0) {
        NamedSizes& named = Named();
        const std::lock_guard<std::mutex> guard(named.lock);
        named.largestBuffers.erase(std::find(named.largestBuffers.begin(), named.largestBuffers.end(), largestBuffer));
    }
    Cache().EndSession();
}
