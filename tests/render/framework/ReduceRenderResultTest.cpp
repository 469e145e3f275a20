/*
 * Folds the results of parallel tasks into one and checks that the most severe wins, whatever
 * order they arrive in.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "imaging/model/BVResult.h"
#include "render/framework/ReduceRenderResult.h"

namespace {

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
        // next_permutation reaches every order only from a sorted start; an empty list still gets
        // one pass.
        std::sort(c.parts.begin(), c.parts.end());
        do {
            EXPECT_EQ(Fold(c.parts), c.expected);
        } while (std::next_permutation(c.parts.begin(), c.parts.end()));
    }
}

} // namespace
