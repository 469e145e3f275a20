/*
 * Checks that an abort is one flag for the whole process: raising it reaches testers already
 * constructed, and constructing another tester clears it for them all.
 */
#include <gtest/gtest.h>

#include <exception>

#include "output/FinalRenderingAbort.h"
#include "render/framework/RenderException.h"

namespace {

TEST(FinalRenderingAbortTest, ANewRenderNeverStartsAborted)
{
    FinalRenderingAbort previous;
    FinalRenderingAbort::Abort();
    ASSERT_TRUE(previous.IsAborted());

    FinalRenderingAbort next;
    EXPECT_FALSE(next.IsAborted());
    EXPECT_FALSE(previous.IsAborted()) << "the flag is process-wide";
    EXPECT_NO_THROW(next.ThrowIfAborted());
}

TEST(FinalRenderingAbortTest, AbortReachesEveryTesterAndThrowsARenderException)
{
    FinalRenderingAbort first;
    FinalRenderingAbort second;
    FinalRenderingAbort::Abort();
    EXPECT_TRUE(first.IsAborted());
    EXPECT_TRUE(second.IsAborted());
    EXPECT_THROW(second.ThrowIfAborted(), RenderAbortException);
    EXPECT_THROW(second.ThrowIfAborted(), RenderException);
    EXPECT_THROW(second.ThrowIfAborted(), std::exception);

    // A tester going away leaves the abort raised until the next render starts.
    { FinalRenderingAbort temporary; FinalRenderingAbort::Abort(); }
    // Constructing temporary cleared the first abort, so this sees the one raised inside the
    // braces.
    EXPECT_TRUE(first.IsAborted());
    // Clears the flag again, so that the abort does not leak into later tests of this process.
    FinalRenderingAbort reset;
}

} // namespace
