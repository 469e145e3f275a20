#include "memory/JpegWorkingMemory.h"

#include <cstdlib>
#include <mutex>
#include <unordered_map>

#include <jpeglib.h>

#include "memory/KeptMemory.h"
#include "memory/MappedBlockCache.h"

namespace {

// Never destroyed, nor the sizes below: a photo still being decoded on another thread as
// the program ends frees its blocks after the objects destroyed at its end are gone.
MappedBlockCache& Cache()
{
    static MappedBlockCache* const cache = new MappedBlockCache(JpegWorkingMemory::CachedBytesLimit);
    return *cache;
}

// The size of every mapped block handed out: the library frees with the size it asked
// for, and a reused block may be larger.
struct HandedOut
{
    std::mutex lock;
    std::unordered_map<void*, std::size_t> sizes;
};

HandedOut& Blocks()
{
    static HandedOut* const blocks = new HandedOut;
    return *blocks;
}

} // namespace

void* JpegWorkingMemory::Get(std::size_t bytes)
{
    if (bytes < SmallestKeptBlock)
        return std::malloc(bytes);
    MappedBlockCache::Block block{nullptr, MappedBlockCache::PageRounded(bytes)};
    if (!Cache().TakeFitting(block.bytes, block)) {
        block = MappedBlockCache::MapForLongRuns(bytes);
        if (block.address == nullptr) {
            // The blocks kept for reuse, the pixel pool's too, may hold the room.
            KeptMemory::GiveBack();
            block = MappedBlockCache::MapForLongRuns(bytes);
        }
        if (block.address == nullptr)
            return nullptr; // the library reports its own out-of-memory error
    }
    HandedOut& blocks = Blocks();
    const std::lock_guard<std::mutex> guard(blocks.lock);
    try {
        blocks.sizes.emplace(block.address, block.bytes);
    } catch (...) {
        Cache().Keep(block);
        return nullptr;
    }
    return block.address;
}

void JpegWorkingMemory::Free(void* address, std::size_t bytes)
{
    if (address == nullptr)
        return;
    if (bytes < SmallestKeptBlock) {
        std::free(address);
        return;
    }
    MappedBlockCache::Block block{address, MappedBlockCache::PageRounded(bytes)};
    {
        HandedOut& blocks = Blocks();
        const std::lock_guard<std::mutex> guard(blocks.lock);
        const auto found = blocks.sizes.find(address);
        if (found != blocks.sizes.end()) {
            block.bytes = found->second;
            blocks.sizes.erase(found);
        }
    }
    Cache().Keep(block);
}

std::size_t JpegWorkingMemory::CachedBytes()
{
    return Cache().CachedBytes();
}

JpegWorkingMemory::Session::Session()
{
    Cache().BeginSession();
}

JpegWorkingMemory::Session::~Session()
{
    Cache().EndSession();
}

// libjpeg takes its large blocks from these two functions of its system-dependent memory
// layer, which a program may supply itself; defined here, they replace the library's
// plain malloc and free for every JPEG this program reads or writes.
extern "C" void* jpeg_get_large(j_common_ptr, std::size_t sizeofobject)
{
    return JpegWorkingMemory::Get(sizeofobject);
}

extern "C" void jpeg_free_large(j_common_ptr, void* object, std::size_t sizeofobject)
{
    JpegWorkingMemory::Free(object, sizeofobject);
}
