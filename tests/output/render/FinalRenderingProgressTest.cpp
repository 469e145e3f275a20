/*
 * Checks how fractions reported for a tile, directly or through a stage's ProgressRange, become
 * one overall value in thousandths. Each tile owns a share of the bar equal to its part of the
 * total area, and a reported fraction fills the current tile's share on top of the earlier tiles'
 * shares.
 */
#include <gtest/gtest.h>

#include <vector>

#include "imaging/model/ProgressRange.h"
#include "output/render/FinalRenderingProgress.h"
#include "render/framework/RenderStageTaskProgress.h"

namespace {

TEST(FinalRenderingProgressTest, TilesShareTheBarByAreaAndTheValueNeverFalls)
{
    // Areas 3 and 1: weights 0.75 and 0.25.
    FinalRenderingProgress progress({IntRect(0, 0, 3, 1), IntRect(3, 0, 4, 1)});
    const struct {
        int tile; // -1: stay on the current tile
        double fraction;
        int expected;
    } steps[] = {
        {-1, 0.5, 375},
        {-1, 0.0, 375}, // a fresh sink reporting 0 again changes nothing
        {1, 0.0, 750},
        {-1, 0.5, 875},
        {-1, 0.25, 875},
        {-1, 1.0, 1000},
    };
    // One object runs through all the steps, so their order matters: on tile 1, 0.5 gives 0.75 +
    // 0.5 * 0.25 = 875 thousandths, and the later 0.25 would give 812.5 but must leave 875.
    for (const auto& step : steps) {
        if (step.tile >= 0)
            progress.SetCurrentTile(step.tile);
        progress.Update(step.fraction);
        EXPECT_EQ(progress.Progress(), step.expected) << "tile " << step.tile << " fraction " << step.fraction;
    }
}

TEST(FinalRenderingProgressTest, RoundsToTheNearestThousandthHalvesUp)
{
    const struct {
        double fraction;
        int expected;
    } cases[] = {{0.0004, 0}, {0.0005, 1}, {0.0006, 1}, {0.9994, 999}, {1.0, 1000}};
    for (const auto& c : cases) {
        // A new object per case keeps an earlier, higher value from hiding a lower one. Its single
        // tile has weight 1, so 0.0005 is half a thousandth and rounds to 1.
        FinalRenderingProgress progress({IntRect(0, 0, 10, 10)});
        progress.Update(c.fraction);
        EXPECT_EQ(progress.Progress(), c.expected) << c.fraction;
    }
}

TEST(FinalRenderingProgressTest, StageRangesOfTheirWeightMapTaskFractionsIntoTheTile)
{
    // Two stages of weights 0 and 1: the first gets [0, 0] and cannot move the bar.
    FinalRenderingProgress progress({IntRect(0, 0, 10, 10), IntRect(10, 0, 20, 10)});
    ProgressRange setup(&progress, 0.0, 0.0);
    ProgressRange main(&progress, 0.0, 1.0);
    setup.Update(1.0);
    EXPECT_EQ(progress.Progress(), 0);
    // Half of the first of two equal tiles: 0.5 * 0.5 gives 250.
    main.Update(0.5);
    EXPECT_EQ(progress.Progress(), 250);

    RenderStageTaskProgress task;
    EXPECT_EQ(task.Fraction(), 0.0);
    task.Update(0.625);
    EXPECT_EQ(task.Fraction(), 0.625);
}

} // namespace
