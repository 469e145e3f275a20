#pragma once

#include <cstddef>

// Where libjpeg's large working blocks come from. A progressive photo is decoded through
// a buffer of every coefficient of the whole picture (about three bytes a pixel, 72 MB
// for 24 megapixels); the library asks the system for it afresh for every photo, and the
// kernel then faults in and clears every page of it before the decoder clears it again.
// While a Session lives, a freed block of at least SmallestKeptBlock bytes is kept, up to
// CachedBytesLimit in all, and handed to the next request it fits, so a batch of photos of
// one size decodes into the same memory. Outside any session every block goes straight
// back to the system. Thread-safe: photos are decoded on several threads.
class JpegWorkingMemory
{
public:
    static constexpr std::size_t SmallestKeptBlock = std::size_t(1) << 20;
    // Two progressive 24-megapixel photos' coefficients: the one decoding and the next.
    static constexpr std::size_t CachedBytesLimit = std::size_t(192) << 20;

    // Freed blocks' memory held now (for tests and benchmarks).
    static std::size_t CachedBytes();

    // Keeps freed blocks for reuse while it lives; sessions nest and may overlap across
    // threads. The last one to end gives every kept block back to the system.
    class Session
    {
    public:
        Session();
        ~Session();
        Session(const Session&) = delete;
        Session& operator=(const Session&) = delete;
    };

    // The library's large-block requests (served here instead of by its own allocator).
    static void* Get(std::size_t bytes);
    static void Free(void* block, std::size_t bytes);
};
