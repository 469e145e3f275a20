#include "memory/PixelMemoryPool.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <sys/resource.h>
#include <vector>

#include <gtest/gtest.h>

#include "imaging/model/BVImageBuffer.h"

namespace {

constexpr std::size_t MiB = std::size_t(1) << 20;

struct Held
{
    void* block;
    std::size_t bytes;
};

Held Acquire(std::size_t bytes)
{
    Held held{};
    held.block = PixelMemoryPool::Acquire(bytes, held.bytes);
    return held;
}

void Release(const Held& held)
{
    PixelMemoryPool::Release(held.block, held.bytes);
}

TEST(PixelMemoryPoolTest, FreedBlocksAreKeptOnlyDuringASession)
{
    Release(Acquire(4 * MiB));
    EXPECT_EQ(PixelMemoryPool::CachedBytes(), 0u);
    {
        const PixelMemoryPool::Session outer;
        {
            const PixelMemoryPool::Session inner;
            Release(Acquire(4 * MiB));
        }
        // A nested session's end keeps the blocks of the one still running.
        EXPECT_EQ(PixelMemoryPool::CachedBytes(), 4 * MiB);
    }
    EXPECT_EQ(PixelMemoryPool::CachedBytes(), 0u);
}

TEST(PixelMemoryPoolTest, AKeptBlockServesTheNextBufferThatFitsIt)
{
    const PixelMemoryPool::Session session;
    const Held first = Acquire(8 * MiB);
    std::memset(first.block, 0x5a, 8 * MiB);
    Release(first);

    // Far smaller or larger requests leave it for a buffer of its size.
    const Held small = Acquire(3 * MiB);
    const Held large = Acquire(9 * MiB);
    EXPECT_NE(small.block, first.block);
    EXPECT_NE(large.block, first.block);
    EXPECT_EQ(PixelMemoryPool::CachedBytes(), 8 * MiB);

    const Held again = Acquire(7 * MiB);
    EXPECT_EQ(again.block, first.block);
    EXPECT_EQ(again.bytes, 8 * MiB);
    EXPECT_EQ(PixelMemoryPool::CachedBytes(), 0u);
    for (const Held& held : {small, large, again})
        Release(held);
}

TEST(PixelMemoryPoolTest, ASessionsLargestBufferSizesTheBlocksOfItsFirstSmallerBuffers)
{
    const PixelMemoryPool::Session session(10 * MiB);
    // A first tile cut by the picture's edge, then a full one: one block serves both.
    const Held edgeTile = Acquire(6 * MiB);
    EXPECT_EQ(edgeTile.bytes, 10 * MiB);
    Release(edgeTile);
    const Held fullTile = Acquire(10 * MiB);
    EXPECT_EQ(fullTile.block, edgeTile.block);
    Release(fullTile);

    // Buffers under a quarter of the named size, or above it, keep their own size.
    const Held small = Acquire(2 * MiB);
    const Held large = Acquire(12 * MiB);
    EXPECT_EQ(small.bytes, 2 * MiB);
    EXPECT_EQ(large.bytes, 12 * MiB);
    Release(small);
    Release(large);
}

// The last tile of a row may be cut far narrower by the picture's edge than the tiles
// before it; its images take the blocks the full tiles freed rather than map their own.
TEST(PixelMemoryPoolTest, AnEdgeTilesSmallerImageTakesAKeptBlockOfTheFullSize)
{
    const PixelMemoryPool::Session session(52 * MiB);
    const Held fullTile = Acquire(52 * MiB);
    Release(fullTile);
    const std::size_t mapped = PixelMemoryPool::MappedBytes();
    const Held edgeTile = Acquire(24 * MiB);
    EXPECT_EQ(edgeTile.block, fullTile.block);
    EXPECT_EQ(PixelMemoryPool::MappedBytes(), mapped) << "the edge tile's image mapped memory of its own";
    Release(edgeTile);
}

// A render tile's working images are freed in the reverse of the order they were asked
// for; the next tile asks again in the same order. Each should take back its own block:
// handed the other's, the smaller image's block is written over as far as the larger image
// reaches too, and the render holds the pages of two large images instead of one of each.
TEST(PixelMemoryPoolTest, TheNextTilesWorkingImagesTakeBackTheirOwnBlocks)
{
    const PixelMemoryPool::Session session(84 * MiB);
    const Held working = Acquire(84 * MiB);
    const Held copy = Acquire(57 * MiB);
    ASSERT_EQ(working.bytes, copy.bytes) << "both should have blocks of the session's largest size";
    Release(copy);
    Release(working);

    const Held nextWorking = Acquire(84 * MiB);
    const Held nextCopy = Acquire(57 * MiB);
    EXPECT_EQ(nextWorking.block, working.block);
    EXPECT_EQ(nextCopy.block, copy.block);
    Release(nextCopy);
    Release(nextWorking);
}

TEST(PixelMemoryPoolTest, AnEndedSessionsLargestBufferNoLongerSizesBlocks)
{
    const PixelMemoryPool::Session batch;
    { const PixelMemoryPool::Session render(10 * MiB); }
    const Held held = Acquire(6 * MiB);
    EXPECT_EQ(held.bytes, 6 * MiB);
    Release(held);
}

TEST(PixelMemoryPoolTest, KeptMemoryNeverExceedsTheLimit)
{
    const PixelMemoryPool::Session session;
    std::vector<Held> held;
    for (int i = 0; i < 5; ++i)
        held.push_back(Acquire(PixelMemoryPool::CachedBytesLimit / 3 + MiB));
    const std::size_t blockBytes = held.front().bytes;
    for (const Held& block : held) {
        Release(block);
        EXPECT_LE(PixelMemoryPool::CachedBytes(), PixelMemoryPool::CachedBytesLimit);
    }
    EXPECT_EQ(PixelMemoryPool::CachedBytes(), 2 * blockBytes);
    // A block larger than the whole limit is never kept.
    Release(Acquire(PixelMemoryPool::CachedBytesLimit + MiB));
    EXPECT_EQ(PixelMemoryPool::CachedBytes(), 2 * blockBytes);
}

TEST(PixelMemoryPoolTest, TheNextPhotoOfABatchReusesEveryBufferTheLastOneFreed)
{
    // Between two 24-megapixel photos of a batch: the photo rendered, its destination, the
    // one read ahead and the one being written, and a render tile's working images.
    const std::size_t photo = 72 * MiB;
    const std::size_t sizes[] = {photo, photo, photo, photo, 84 * MiB, 57 * MiB, 12 * MiB};
    const PixelMemoryPool::Session batch;
    std::vector<Held> held;
    for (const std::size_t bytes : sizes)
        held.push_back(Acquire(bytes));
    const std::size_t mapped = PixelMemoryPool::MappedBytes();
    for (int round = 0; round < 2; ++round) {
        for (const Held& block : held)
            Release(block);
        held.clear();
        for (const std::size_t bytes : sizes)
            held.push_back(Acquire(bytes));
    }
    EXPECT_EQ(PixelMemoryPool::MappedBytes(), mapped);
    for (const Held& block : held)
        Release(block);
}

TEST(PixelMemoryPoolTest, BlocksOfHugePagesStartAndEndOnOne)
{
    const std::size_t hugePage = 2 * MiB;
    for (const std::size_t bytes : {hugePage, 3 * MiB, 84049920ul}) {
        const Held held = Acquire(bytes);
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(held.block) % hugePage, 0u) << bytes;
        EXPECT_EQ(held.bytes % hugePage, 0u) << bytes;
        EXPECT_GE(held.bytes, bytes);
        // Both ends are the block's own memory.
        static_cast<unsigned char*>(held.block)[0] = 1;
        static_cast<unsigned char*>(held.block)[held.bytes - 1] = 1;
        Release(held);
    }
}

TEST(PixelMemoryPoolTest, LargeImageBuffersReuseTheMemoryOfFreedOnes)
{
    const PixelMemoryPool::Session session;
    const unsigned char* first = nullptr;
    {
        const BVImageBuffer buffer(0, 0, 1000, 1000, 4, 3);
        first = buffer.data;
    }
    const BVImageBuffer again(0, 0, 1000, 900, 4, 3);
    EXPECT_EQ(again.data, first);
    // Small buffers stay on the heap.
    { const BVImageBuffer small(0, 0, 10, 10, 1, 3); }
    EXPECT_EQ(PixelMemoryPool::CachedBytes(), 0u);
}

} // namespace

namespace {

// Keeps a freed block of 300 MiB in a session, lowers this process's address-space limit to
// 100 MiB above what it has mapped (the kept block among it), and asks for 350 MiB, which
// the kept block cannot hold: 0 when that is given; says on standard error when it is not.
int FreshBlockUnderAnAddressSpaceLimit()
{
    const PixelMemoryPool::Session session;
    Release(Acquire(300 * MiB));
    if (PixelMemoryPool::CachedBytes() < 300 * MiB) {
        std::fprintf(stderr, "the freed block was not kept\n");
        return 3;
    }
    std::uint64_t mapped = 0;
    if (std::FILE* status = std::fopen("/proc/self/status", "r")) {
        char line[256];
        while (std::fgets(line, sizeof line, status))
            if (std::strncmp(line, "VmSize:", 7) == 0)
                mapped = std::strtoull(line + 7, nullptr, 10) * 1024;
        std::fclose(status);
    }
    rlimit limit{};
    limit.rlim_cur = limit.rlim_max = mapped + 100 * MiB;
    if (mapped == 0 || ::setrlimit(RLIMIT_AS, &limit) != 0) {
        std::fprintf(stderr, "no limit could be set\n");
        return 2;
    }
    try {
        Release(Acquire(350 * MiB));
    } catch (const std::bad_alloc&) {
        std::fprintf(stderr, "no block of 350 MiB beside the %zu bytes kept\n", PixelMemoryPool::CachedBytes());
        return 1;
    }
    return 0;
}

} // namespace

// The blocks kept for reuse give way to a fresh one the limit has no room for beside them.
TEST(PixelMemoryPoolDeathTest, KeptBlocksGiveWayToAFreshOneUnderAnAddressSpaceLimit)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::_Exit(FreshBlockUnderAnAddressSpaceLimit()), ::testing::ExitedWithCode(0), "");
}
