#include "memory/MappedBlockCache.h"

#include <algorithm>
#include <cstdint>
#include <sys/mman.h>
#include <unistd.h>

namespace {

void Unmap(const MappedBlockCache::Block& block)
{
    munmap(block.address, block.bytes);
}

} // namespace

std::size_t MappedBlockCache::PageRounded(std::size_t bytes)
{
    static const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    return (bytes + page - 1) / page * page;
}

void* MappedBlockCache::Map(std::size_t bytes, std::size_t alignment)
{
    // The system places a mapping on any page: one alignment larger leaves room to cut
    // an aligned block out of it and give the rest back.
    const std::size_t slack = alignment > PageRounded(1) ? alignment : 0;
    void* mapped = mmap(nullptr, bytes + slack, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED)
        return nullptr;
    if (slack == 0)
        return mapped;
    const auto start = reinterpret_cast<std::uintptr_t>(mapped);
    const std::uintptr_t aligned = (start + alignment - 1) & ~static_cast<std::uintptr_t>(alignment - 1);
    if (aligned > start)
        munmap(mapped, aligned - start);
    if (aligned - start < slack)
        munmap(reinterpret_cast<void*>(aligned + bytes), slack - (aligned - start));
    return reinterpret_cast<void*>(aligned);
}

MappedBlockCache::Block MappedBlockCache::MapForLongRuns(std::size_t bytes)
{
    Block block{nullptr, PageRounded(std::max<std::size_t>(bytes, 1))};
    if (block.bytes < HugePageBytes) {
        block.address = Map(block.bytes);
        return block;
    }
    block.bytes = (block.bytes + HugePageBytes - 1) / HugePageBytes * HugePageBytes;
    block.address = Map(block.bytes, HugePageBytes);
    if (block.address != nullptr)
        madvise(block.address, block.bytes, MADV_HUGEPAGE);
    return block;
}

bool MappedBlockCache::TakeFitting(std::size_t bytes, Block& taken)
{
    const std::lock_guard<std::mutex> guard(lock);
    // Work frees its buffers in the reverse of the order it asks for them, and asks again
    // in the same order: of blocks alike, the one kept last goes back to the buffer that
    // had it, whose pages are already in use, rather than to a larger buffer that would
    // bring pages of a smaller one's block into use beyond what it ever touched.
    auto best = cached.end();
    for (auto block = cached.begin(); block != cached.end(); ++block)
        if (block->bytes >= bytes && block->bytes / 2 <= bytes && (best == cached.end() || block->bytes <= best->bytes))
            best = block;
    if (best == cached.end())
        return false;
    taken = *best;
    cachedBytes -= best->bytes;
    cached.erase(best);
    return true;
}

void MappedBlockCache::Keep(const Block& block)
{
    std::vector<Block> dropped;
    {
        const std::lock_guard<std::mutex> guard(lock);
        if (sessions > 0 && block.bytes <= cachedBytesLimit) {
            // The oldest kept blocks make room: they are the least likely to fit what is
            // asked for next.
            while (cachedBytes + block.bytes > cachedBytesLimit) {
                dropped.push_back(cached.front());
                cachedBytes -= cached.front().bytes;
                cached.erase(cached.begin());
            }
            cached.push_back(block);
            cachedBytes += block.bytes;
        } else {
            dropped.push_back(block);
        }
    }
    // Unmapping takes the kernel a while; nobody needs to wait for it under the lock.
    std::for_each(dropped.begin(), dropped.end(), Unmap);
}

std::size_t MappedBlockCache::CachedBytes()
{
    const std::lock_guard<std::mutex> guard(lock);
    return cachedBytes;
}

MemoryNeed MappedBlockCache::Kept()
{
    const std::uint64_t bytes = CachedBytes();
    return MemoryNeed{bytes, bytes};
}

void MappedBlockCache::BeginSession()
{
    const std::lock_guard<std::mutex> guard(lock);
    ++sessions;
}

void MappedBlockCache::GiveBackKept()
{
    std::vector<Block> dropped;
    {
        const std::lock_guard<std::mutex> guard(lock);
        dropped.swap(cached);
        cachedBytes = 0;
    }
    std::for_each(dropped.begin(), dropped.end(), Unmap);
}

void MappedBlockCache::EndSession()
{
    std::vector<Block> dropped;
    {
        const std::lock_guard<std::mutex> guard(lock);
        if (--sessions == 0) {
            dropped.swap(cached);
            cachedBytes = 0;
        }
    }
    std::for_each(dropped.begin(), dropped.end(), Unmap);
}
