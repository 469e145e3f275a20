#pragma once

#include <cstddef>

// Where large pixel buffers get their memory: blocks mapped from the system. While a
// render runs (a Session is alive), a freed block is kept, up to CachedBytesLimit in
// all, and handed to the next buffer that fits in it: a render frees and asks again for
// the same few working images for every tile, and a block mapped fresh each time costs a
// page fault and a page of zeros from the kernel for every 4 KiB written. Outside any
// session a freed block goes straight back to the system, so an idle program holds none.
// Thread-safe; buffers are asked for per tile, so one lock costs nothing.
class PixelMemoryPool
{
public:
    // The most memory freed blocks may hold at once: bounded, so a render's peak stays
    // what its live buffers need plus at most this. Between two photos of a batch of
    // 24-megapixel photos, a tile's working images (about 180 MB), the photo just rendered
    // and the one just written (72 MB each at 8 bits) are all free at once before the next
    // photo asks for the same sizes again; a smaller bound dropped some of them at every
    // photo and mapped them afresh.
    static constexpr std::size_t CachedBytesLimit = std::size_t(512) << 20;

    // Memory of at least bytes (a multiple of the page size is what the block holds),
    // its samples left as they were: callers write before they read. Stores the block's
    // real size in blockBytes, to be handed back with Release. Throws std::bad_alloc.
    static void* Acquire(std::size_t bytes, std::size_t& blockBytes);
    // Returns a block from Acquire: kept for reuse during a session, else unmapped.
    static void Release(void* block, std::size_t blockBytes);

    // Freed blocks' memory held now (for tests and benchmarks).
    static std::size_t CachedBytes();
    // All the memory mapped afresh since the program started (for tests and benchmarks):
    // what grows here is memory the kernel had to fault in and clear.
    static std::size_t MappedBytes();

    // Keeps freed blocks for reuse while it lives; sessions nest and may overlap across
    // threads. The last one to end gives every kept block back to the system.
    //
    // A session may name the largest buffer its work will ask for. While it lives, a
    // buffer of at least a quarter of that size counts as one of that work's: where no
    // kept block fits it closer, it takes a kept block of the full size, and where none is
    // kept it gets a block of the full size. The render's tiles that the picture's edge
    // cuts, smaller than the others, then share their blocks with the full tiles, instead
    // of blocks too small that the later tiles map afresh beside them, or blocks of their
    // own kept beside the full tiles' ones.
    class Session
    {
    public:
        explicit Session(std::size_t largestBuffer = 0);
        ~Session();
        Session(const Session&) = delete;
        Session& operator=(const Session&) = delete;

    private:
        std::size_t largestBuffer;
    };
};
