/*
 * Checks that progress passed through two nested ranges reaches the sink rescaled by both.
 */
#include "imaging/model/ProgressRange.h"

#include <vector>

#include <gtest/gtest.h>

#include "support/RecordingProgressSink.h"

namespace {

TEST(ProgressRangeTest, NestedRangesMapIntoTheOuterParent)
{
    RecordingProgressSink sink;
    ProgressRange outer(&sink, 0.5, 1.0);
    // Within 0.5 to 1.0, the inner span 0.2 to 0.6 becomes 0.6 to 0.8.
    ProgressRange inner(&outer, 0.2, 0.6);
    for (double fraction : {0.0, 0.5, 1.0})
        inner.Update(fraction);
    const std::vector<double> expected = {0.6, 0.7, 0.8};
    ASSERT_EQ(sink.reports.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_DOUBLE_EQ(sink.reports[i], expected[i]);
}

} // namespace
