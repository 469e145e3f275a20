#pragma once

#include <cstddef>
#include <mutex>
#include <vector>

#include "memory/KeptMemory.h"

// Freed blocks of memory mapped from the system, kept while a session lives to be handed
// to the next request they fit: a block mapped afresh costs a page fault and a page of
// zeros from the kernel for every 4 KiB written, and work done photo after photo or tile
// after tile asks for the same sizes again. Outside any session a freed block goes
// straight back to the system, so an idle program holds none. The kept blocks give way
// whenever the program is short of memory (KeptMemory). Thread-safe.
class MappedBlockCache
{
public:
    struct Block
    {
        void* address;
        std::size_t bytes;
    };

    // Kept blocks hold at most cachedBytesLimit bytes in all.
    explicit MappedBlockCache(std::size_t cachedBytesLimit)
        : cachedBytesLimit(cachedBytesLimit), keeper([this] { GiveBackKept(); }, [this] { return Kept(); })
    {
    }
    MappedBlockCache(const MappedBlockCache&) = delete;
    MappedBlockCache& operator=(const MappedBlockCache&) = delete;

    static std::size_t PageRounded(std::size_t bytes);
    // A fresh block of bytes (page-rounded by the caller) that starts on a multiple of
    // alignment (a power of two; 0 for the page size); null when the system has none.
    static void* Map(std::size_t bytes, std::size_t alignment = 0);
    // A fresh block for memory written in long runs (pixels, a decoder's coefficients): at
    // least bytes, page-rounded, and, from one huge page up, whole huge pages on a huge
    // page's boundary with the advice to back them so. Then one fault serves 2 MiB where
    // small pages take 512. Only advice: where the system gives none, small pages serve.
    // Address null when the system has no memory.
    static Block MapForLongRuns(std::size_t bytes);
    static constexpr std::size_t HugePageBytes = std::size_t(2) << 20;

    // Takes the smallest kept block that holds bytes, of blocks alike the one kept last;
    // one more than twice the size stays for a larger request. False when none fits.
    bool TakeFitting(std::size_t bytes, Block& taken);
    // Keeps a freed block while a session lives, the oldest kept ones making room; else
    // gives it back to the system.
    void Keep(const Block& block);
    std::size_t CachedBytes();
    // Gives every kept block back to the system now, the session going on: where the
    // system has no room for a fresh block, the kept ones may be what takes it.
    void GiveBackKept();
    // What GiveBackKept would unmap now.
    MemoryNeed Kept();

    // Sessions nest and may overlap across threads; the last one to end gives every kept
    // block back to the system.
    void BeginSession();
    void EndSession();

private:
    const std::size_t cachedBytesLimit;
    std::mutex lock;
    int sessions = 0;
    std::size_t cachedBytes = 0;
    std::vector<Block> cached;
    // Last: no give-back is asked of a cache half made or half destroyed.
    KeptMemory::Registration keeper;
};
