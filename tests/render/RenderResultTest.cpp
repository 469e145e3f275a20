/*
 * Pins down how render results combine: BVResult folds a foreign code onto one of four values, and
 * ReduceRenderResult then merges part results one at a time into a running total. The second test
 * feeds each mix of parts through Fold in every order.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "imaging/BVResult.h"
#include "render/ReduceRenderResult.h"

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

int Fold(std::vector<int> parts)
{
    BVResult total;
    for (int part : parts)
        ReduceRenderResult(total, BVResult(part));
    return total.Code();
}

TEST(ReduceRenderResultTest, RanksOutOfMemoryOverFailureOverAbortOverSuccessInEveryOrder)
{
    const struct {
        std::vector<int> parts;
        int expected;
    } cases[] = {
        {{}, 0},
        {{0, 0}, 0},
        {{0, 1}, 1},
        {{1, -1}, -1},
        {{0, 1, -1, -108}, -108},
        {{-1, -1, 1}, -1},
    };
    for (auto c : cases) {
        // next_permutation reaches all orders only from the sorted one, so the copy is sorted
        // first. The do loop also runs once for the empty list.
        std::sort(c.parts.begin(), c.parts.end());
        do {
            EXPECT_EQ(Fold(c.parts), c.expected);
        } while (std::next_permutation(c.parts.begin(), c.parts.end()));
    }
}

} // namespace
