#include "imaging/memory/PixelMemoryPool.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <new>
#include <vector>

#include "platform/MappedBlockCache.h"

namespace {

std::atomic<std::size_t> mappedBytes{0};

MappedBlockCache& Cache()
{
    static MappedBlockCache cache(PixelMemoryPool::CachedBytesLimit);
    return cache;
}

// The largest buffers the live sessions named, one entry per session that named one.
struct NamedSizes
{
    std::mutex lock;
    std::vector<std::size_t> largestBuffers;
};

NamedSizes& Named()
{
    static NamedSizes named;
    return named;
}

// The size of a fresh block for a request of bytes (page-rounded): the largest buffer a
// live session named when the request is at least half of it, so the block serves every
// buffer of that work (see MappedBlockCache::TakeFitting); the request itself otherwise.
std::size_t FreshBlockBytes(std::size_t bytes)
{
    NamedSizes& named = Named();
    const std::lock_guard<std::mutex> guard(named.lock);
    std::size_t largest = 0;
    for (const std::size_t size : named.largestBuffers)
        if (MappedBlockCache::PageRounded(size) >= bytes && size / 2 <= bytes)
            largest = std::max(largest, size);
    return largest > 0 ? MappedBlockCache::PageRounded(largest) : bytes;
}

} // namespace

void* PixelMemoryPool::Acquire(std::size_t bytes, std::size_t& blockBytes)
{
    const std::size_t rounded = MappedBlockCache::PageRounded(std::max<std::size_t>(bytes, 1));
    MappedBlockCache::Block block{};
    if (Cache().TakeFitting(rounded, block)) {
        blockBytes = block.bytes;
        return block.address;
    }
    const MappedBlockCache::Block fresh = MappedBlockCache::MapForLongRuns(FreshBlockBytes(rounded));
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
