/*
 * Keeps large libjpeg blocks mapped after they are freed, so that later requests can reuse them.
 * Requests below SmallestKeptBlock go straight to malloc and free; larger ones are mapped with
 * mmap, and a freed one can enter a cache while at least one Session is alive. Get searches that
 * cache before it maps anew, and the end of the last Session unmaps what is cached. One mutex
 * guards the state that all threads share.
 */
#include "platform/JpegWorkingMemory.h"

#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <sys/mman.h>
#include <unistd.h>
#include <unordered_map>
#include <vector>

#include <jpeglib.h>

namespace {

struct Block
{
    void* address;
    std::size_t bytes;
};

struct MemoryState
{
    std::mutex lock;
    int sessions = 0;
    std::size_t cachedBytes = 0;
    std::vector<Block> cached;
    // The size of every mapped block handed out: the library frees with the size it asked
    // for, and a reused block may be larger.
    std::unordered_map<void*, std::size_t> handedOut;
};

MemoryState& State()
{
    static MemoryState state;
    return state;
}

std::size_t PageRounded(std::size_t bytes)
{
    static const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    // Rounds up to whole pages: with 4096-byte pages, 5000 bytes become 8192.
    return (bytes + page - 1) / page * page;
}

void Unmap(const Block& block)
{
    munmap(block.address, block.bytes);
}

// The smallest kept block that holds bytes without wasting more than its half.
bool TakeFitting(MemoryState& state, std::size_t bytes, Block& taken)
{
    auto best = state.cached.end();
    // A request of 1 MiB accepts a kept block of 2 MiB but not one of 3 MiB, as half of that
    // exceeds the request.
    for (auto block = state.cached.begin(); block != state.cached.end(); ++block)
        if (block->bytes >= bytes && block->bytes / 2 <= bytes && (best == state.cached.end() || block->bytes < best->bytes))
            best = block;
    if (best == state.cached.end())
        return false;
    taken = *best;
    state.cachedBytes -= best->bytes;
    state.cached.erase(best);
    return true;
}

} // namespace

void* JpegWorkingMemory::Get(std::size_t bytes)
{
    if (bytes < SmallestKeptBlock)
        return std::malloc(bytes);
    MemoryState& state = State();
    const std::size_t rounded = PageRounded(bytes);
    {
        const std::lock_guard<std::mutex> guard(state.lock);
        Block block{};
        if (TakeFitting(state, rounded, block)) {
            state.handedOut.emplace(block.address, block.bytes);
            return block.address;
        }
    }
    void* mapped = mmap(nullptr, rounded, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED)
        return nullptr; // the library reports its own out-of-memory error
    const std::lock_guard<std::mutex> guard(state.lock);
    // Recording the size can itself run out of memory. The exception must not pass into libjpeg's
    // C code, so it ends as a null, like a failed mmap.
    try {
        state.handedOut.emplace(mapped, rounded);
    } catch (...) {
        munmap(mapped, rounded);
        return nullptr;
    }
    return mapped;
}

void JpegWorkingMemory::Free(void* address, std::size_t bytes)
{
    if (address == nullptr)
        return;
    // The size alone tells malloc blocks from mapped ones, so it must be the size that was given
    // to Get.
    if (bytes < SmallestKeptBlock) {
        std::free(address);
        return;
    }
    MemoryState& state = State();
    std::vector<Block> dropped;
    {
        const std::lock_guard<std::mutex> guard(state.lock);
        const auto found = state.handedOut.find(address);
        const Block block{address, found != state.handedOut.end() ? found->second : PageRounded(bytes)};
        if (found != state.handedOut.end())
            state.handedOut.erase(found);
        if (state.sessions > 0 && block.bytes <= CachedBytesLimit) {
            // Drops the blocks cached longest first. The loop ends because this block fits the
            // limit by itself, so an emptied cache has room for it.
            while (state.cachedBytes + block.bytes > CachedBytesLimit) {
                dropped.push_back(state.cached.front());
                state.cachedBytes -= state.cached.front().bytes;
                state.cached.erase(state.cached.begin());
            }
            state.cached.push_back(block);
            state.cachedBytes += block.bytes;
        } else {
            dropped.push_back(block);
        }
    }
    // Unmapped after the lock is released, so that other threads do not wait for the system calls.
    std::for_each(dropped.begin(), dropped.end(), Unmap);
}

std::size_t JpegWorkingMemory::CachedBytes()
{
    MemoryState& state = State();
    const std::lock_guard<std::mutex> guard(state.lock);
    return state.cachedBytes;
}

JpegWorkingMemory::Session::Session()
{
    MemoryState& state = State();
    const std::lock_guard<std::mutex> guard(state.lock);
    ++state.sessions;
}

JpegWorkingMemory::Session::~Session()
{
    MemoryState& state = State();
    std::vector<Block> dropped;
    {
        const std::lock_guard<std::mutex> guard(state.lock);
        // Sessions may overlap, and only the last to end empties the cache. Blocks still handed
        // out stay mapped; a later Free unmaps them unless a new Session has begun by then.
        if (--state.sessions == 0) {
            dropped.swap(state.cached);
            state.cachedBytes = 0;
        }
    }
    std::for_each(dropped.begin(), dropped.end(), Unmap);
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
