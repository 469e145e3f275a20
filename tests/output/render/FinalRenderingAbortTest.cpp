/*
 * Checks that an abort raised on one object stays raised there, surfaces as an exception, and
 * leaves objects made before or after it alone.
 */
#include <gtest/gtest.h>

#include <exception>

#include "output/render/FinalRenderingAbort.h"
#include "render/framework/RenderException.h"

namespace {

TEST(FinalRenderingAbortTest, AnAbortStopsOnlyItsOwnRenderAndStaysRaised)
{
    FinalRenderingAbort running;
    FinalRenderingAbort cancelled;
    EXPECT_FALSE(cancelled.IsAborted());
    EXPECT_NO_THROW(cancelled.ThrowIfAborted());

    cancelled.Abort();
    EXPECT_TRUE(cancelled.IsAborted());
    EXPECT_THROW(cancelled.ThrowIfAborted(), RenderAbortException);
    // Asking again still throws, so a throw does not lower the abort; handlers for the base
    // exception types catch it too.
    EXPECT_THROW(cancelled.ThrowIfAborted(), RenderException);
    EXPECT_THROW(cancelled.ThrowIfAborted(), std::exception);

    // A render started after the cancel neither lowers it nor starts cancelled.
    FinalRenderingAbort next;
    EXPECT_TRUE(cancelled.IsAborted());
    EXPECT_FALSE(next.IsAborted());
    EXPECT_FALSE(running.IsAborted());
    EXPECT_NO_THROW(running.ThrowIfAborted());
}

} // namespace
