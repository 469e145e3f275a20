/*
 * Tests the tables behind the grain and dust noise and the evaluations that read them. The
 * spectrum cases build a spectrum and compare its weights, lattice values and permutation with
 * values worked out independently or from a second build. The noise cases then evaluate points and
 * rebuild the expected result from those same tables, first at lattice points, where slopes
 * vanish, and then inside cells. The last cases compare ways of summing dust octaves, by lanes,
 * cut short or with shared axes, which must agree to the bit. Grain needs its permutation built by
 * a separate call before evaluation; dust gets everything from one build.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numeric>
#include <vector>

#include "imaging/model/RandomNumberGenerator.h"
#include "render/noise/DustSpectrum.h"
#include "render/noise/EvaluateDustNoise.h"
#include "render/noise/EvaluateGrainNoise.h"
#include "render/noise/GrainSpectrum.h"

namespace {

// A request of 0 lets the builder drop negligible octaves, while a positive request fixes the
// count. The expected weights add up to 1 over the octaves kept, and an empty list means that none
// are.
struct OctaveCase {
    float persistence;
    int requested;
    std::vector<double> expectedWeights; // before the factor 1.33
};

// Weights are powers of the persistence divided by their sum: for 0.5 they are 1 to 1/16 over
// 31/16, so the first is 16/31. What is left after a drop is normalised again, as 0.4 shows with
// 1.624 in place of 1.6496. Asking for five octaves at 0.25 keeps even the last weight, about
// 0.003. At 3.0 the first weight is 1/121, and counting ends there although the fifth would be
// 81/121.
const OctaveCase OctaveCases[] = {
    {0.5f, 0, {16.0 / 31, 8.0 / 31, 4.0 / 31, 2.0 / 31, 1.0 / 31}},
    // The fifth weight (0.0256 / 1.6496) is negligible.
    {0.4f, 0, {1 / 1.624, 0.4 / 1.624, 0.16 / 1.624, 0.064 / 1.624}},
    // The fourth (0.0117) is negligible; three remain, normalised again.
    {0.25f, 0, {1 / 1.3125, 0.25 / 1.3125, 0.0625 / 1.3125}},
    {1.0f, 0, {0.2, 0.2, 0.2, 0.2, 0.2}},
    {0.5f, 3, {4.0 / 7, 2.0 / 7, 1.0 / 7}},
    {0.5f, 2, {2.0 / 3, 1.0 / 3}},
    {0.25f, 5, {1 / 1.33203125, 0.25 / 1.33203125, 0.0625 / 1.33203125, 0.015625 / 1.33203125, 0.00390625 / 1.33203125}},
    // Beyond about 2.04 even the first weight is negligible: no octave, no noise.
    {3.0f, 0, {}},
};

void ExpectWeights(int count, const float* weights, const OctaveCase& c)
{
    // The fatal check leaves this helper at once, so the loop below cannot read past the end of
    // the expected weights. The calling test still goes on to its next case.
    ASSERT_EQ(count, static_cast<int>(c.expectedWeights.size())) << "persistence " << c.persistence;
    for (int i = 0; i < count; ++i)
        EXPECT_NEAR(weights[i], c.expectedWeights[static_cast<std::size_t>(i)] * 1.33, 2e-6) << c.persistence << " " << i;
}

TEST(GrainSpectrumTest, OctaveWeightsFollowThePersistence)
{
    for (const OctaveCase& c : OctaveCases) {
        GrainSpectrum spectrum;
        BuildGrainSpectrum(spectrum, 2.0f, 2.0f, 1.0f, 7, c.persistence, 1.0f, c.requested);
        ExpectWeights(spectrum.octaveCount, spectrum.octaveWeights, c);
        EXPECT_FLOAT_EQ(spectrum.persistence, c.persistence);
    }
}

// Dust runs through the same table as grain, so a change to the octave rule in one of them alone
// shows up here.
TEST(DustSpectrumTest, OctaveWeightsFollowThePersistence)
{
    for (const OctaveCase& c : OctaveCases) {
        DustSpectrum spectrum;
        BuildDustSpectrum(spectrum, 2.0f, 2.0f, 1.0f, 7, c.persistence, 1.0f, c.requested);
        ExpectWeights(spectrum.octaveCount, spectrum.weights, c);
    }
}

// Spectra are remembered between builds: one built right after another that differs in a
// single argument must still be built from its own arguments.
TEST(DustSpectrumTest, EachArgumentMakesItsOwnSpectrum)
{
    struct Recipe
    {
        float sizeX, sizeY, amplitude;
        int seed;
        float persistence, frequencyScale;
        int octaves;
    };
    // The base comes first among the variants as well, to cover a build repeated with identical
    // arguments. Each other row changes one argument.
    const Recipe base{40.0f, 10.0f, 0.5f, 91, 0.6f, 1.0f, 0};
    const Recipe variants[] = {
        base,
        {41.0f, 10.0f, 0.5f, 91, 0.6f, 1.0f, 0},
        {40.0f, 11.0f, 0.5f, 91, 0.6f, 1.0f, 0},
        {40.0f, 10.0f, 0.25f, 91, 0.6f, 1.0f, 0},
        {40.0f, 10.0f, 0.5f, 92, 0.6f, 1.0f, 0},
        {40.0f, 10.0f, 0.5f, 91, 0.3f, 1.0f, 0},
        {40.0f, 10.0f, 0.5f, 91, 0.6f, 2.0f, 0},
        {40.0f, 10.0f, 0.5f, 91, 0.6f, 1.0f, 2},
        // -0 sizes give cells turned the other way, not those of +0.
        {-0.0f, 10.0f, 0.5f, 91, 0.6f, 1.0f, 0},
        {0.0f, 10.0f, 0.5f, 91, 0.6f, 1.0f, 0},
    };
    // Shares only seed 92 with one of the variants; sizes, amplitude, persistence and octave count
    // all differ. It serves as the reference showing that the permutation and the values depend on
    // the seed alone.
    DustSpectrum seedOnly;
    BuildDustSpectrum(seedOnly, 1.0f, 1.0f, 1.0f, 92, 1.0f, 1.0f, 1);
    for (const Recipe& r : variants) {
        // Building the base again before every variant makes the latest remembered spectrum one
        // that differs in a single argument, the case in which a careless match would hand back
        // the wrong one.
        DustSpectrum before;
        BuildDustSpectrum(before, base.sizeX, base.sizeY, base.amplitude, base.seed, base.persistence,
                          base.frequencyScale, base.octaves);
        DustSpectrum spectrum;
        BuildDustSpectrum(spectrum, r.sizeX, r.sizeY, r.amplitude, r.seed, r.persistence, r.frequencyScale,
                          r.octaves);
        SCOPED_TRACE(testing::Message() << r.sizeX << " " << r.sizeY << " " << r.amplitude << " " << r.seed << " "
                                        << r.persistence << " " << r.frequencyScale << " " << r.octaves);
        // The expected value repeats the division in the same order, so it can be compared
        // exactly: size 40 at scale 2 gives 1 / 20. For sizes of -0 and +0 it gives minus and plus
        // infinity, which differ although the sizes themselves compare equal.
        EXPECT_EQ(spectrum.frequencyX, 1.0f / (r.sizeX / r.frequencyScale));
        EXPECT_EQ(spectrum.frequencyY, 1.0f / (r.sizeY / r.frequencyScale));
        EXPECT_EQ(spectrum.amplitude, r.amplitude);
        EXPECT_EQ(spectrum.persistence, r.persistence);
        float weights[MaximumOctaves];
        EXPECT_EQ(spectrum.octaveCount, ComputeOctaveWeights(r.persistence, r.octaves, weights));
        const bool sameSeed = r.seed == base.seed;
        // Comparing the equality with sameSeed checks both directions: another size or persistence
        // must leave the permutation alone, and another seed must change it.
        EXPECT_EQ(std::equal(std::begin(spectrum.permutation), std::end(spectrum.permutation),
                             std::begin(before.permutation)),
                  sameSeed);
        EXPECT_EQ(spectrum.values == before.values, sameSeed);
        if (!sameSeed) {
            EXPECT_TRUE(std::equal(std::begin(spectrum.permutation), std::end(spectrum.permutation),
                                   std::begin(seedOnly.permutation)));
            EXPECT_EQ(spectrum.values, seedOnly.values);
        }
    }
}

TEST(GrainSpectrumTest, TablesAreBoundedShuffledAndRepeatForASeed)
{
    const float amplitude = 2.0f;
    GrainSpectrum first;
    BuildGrainSpectrum(first, 3.0f, 6.0f, amplitude, 1234, 0.5f, 2.0f, 0);
    for (std::size_t i = 0; i < 516; ++i) {
        EXPECT_LE(std::fabs(first.gradientX[i]), amplitude);
        EXPECT_LE(std::fabs(first.gradientY[i]), amplitude);
        EXPECT_LE(std::fabs(first.valueOffset[i]), amplitude / 2);
    }
    // Unit angles: the entries' squares average half the amplitude squared.
    const double meanSquare =
        std::inner_product(first.gradientX.begin(), first.gradientX.end(), first.gradientX.begin(), 0.0) / 516;
    // At amplitude 2 the expected mean is 4 / 2 = 2.
    EXPECT_NEAR(meanSquare, amplitude * amplitude / 2, 0.3);
    // The scale divides the sizes: 3 / 2 gives the cell width of 1.5, and 6 / 2 gives a cell
    // height of 3, stored as its inverse.
    EXPECT_FLOAT_EQ(first.cellWidth, 1.5f);
    EXPECT_FLOAT_EQ(first.inverseCellHeight, 1.0f / 3.0f);
    EXPECT_FLOAT_EQ(first.octaveOffsets[4][1], 277.7f);

    GrainSpectrum again;
    BuildGrainSpectrum(again, 3.0f, 6.0f, amplitude, 1234, 0.5f, 2.0f, 0);
    EXPECT_EQ(first.gradientX, again.gradientX);
    EXPECT_EQ(first.gradientY, again.gradientY);
    EXPECT_EQ(first.valueOffset, again.valueOffset);

    GrainSpectrum other;
    BuildGrainSpectrum(other, 3.0f, 6.0f, amplitude, 1235, 0.5f, 2.0f, 0);
    EXPECT_NE(first.gradientX, other.gradientX);
    // The two gradient tables come from separate draws; equal tables would tie the slope along y
    // to the slope along x.
    EXPECT_NE(first.gradientX, first.gradientY);
}

// The lattice values the spectrum must hold, as a sorted list per table: for every pair
// of entries the generator draws three angles 2 pi u (gradient x, gradient y, constant
// term), each u narrowed to a float and the product narrowed again.
std::vector<std::vector<float>> ExpectedLatticeValues(int seed, float amplitude)
{
    constexpr double TwoPi = 6.283185307179586;
    // The constant term gets half the amplitude, which is why its table is bounded by amplitude /
    // 2.
    const float scales[3] = {amplitude, amplitude, amplitude * 0.5f};
    std::vector<std::vector<float>> tables(3);
    RandomNumberGenerator random(seed);
    for (int i = 0; i < GrainSpectrum::DefaultTableSize / 2; ++i) {
        // The table loop has to be the inner one: each round takes one draw for gradient x, one
        // for gradient y and one for the constant term. Filling one table after another would give
        // the same draws to the wrong tables.
        for (int table = 0; table < 3; ++table) {
            const float u = static_cast<float>(random.NextDouble(1.0));
            const float angle = static_cast<float>(static_cast<double>(u) * TwoPi);
            tables[table].push_back(std::cos(angle) * scales[table]);
            tables[table].push_back(std::sin(angle) * scales[table]);
        }
    }
    // The spectrum shuffles its tables, so positions cannot be compared. Sorting both sides checks
    // that exactly the same values are present, each as often as expected.
    for (std::vector<float>& table : tables)
        std::sort(table.begin(), table.end());
    return tables;
}

// Takes its argument by value, so the spectrum's own table keeps its order.
std::vector<float> Sorted(std::vector<float> values)
{
    std::sort(values.begin(), values.end());
    return values;
}

TEST(GrainSpectrumTest, LatticeValuesAreSinesAndCosinesOfWholeTurnsOfTheDraws)
{
    // Seeds whose draws include an angle that a turn a hair longer than 2 pi rounds to the
    // next float: 31 is the grain seed of a photo whose own seed is 0.
    for (const int seed : {31, 131, 1234}) {
        GrainSpectrum spectrum;
        BuildGrainSpectrum(spectrum, 2.0f, 2.0f, 1.0f, seed, 0.5f, 1.0f, 0);
        const std::vector<std::vector<float>> expected = ExpectedLatticeValues(seed, 1.0f);
        // The comparison has no tolerance: one angle rounded to the neighbouring float can change
        // a cosine or sine and fail the seed.
        EXPECT_EQ(Sorted(spectrum.gradientX), expected[0]) << "seed " << seed;
        EXPECT_EQ(Sorted(spectrum.gradientY), expected[1]) << "seed " << seed;
        EXPECT_EQ(Sorted(spectrum.valueOffset), expected[2]) << "seed " << seed;
    }
}

TEST(GrainSpectrumTest, PermutationShufflesEveryEntryWithItsCornerIndex)
{
    GrainSpectrum spectrum;
    BuildGrainPermutation(spectrum, 99);
    std::vector<int> sorted = spectrum.permutation;
    std::sort(sorted.begin(), sorted.end());
    for (int i = 0; i < GrainSpectrum::PermutationSize; ++i) {
        // After sorting, entry i must be i, so each number from 0 up to the table size occurs
        // exactly once, with no gap and no duplicate.
        EXPECT_EQ(sorted[static_cast<std::size_t>(i)], i);
        // The remainder brings a permutation entry into the range of the lattice tables: 1000
        // becomes 488. The largest result is 511, and the 516 entries leave room for the channels
        // read just after it.
        EXPECT_EQ(spectrum.cornerIndex[static_cast<std::size_t>(i)], spectrum.permutation[static_cast<std::size_t>(i)] % 512);
    }
    GrainSpectrum again;
    BuildGrainPermutation(again, 99);
    EXPECT_EQ(spectrum.permutation, again.permutation);
}

GrainSpectrum MakeGrain(int seed, float size, int octaves, float persistence = 0.5f)
{
    GrainSpectrum spectrum;
    // The permutation is filled by a call of its own. Evaluation reads it together with the
    // gradient tables, so a spectrum without this step is fit only for checking weights and
    // tables.
    BuildGrainPermutation(spectrum, seed);
    BuildGrainSpectrum(spectrum, size, size, 1.0f, seed, persistence, 1.0f, octaves);
    return spectrum;
}

TEST(GrainNoiseTest, ALatticePointOfOneOctaveGivesItsCornersConstantTerms)
{
    const GrainSpectrum spectrum = MakeGrain(31, 1.0f, 1);
    for (int x : {-8193, -1, 0, 5, 8191, 9000}) {
        for (int y : {-3, 0, 12}) {
            float noise[3];
            EvaluateGrainNoise(spectrum, static_cast<float>(x), static_cast<float>(y), noise);
            // Masking with 8191 wraps coordinates, negative ones included: -8193, -1 and 8191 all
            // become 8191, and 9000 becomes 808. The masked y is then combined with the permuted x
            // by exclusive or to find the corner. Since the size is 1, whole coordinates have no
            // offset from their corner, the gradients add nothing and the constant term is left.
            const int h = spectrum.cornerIndex[static_cast<std::size_t>(
                spectrum.permutation[static_cast<std::size_t>(x & 8191)] ^ (y & 8191))];
            // The three channels read neighbouring entries from h on. The single octave has weight
            // 1 times 1.33, and constant terms stay within 0.5, so the result is at most 0.665 and
            // the clamp does not alter it.
            for (int m = 0; m < 3; ++m)
                EXPECT_FLOAT_EQ(noise[m], std::clamp(1.33f * spectrum.valueOffset[static_cast<std::size_t>(h + m)], -1.0f, 1.0f))
                    << x << ", " << y << " channel " << m;
        }
    }
}

TEST(GrainNoiseTest, IsBoundedSmoothAtLargeSizesAndSilentWithoutOctaves)
{
    const GrainSpectrum coarse = MakeGrain(5, 16.0f, 0);
    float previous[3];
    EvaluateGrainNoise(coarse, -50.0f, 3.0f, previous);
    float largestStep = 0.0f;
    float largestValue = 0.0f;
    for (int x = -49; x < 200; ++x) {
        float noise[3];
        EvaluateGrainNoise(coarse, static_cast<float>(x), 3.0f, noise);
        for (int m = 0; m < 3; ++m) {
            EXPECT_LE(std::fabs(noise[m]), 1.0f);
            largestStep = std::max(largestStep, std::fabs(noise[m] - previous[m]));
            largestValue = std::max(largestValue, std::fabs(noise[m]));
            previous[m] = noise[m];
        }
    }
    // Noise that is zero everywhere would pass the bound above, so the values must also be shown
    // to move.
    EXPECT_GT(largestValue, 0.2f);
    EXPECT_LT(largestStep, largestValue / 2) << "neighbouring pixels of a coarse grain must be close";

    // Persistence 3 leaves no octave at all, as in the weight table.
    const GrainSpectrum silent = MakeGrain(5, 2.0f, 0, 3.0f);
    // The array starts at 1 so that the zeros below prove the evaluation writes its output even
    // when there is nothing to sum.
    float noise[3] = {1.0f, 1.0f, 1.0f};
    EvaluateGrainNoise(silent, 10.0f, 20.0f, noise);
    EXPECT_EQ(noise[0], 0.0f);
    EXPECT_EQ(noise[2], 0.0f);
}

// The persistence is fixed at 0.5, so a request of 0 octaves gives five.
DustSpectrum MakeDust(int seed, float sizeX, float sizeY, int octaves, float amplitude = 1.0f)
{
    DustSpectrum spectrum;
    BuildDustSpectrum(spectrum, sizeX, sizeY, amplitude, seed, 0.5f, 1.0f, octaves);
    return spectrum;
}

float Dust(const DustSpectrum& spectrum, float x, float y)
{
    const float point[2] = {x, y};
    return EvaluateDustNoise(spectrum, point);
}

TEST(DustNoiseTest, ALatticePointOfOneOctaveGivesItsCornerValue)
{
    const DustSpectrum spectrum = MakeDust(77, 1.0f, 1.0f, 1, 4.0f);
    for (int x : {-4097, -1, 0, 3, 4095, 5000}) {
        for (int y : {-2, 0, 9}) {
            // The wrap here is 4096 cells, half that of grain: -4097 and -1 both become 4095, and
            // 5000 becomes 904.
            const int h = spectrum.valueIndex[spectrum.permutation[x & 4095] ^ (y & 4095)];
            // The factor 3 is three quarters of the amplitude of 4. Together with 1.33 this makes
            // 0.9975 of the amplitude.
            EXPECT_FLOAT_EQ(Dust(spectrum, x, y), 1.33f * 3.0f * spectrum.values[static_cast<std::size_t>(h)])
                << x << ", " << y;
        }
    }
}

// Inside a cell each corner adds a slope whose sign its index picks: indices from 128 on
// slope down along x, odd ones down along y.
TEST(DustNoiseTest, CornersSlopeByTheirIndex)
{
    const DustSpectrum spectrum = MakeDust(5, 1.0f, 1.0f, 1, 100.0f);
    // The cubic fade at a quarter of a cell is 0.0625 * 2.5 = 0.15625. The test point has the same
    // offset on both axes, so one fade serves both.
    const float fade = 0.25f * 0.25f * (3.0f - 2.0f * 0.25f);
    auto corner = [&](int i, int j, float ex, float ey) {
        const int h = spectrum.valueIndex[spectrum.permutation[i & 4095] ^ (j & 4095)];
        // Index 130 slopes down along x and up along y, giving value - ex + ey, while index 5
        // gives value + ex - ey.
        return spectrum.values[static_cast<std::size_t>(h)] + (h < 128 ? ex : -ex) + (h % 2 == 1 ? -ey : ey);
    };
    for (int i : {-7, 0, 3, 40}) {
        for (int j : {-2, 0, 11}) {
            // The offsets run from each corner to the point, so they are 0.25 from the near corner
            // and -0.75 from the far one. A wrong sign would still pass at lattice points, where
            // the offsets are zero.
            const float c00 = corner(i, j, 0.25f, 0.25f);
            const float c10 = corner(i + 1, j, -0.75f, 0.25f);
            const float c01 = corner(i, j + 1, 0.25f, -0.75f);
            const float c11 = corner(i + 1, j + 1, -0.75f, -0.75f);
            const float top = c00 + fade * (c10 - c00);
            const float bottom = c01 + fade * (c11 - c01);
            // The corners are blended along x first and then along y. The factor 75 is three
            // quarters of the amplitude of 100.
            EXPECT_NEAR(Dust(spectrum, i + 0.25f, j + 0.25f), 1.33f * 75.0f * (top + fade * (bottom - top)), 1e-4f)
                << i << ", " << j;
        }
    }
}

TEST(DustNoiseTest, RepeatsForASeedAndStaysWithinTheAmplitude)
{
    const DustSpectrum a = MakeDust(3, 5.0f, 5.0f, 0, 0.5f);
    const DustSpectrum b = MakeDust(3, 5.0f, 5.0f, 0, 0.5f);
    const DustSpectrum c = MakeDust(4, 5.0f, 5.0f, 0, 0.5f);
    EXPECT_EQ(a.values, b.values);
    int differences = 0;
    float largest = 0.0f;
    for (int y = -20; y < 20; ++y) {
        for (int x = -20; x < 20; ++x) {
            const float value = Dust(a, x * 1.5f, y * 0.5f);
            EXPECT_EQ(value, Dust(b, x * 1.5f, y * 0.5f));
            EXPECT_LE(std::fabs(value), 0.5f);
            largest = std::max(largest, std::fabs(value));
            differences += value != Dust(c, x * 1.5f, y * 0.5f);
        }
    }
    EXPECT_GT(largest, 0.2f);
    // This asks for seven eighths of the 1600 points to differ, leaving room for chance agreement.
    EXPECT_GT(differences, 1400);
}

TEST(DustNoiseTest, UnequalSizesStreakAlongTheLargerOne)
{
    // One pixel is 1/60 of a cell along x but half a cell along y, so the noise should change far
    // more slowly along x. One octave keeps finer ones from blurring the ratio.
    const DustSpectrum spectrum = MakeDust(21, 60.0f, 2.0f, 1);
    double alongX = 0.0;
    double alongY = 0.0;
    for (int y = 0; y < 60; ++y) {
        for (int x = 0; x < 60; ++x) {
            const float here = Dust(spectrum, x, y);
            alongX += std::fabs(Dust(spectrum, x + 1.0f, y) - here);
            alongY += std::fabs(Dust(spectrum, x, y + 1.0f) - here);
        }
    }
    EXPECT_LT(alongX * 5, alongY);
}

} // namespace

// The scratches stop summing a streak once the octaves left cannot lift it past their
// threshold; that is only sound if DustOctavesReach bounds what those octaves add. The
// points include cell middles (offsets of one half, where the gradients reach furthest)
// and the lane-by-lane sum, with its corners remembered from group to group, must match
// the one-point noise bit for bit.
TEST(DustNoiseTest, OctavesLeftAddNoMoreThanTheirReach)
{
    struct ReachCase
    {
        float sizeX, sizeY, amplitude, persistence;
        int seed;
    };
    const ReachCase cases[] = {{40.0f, 3.0f, 0.5f, 0.7f, 3}, {9.0f, 9.0f, 1.0f, 1.0f, -8}, {300.0f, 1.5f, 0.5f, 0.3f, 21}};
    for (const ReachCase& c : cases) {
        DustSpectrum spectrum;
        BuildDustSpectrum(spectrum, c.sizeX, c.sizeY, c.amplitude, c.seed, c.persistence, 1.0f, 0);
        // Holds the largest share of the reach actually used, over all stopping points of one
        // case.
        double closest = 0.0;
        // Remembers the corners of cells whole groups share, from group to group.
        DustCornerCache cache(spectrum);
        // Starts at 1 and ends before the octave count, so at least one octave is summed and at
        // least one is left for the reach to bound.
        for (int done = 1; done < spectrum.octaveCount; ++done) {
            const double reach = DustOctavesReach(spectrum, done);
            for (int j = -60; j < 60; ++j)
                for (int i = -60; i < 60; i += LaneCount) {
                    // Columns are a quarter of a cell apart and rows half a cell, both starting
                    // from a middle. With size 40, i + k = 1 gives x = 30, three quarters into its
                    // cell.
                    FloatLanes x;
                    for (int k = 0; k < LaneCount; ++k)
                        x[k] = static_cast<float>(i + k) * c.sizeX * 0.25f + 0.5f * c.sizeX;
                    const FloatLanes y = Splat<FloatLanes>(static_cast<float>(j) * c.sizeY * 0.5f + 0.5f * c.sizeY);
                    FloatLanes full;
                    FloatLanes partial;
                    // The sum returns true when it runs through all octaves and false when the
                    // callback stops it. This full sum takes its corners from the cache; the
                    // partial one below looks them up directly.
                    ASSERT_TRUE(SumDustOctaves(
                        spectrum, x, y, full, [](int, const FloatLanes&) { return false; }, cache));
                    // A stopped sum must still leave what it has gathered in partial, because the
                    // difference below is taken from it.
                    ASSERT_FALSE(SumDustOctaves(
                        spectrum, x, y, partial, [done](int octaves, const FloatLanes&) { return octaves == done; },
                        [&](int, const LatticeCell<FloatLanes>& cell) { return DustCornersOf(spectrum, cell); }));
                    for (int k = 0; k < LaneCount; ++k) {
                        const float single[2] = {x[k], y[k]};
                        // The lane sum is not held within the amplitude but the one-point noise
                        // is, so the clamp is applied here before the exact comparison.
                        ASSERT_EQ(std::clamp(full[k], -c.amplitude, c.amplitude), EvaluateDustNoise(spectrum, single));
                        // Subtracting in double keeps the comparison itself from adding a
                        // single-precision rounding error to the octaves' share.
                        const double added = std::fabs(static_cast<double>(full[k]) - partial[k]);
                        ASSERT_LE(added, reach) << "octaves from " << done << " at " << x[k] << ", " << y[k];
                        closest = std::max(closest, added / reach);
                    }
                }
        }
        // A bound far above what the octaves ever add would rarely let a sum stop early.
        EXPECT_GT(closest, 0.5) << c.sizeX;
    }
}

// A row's pixels may share their columns' and the row's lattice axes, worked out once,
// and must then sum to the very bits each point gives, stopping where it stops: across
// sub-pixel and wide cells, negative and far coordinates.
TEST(DustNoiseTest, AxesSharedAlongARowGiveEachPointsOwnSum)
{
    const struct
    {
        float sizeX, sizeY;
        int octaves;
        int left, top;
    } cases[] = {
        {19.9f, 19.9f, 0, 0, 0}, {0.7f, 0.7f, 0, -37, -11}, {150.0f, 150.0f, 3, 5997, 3999}, {3.3f, 41.0f, 5, -4001, 1234},
    };
    for (const auto& c : cases) {
        const DustSpectrum spectrum = MakeDust(29, c.sizeX, c.sizeY, c.octaves);
        for (int y = c.top; y < c.top + 9; ++y) {
            // Holds one axis per octave for the whole row, as a plain float, since every pixel of
            // the row has the same y. In DustOctaveAxis the second argument picks the direction, 1
            // for y and 0 for x.
            LatticeAxis<float> down[MaximumOctaves];
            for (int o = 0; o < spectrum.octaveCount; ++o)
                down[o] = DustOctaveAxis(spectrum, 1, o, static_cast<float>(y));
            for (int x = c.left; x < c.left + 64; x += LaneCount) {
                FloatLanes columns;
                for (int k = 0; k < LaneCount; ++k)
                    columns[k] = static_cast<float>(x + k);
                // The column axes hold a lane for each pixel of the group and depend on x alone.
                LatticeAxis<FloatLanes> across[MaximumOctaves];
                for (int o = 0; o < spectrum.octaveCount; ++o)
                    across[o] = DustOctaveAxis(spectrum, 0, o, columns);
                const auto cornersOf = [&](int, const LatticeCell<FloatLanes>& cell) {
                    return DustCornersOf(spectrum, cell);
                };
                // Each octave count is tried as the stopping point, so a difference in any octave
                // shows at the first sum that includes it.
                for (int stopAfter = 1; stopAfter <= spectrum.octaveCount; ++stopAfter) {
                    const auto stop = [stopAfter](int done, const FloatLanes&) { return done == stopAfter; };
                    FloatLanes shared;
                    FloatLanes own;
                    const bool sharedComplete =
                        SumDustOctavesAlongRow(spectrum, across, down, shared, stop, cornersOf);
                    const bool ownComplete = SumDustOctaves(spectrum, columns, Splat<FloatLanes>(static_cast<float>(y)),
                                                            own, stop, cornersOf);
                    // The two results are compared with each other rather than with a fixed value,
                    // so the test does not depend on what a stop after the last octave reports.
                    ASSERT_EQ(sharedComplete, ownComplete);
                    // Comparing bytes is stricter than comparing values: 0 and -0 are equal as
                    // floats but differ in their bits.
                    for (int k = 0; k < LaneCount; ++k)
                        ASSERT_EQ(std::memcmp(&shared[k], &own[k], sizeof(float)), 0)
                            << c.sizeX << " at " << x + k << ", " << y << " after " << stopAfter;
                }
            }
        }
    }
}
