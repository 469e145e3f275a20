#include <gtest/gtest.h>

#include <cfloat>
#include <thread>

#include "host/startup/FlushDenormalsToZero.h"

namespace {

// Half the smallest normal float: a denormal result, unless the thread flushes it.
float HalfTheSmallestNormal()
{
    volatile float smallest = FLT_MIN;
    volatile float half = 0.5f;
    return smallest * half;
}

TEST(FlushDenormalsToZero, OnlyTheCallingThreadFlushes)
{
    float flushed = -1.0f;
    std::thread gui([&flushed] {
        FlushDenormalsToZero();
        flushed = HalfTheSmallestNormal();
    });
    gui.join();
    float kept = -1.0f;
    std::thread worker([&kept] { kept = HalfTheSmallestNormal(); });
    worker.join();
    EXPECT_EQ(flushed, 0.0f);
    EXPECT_EQ(kept, FLT_MIN / 2);
}

} // namespace
