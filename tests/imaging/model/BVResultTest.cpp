#include <gtest/gtest.h>

#include "imaging/model/BVResult.h"

namespace {

TEST(BVResultTest, ForeignCodesFoldOntoTheFourResults)
{
    const struct {
        int foreign;
        int expected;
    } cases[] = {
        {0, 0}, {1, 1}, {-1, -1}, {-108, -108},    // the four pass unchanged
        {-128, 1}, {-12100, -108},                 // cancel and out-of-memory of lower layers
        {2, -1}, {-2, -1}, {108, -1}, {-12099, -1}, // anything else is a failure
    };
    for (const auto& c : cases)
        EXPECT_EQ(BVResult(c.foreign).Code(), c.expected) << "foreign code " << c.foreign;
    EXPECT_EQ(BVResult().Code(), 0);
}

} // namespace
