#include <gtest/gtest.h>

#include <cstddef>

#include "memory/KeptMemory.h"
#include "memory/MappedBlockCache.h"

// A holder of pictures asked to give back lets go of them into a cache of freed blocks that
// was asked before it, as a texture's pixels go back to the pixel pool: the give-back ends
// with the cache empty, or the memory the holder gave up stays mapped and a photo that
// would fit in it is refused.
TEST(KeptMemory, WhatAHolderLetsGoOfIntoACacheAskedBeforeItGoesBackToo)
{
    MappedBlockCache cache(std::size_t(64) << 20);
    cache.BeginSession();
    const std::size_t bytes = MappedBlockCache::PageRounded(std::size_t(1) << 20);
    const MappedBlockCache::Block held{MappedBlockCache::Map(bytes), bytes};
    ASSERT_NE(held.address, nullptr);
    bool holding = true;
    {
        const KeptMemory::Registration holder([&] {
            if (!holding)
                return;
            cache.Keep(held);
            holding = false;
        });
        KeptMemory::GiveBack();
    }
    EXPECT_FALSE(holding);
    EXPECT_EQ(cache.CachedBytes(), 0u);
    cache.EndSession();
}
