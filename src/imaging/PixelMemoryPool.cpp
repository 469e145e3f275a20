#include "imaging/PixelMemoryPool.h"

#include <algorithm>
#include <mutex>
#include <new>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

namespace {

struct Block
{
    void* address;
    std::size_t bytes;
};

struct PoolState
{
    std::mutex lock;
    int sessions = 0;
    std::size_t cachedBytes = 0;
    std::vector<Block> cached;
    // The largest buffers the live sessions named, one entry per session that named one.
    std::vector<std::size_t> largestBuffers;
};

PoolState& State()
{
    static PoolState state;
    return state;
}

std::size_t PageRounded(std::size_t bytes)
{
    static const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    return (bytes + page - 1) / page * page;
}

void Unmap(const Block& block)
{
    munmap(block.address, block.bytes);
}

// The smallest kept block that holds bytes, taken out of the pool; none when none fits.
// A block more than twice the size asked stays for a larger buffer.
bool TakeFitting(PoolState& state, std::size_t bytes, Block& taken)
{
    auto best = state.cached.end();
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

// The size of a fresh block for a request of bytes (page-rounded): the largest buffer a
// live session named when the request is at least half of it, so the block serves every
// buffer of that work (see TakeFitting); the request itself otherwise.
std::size_t FreshBlockBytes(const PoolState& state, std::size_t bytes)
{
    std::size_t largest = 0;
    for (const std::size_t named : state.largestBuffers)
        if (PageRounded(named) >= bytes && named / 2 <= bytes)
            largest = std::max(largest, named);
    return largest > 0 ? PageRounded(largest) : bytes;
}

} // namespace

void* PixelMemoryPool::Acquire(std::size_t bytes, std::size_t& blockBytes)
{
    std::size_t rounded = PageRounded(std::max<std::size_t>(bytes, 1));
    PoolState& state = State();
    {
        const std::lock_guard<std::mutex> guard(state.lock);
        Block block{};
        if (TakeFitting(state, rounded, block)) {
            blockBytes = block.bytes;
            return block.address;
        }
        rounded = FreshBlockBytes(state, rounded);
    }
    void* mapped = mmap(nullptr, rounded, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED)
        throw std::bad_alloc();
    // Pixels are written in long runs: whole 2 MiB pages cost one fault where small ones
    // cost 512. Only advice: where the system has none to give, small pages serve.
    madvise(mapped, rounded, MADV_HUGEPAGE);
    blockBytes = rounded;
    return mapped;
}

void PixelMemoryPool::Release(void* block, std::size_t blockBytes)
{
    if (block == nullptr)
        return;
    PoolState& state = State();
    std::vector<Block> dropped;
    {
        const std::lock_guard<std::mutex> guard(state.lock);
        if (state.sessions > 0 && blockBytes <= CachedBytesLimit) {
            // The oldest kept blocks make room: they are the least likely to fit what the
            // render asks for next.
            while (state.cachedBytes + blockBytes > CachedBytesLimit) {
                dropped.push_back(state.cached.front());
                state.cachedBytes -= state.cached.front().bytes;
                state.cached.erase(state.cached.begin());
            }
            state.cached.push_back(Block{block, blockBytes});
            state.cachedBytes += blockBytes;
        } else {
            dropped.push_back(Block{block, blockBytes});
        }
    }
    // Unmapping takes the kernel a while; nobody needs to wait for it under the lock.
    std::for_each(dropped.begin(), dropped.end(), Unmap);
}

std::size_t PixelMemoryPool::CachedBytes()
{
    PoolState& state = State();
    const std::lock_guard<std::mutex> guard(state.lock);
    return state.cachedBytes;
}

PixelMemoryPool::Session::Session(std::size_t largestBuffer) : largestBuffer(largestBuffer)
{
    PoolState& state = State();
    const std::lock_guard<std::mutex> guard(state.lock);
    ++state.sessions;
    if (largestBuffer > 0)
        state.largestBuffers.push_back(largestBuffer);
}

PixelMemoryPool::Session::~Session()
{
    PoolState& state = State();
    std::vector<Block> dropped;
    {
        const std::lock_guard<std::mutex> guard(state.lock);
        if (largestBuffer > 0)
            state.largestBuffers.erase(
                std::find(state.largestBuffers.begin(), state.largestBuffers.end(), largestBuffer));
        if (--state.sessions == 0) {
            dropped.swap(state.cached);
            state.cachedBytes = 0;
        }
    }
    std::for_each(dropped.begin(), dropped.end(), Unmap);
}
