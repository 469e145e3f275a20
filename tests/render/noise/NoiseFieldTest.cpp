/*
 * Tests a lattice noise field from its table of shuffled values up to the bounded result, then its
 * seeds, its scaling and its wrap. A field is constructed first and then given cell size,
 * amplitude and fade by Initialize; values are read only after both steps. MakeField does this for
 * the fields that do not wrap, while the wrapping case builds its own because it needs extents.
 * Cells of size 1 put whole coordinates on lattice points, which the lattice and continuity cases
 * rely on.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "render/noise/NoiseField.h"

namespace {

constexpr int TableSize = 256;

NoiseField<float> MakeField(int seed, float cell, float amplitude, float scale = 1.0f, bool quintic = true)
{
    NoiseField<float> field(false, 0, 0, TableSize, seed);
    field.Initialize(cell, cell, amplitude, seed, scale, quintic);
    return field;
}

float At(const NoiseField<float>& field, float x, float y)
{
    const float point[2] = {x, y};
    return field.GetValue(point);
}

TEST(NoiseFieldTest, GradientTableIsAShuffledEvenRampBeyondTheAmplitude)
{
    const float amplitude = 5.0f;
    const NoiseField<float> field = MakeField(3, 10.0f, amplitude);
    std::vector<float> values = field.Gradients();
    ASSERT_EQ(values.size(), static_cast<std::size_t>(TableSize + 2));
    // This has to come before the sort below, which would hide a table left in ramp order.
    EXPECT_FALSE(std::is_sorted(values.begin(), values.end()));
    std::sort(values.begin(), values.end());
    EXPECT_FLOAT_EQ(values.front(), -1.2f * amplitude);
    EXPECT_FLOAT_EQ(values.back(), 1.2f * amplitude);
    // The 258 values leave 257 gaps, so at amplitude 5 each gap is 12 / 257, about 0.0467.
    const float step = 2.4f * amplitude / (TableSize + 1);
    for (std::size_t i = 1; i < values.size(); ++i)
        EXPECT_NEAR(values[i] - values[i - 1], step, 1e-5f) << i;
}

TEST(NoiseFieldTest, LatticePointsCarryHalfTheirTableValue)
{
    for (bool quintic : {false, true}) {
        const NoiseField<float> field = MakeField(11, 1.0f, 2.0f, 1.0f, quintic);
        const std::vector<float>& g = field.Gradients();
        for (int x : {-4097, -3, 0, 7, 4100}) {
            for (int y : {-2, 0, 5}) {
                const int point[2] = {x, y};
                // Halving and doubling change only a float's exponent at these sizes, so the
                // doubled value must equal a table entry exactly and the search needs no
                // tolerance.
                const float doubled = 2.0f * field.GetRawValue(point);
                EXPECT_NE(std::find(g.begin(), g.end(), doubled), g.end()) << x << ", " << y;
            }
        }
    }
}

TEST(NoiseFieldTest, ValueIsTheRawNoiseHeldWithinTheAmplitude)
{
    const float amplitude = 1.0f;
    const NoiseField<float> field = MakeField(5, 8.0f, amplitude);
    float largestRaw = 0.0f;
    for (int y = -40; y < 40; ++y) {
        for (int x = -40; x < 40; ++x) {
            const int point[2] = {x, y};
            const float raw = field.GetRawValue(point);
            largestRaw = std::max(largestRaw, std::fabs(raw));
            EXPECT_EQ(field.GetValue(point), std::clamp(raw, -amplitude, amplitude));
        }
    }
    // Lattice points reach at most 0.6 amplitudes, half of 1.2, so the excess has to come from
    // pixels inside the cells. With cells of 8 pixels, seven columns in eight lie off the lattice
    // lines.
    EXPECT_GT(largestRaw, amplitude) << "the table reaches 1.2 amplitudes, so the bound must bite somewhere";
}

// Floor and the table masks must treat negative coordinates like positive ones: the field
// is continuous across every lattice line, also below zero and across the 4096-cell wrap.
TEST(NoiseFieldTest, ContinuousAcrossLatticeLinesOnBothSidesOfZero)
{
    for (bool quintic : {false, true}) {
        const NoiseField<float> field = MakeField(8, 1.0f, 1.0f, 1.0f, quintic);
        for (float line : {-4097.0f, -4096.0f, -3.0f, -1.0f, 0.0f, 1.0f, 4095.0f, 4096.0f}) {
            // Floats just above 4096 are about 0.0005 apart, so 1e-3 still lands on either side of
            // the line. With 1e-4 both samples would round to the line itself and the check would
            // compare a point with itself.
            const float epsilon = 1e-3f;
            for (float other : {-2.5f, 0.25f, 3.75f}) {
                EXPECT_NEAR(At(field, line - epsilon, other), At(field, line + epsilon, other), 0.02f)
                    << "x line " << line << (quintic ? " quintic" : " cubic");
                EXPECT_NEAR(At(field, other, line - epsilon), At(field, other, line + epsilon), 0.02f)
                    << "y line " << line << (quintic ? " quintic" : " cubic");
            }
        }
    }
}

TEST(NoiseFieldTest, SameArgumentsGiveTheSameFieldAndOtherSeedsAnother)
{
    const NoiseField<float> a = MakeField(42, 7.0f, 3.0f);
    const NoiseField<float> b = MakeField(42, 7.0f, 3.0f);
    const NoiseField<float> c = MakeField(43, 7.0f, 3.0f);
    int differences = 0;
    for (int y = 0; y < 50; ++y) {
        for (int x = 0; x < 50; ++x) {
            EXPECT_EQ(At(a, x * 0.7f, y * 1.3f), At(b, x * 0.7f, y * 1.3f));
            differences += At(a, x * 0.7f, y * 1.3f) != At(c, x * 0.7f, y * 1.3f);
        }
    }
    // Of the 2500 points some may agree, for instance where both fields are held at the same
    // bound, so four fifths must differ rather than all.
    EXPECT_GT(differences, 2000);
}

TEST(NoiseFieldTest, ScaleShrinksTheCellsForReducedRenders)
{
    // A field at scale 2 at x equals the full-resolution field at 2x.
    const NoiseField<float> full = MakeField(9, 40.0f, 1.0f, 1.0f);
    const NoiseField<float> half = MakeField(9, 40.0f, 1.0f, 2.0f);
    EXPECT_FLOAT_EQ(half.CellWidth(), 20.0f);
    // Both sides sit at the same place in cells: at x = -30, -30 / 20 and -60 / 40 are both -1.5.
    // The y coordinate doubles too, from 11 to 22.
    for (int x = -30; x < 30; x += 7)
        EXPECT_NEAR(At(half, x, 11.0f), At(full, 2.0f * x, 22.0f), 1e-5f) << x;
}

TEST(NoiseFieldTest, AWrappingFieldRepeatsWithAWholeNumberOfCells)
{
    NoiseField<float> field(true, 1000, 600, TableSize, 17);
    field.Initialize(300.0f, 250.0f, 1.0f, 17, 1.0f, true);
    // The extents would hold 1000 / 300 = 3.33 and 600 / 250 = 2.4 cells. Only whole counts let
    // the last cell meet the first, so the field takes 3 and 2 and stretches its cells to 333.33
    // by 300.
    EXPECT_EQ(field.PeriodX(), 3);
    EXPECT_NEAR(field.CellWidth(), 1000.0f / 3.0f, 1e-3f);
    EXPECT_EQ(field.PeriodY(), 2);
    EXPECT_FLOAT_EQ(field.CellHeight(), 300.0f);
    for (int x = -500; x < 1500; x += 123) {
        // A third of 1000 has no exact float, so the repeat is close rather than bit for bit.
        EXPECT_NEAR(At(field, x, 77.0f), At(field, x + 1000.0f, 77.0f), 1e-4f) << x;
        EXPECT_NEAR(At(field, 77.0f, x), At(field, 77.0f, x + 600.0f), 1e-4f) << x;
    }
}

} // namespace
