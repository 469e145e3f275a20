#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "render/noise/FBMField.h"

namespace {

// The field as the black-and-white grain builds it: 256 gradients, amplitude 1, quintic
// fade, cells of the grain size, octaves halving in weight.
FBMField<float> GrainField(int seed, float cell)
{
    FBMField<float> field(false, 0, 0, 256, seed);
    field.Initialize(cell, cell, 1.0f, seed, 1.0f, true);
    field.SetOctaves(0.5f);
    return field;
}

float At(const FBMField<float>& field, float x, float y)
{
    const float point[2] = {x, y};
    return field.GetValue(point);
}

TEST(FBMFieldTest, FiveOctavesOfFallingWeight)
{
    const FBMField<float> field = GrainField(1, 2.0f);
    ASSERT_EQ(field.OctaveCount(), 5);
    // 1, 1/2, 1/4, 1/8, 1/16 normalised, all kept, normalised again and scaled by 1.33.
    const float expected[] = {0.6865f, 0.3432f, 0.1716f, 0.0858f, 0.0429f};
    for (int k = 0; k < 5; ++k)
        EXPECT_NEAR(field.OctaveAmplitudes()[k], expected[k], 1e-4f) << "octave " << k;
}

TEST(FBMFieldTest, ASeedAlwaysGivesTheSameFieldAndAnotherSeedAnother)
{
    const FBMField<float> field = GrainField(42, 3.0f);
    const FBMField<float> again = GrainField(42, 3.0f);
    const FBMField<float> other = GrainField(43, 3.0f);
    int differing = 0;
    for (int y = -20; y < 20; y += 3)
        for (int x = -20; x < 60; x += 7) {
            EXPECT_EQ(At(field, float(x), float(y)), At(again, float(x), float(y))) << x << ", " << y;
            differing += At(field, float(x), float(y)) != At(other, float(x), float(y));
        }
    EXPECT_GT(differing, 100);
}

// The grain asks for integer pixels one at a time, tests and callers for floats or four
// points at once: every form must give the same value of the same point.
TEST(FBMFieldTest, EveryFormOfAPointGivesTheSameValue)
{
    const FBMField<float> field = GrainField(9, 2.5f);
    const int xs[4] = {-4097, -1, 0, 8191};
    const int ys[4] = {3, -250, 77, 0};
    float fourFromInts[4];
    float fourFromFloats[4];
    const float fxs[4] = {float(xs[0]), float(xs[1]), float(xs[2]), float(xs[3])};
    const float fys[4] = {float(ys[0]), float(ys[1]), float(ys[2]), float(ys[3])};
    field.GetValues4(xs, ys, fourFromInts);
    field.GetValues4(fxs, fys, fourFromFloats);
    for (int i = 0; i < 4; ++i) {
        const int point[2] = {xs[i], ys[i]};
        const float single = At(field, fxs[i], fys[i]);
        EXPECT_EQ(field.GetValue(point), single) << i;
        EXPECT_EQ(fourFromInts[i], single) << i;
        EXPECT_EQ(fourFromFloats[i], single) << i;
        EXPECT_EQ(field.Fractal(field.ColumnAxes(fxs[i]), field.RowAxes(fys[i])), single) << i;
    }
}

// Grain must have no seams: walking in small steps across many cells of every octave
// (negative coordinates and the tables' wrap at 4096 cells included), neighbouring values
// stay close, while the field as a whole still varies over its whole range.
TEST(FBMFieldTest, ContinuousAcrossEveryOctavesCellsAndBounded)
{
    const float cell = 1.5f;
    const FBMField<float> field = GrainField(5, cell);
    // The finest octave's cells are a sixteenth of a grain: 1/64 of one is a small step.
    const float step = cell / 16.0f / 64.0f;
    for (float start : {-6200.0f, -3.0f, 6130.0f}) {
        float previous = At(field, start, 0.37f);
        float lowest = previous;
        float highest = previous;
        float largestJump = 0.0f;
        for (int i = 1; i < 20000; ++i) {
            const float value = At(field, start + step * float(i), 0.37f);
            largestJump = std::max(largestJump, std::fabs(value - previous));
            lowest = std::min(lowest, value);
            highest = std::max(highest, value);
            previous = value;
        }
        SCOPED_TRACE(start);
        EXPECT_LT(largestJump, 0.02f);
        EXPECT_GE(lowest, -1.0f);
        EXPECT_LE(highest, 1.0f);
        EXPECT_GT(highest - lowest, 0.5f) << "the noise barely moves";
    }
}

} // namespace
