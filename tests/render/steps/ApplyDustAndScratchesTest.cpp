/*
 * Draws dust and scratches on a test picture and checks that the result depends on the settings
 * and the seed, but not on how the picture is tiled or which vector instructions draw it. The
 * helpers make a fresh picture, draw on it through one view per tile and return the whole, so two
 * runs can be compared sample by sample. Further tests check the numbers behind specks and
 * scratches, the effect of the amount, and the progress reports.
 */
#include <gtest/gtest.h>

#include <string>

#include "parameters/ParameterCodes.h"
#include "render/FilmStepHarness.h"
#include "render/steps/ApplyDustAndScratches.h"
#include "render/steps/ApplyDustAndScratchesInternal.h"
#include "support/RecordingProgressSink.h"

namespace {

using namespace ParameterCodes;

// Large enough for specks of about a pixel and scratches about 4 pixels wide.
const IntRect Picture(0, 0, 320, 200);

// The fixed default seed makes separate calls draw the same dirt, so runs that differ only in
// tiling can be compared exactly.
ParameterMap DirtParameters(int dust, int scratches, int seed = 11)
{
    return FilmDefaults({{DustAmount, dust}, {ScratchAmount, scratches}, {RandomSeed, seed}});
}

template <typename T>
Image<T> Picture8Or16OrFloat()
{
    if constexpr (std::is_same_v<T, float>)
        return MakeTestPicture(Picture);
    else
        return MakeTestPictureOf<T>(Picture);
}

// The tile run: dust is drawn on each tile's own view of the output, no margin needed.
template <typename T>
Image<T> Dirty(ParameterMap parameters, unsigned tileCount, ProgressUpdateSink* progress = nullptr)
{
    NeverAborts never;
    const RenderContext<T> context = MakeStepContext<T>(Picture, parameters, never);
    Image<T> result = Picture8Or16OrFloat<T>();
    for (const IntRect& tile : Picture.SplitIntoTiles(tileCount)) {
        // The view shares its samples with result, so drawing on it changes the picture that is
        // returned. It keeps picture coordinates, which lets dirt continue across tile edges.
        Image<T> view(result, tile);
        ApplyDustAndScratches(context, progress, view);
    }
    return result;
}

// Counts pixels and not samples: the break leaves the channel loop at the first difference, so a
// speck that alters all three channels adds 1. Both images must cover Picture.
template <typename T>
int ChangedPixels(const Image<T>& a, const Image<T>& b)
{
    int changed = 0;
    for (int y = Picture.top; y < Picture.bottom; ++y)
        for (int x = Picture.left; x < Picture.right; ++x)
            for (int channel = 0; channel < 3; ++channel)
                if (a.PixelAddress(x, y)[channel] != b.PixelAddress(x, y)[channel]) {
                    ++changed;
                    break;
                }
    return changed;
}

template <typename T>
class ApplyDustAndScratchesTyped : public ::testing::Test
{
};
using SampleTypes = ::testing::Types<unsigned char, unsigned short, float>;
TYPED_TEST_SUITE(ApplyDustAndScratchesTyped, SampleTypes);

TYPED_TEST(ApplyDustAndScratchesTyped, SameDirtInEveryTilingAndForEverySeedItsOwn)
{
    using T = TypeParam;
    const Image<T> clean = Picture8Or16OrFloat<T>();
    const struct
    {
        int dust, scratches;
    } cases[] = {{0, 0}, {60, 0}, {0, 80}, {100, 100}};
    for (const auto& c : cases) {
        const Image<T> whole = Dirty<T>(DirtParameters(c.dust, c.scratches), 1);
        // The picture must stay identical exactly when both amounts are 0. This also keeps the
        // tiling comparison below from passing because nothing was drawn.
        EXPECT_EQ(SameSamples(whole, clean), c.dust == 0 && c.scratches == 0) << c.dust << ", " << c.scratches;
        for (unsigned tiles : {4u, 9u})
            EXPECT_TRUE(SameSamples(whole, Dirty<T>(DirtParameters(c.dust, c.scratches), tiles)))
                << tiles << " tiles, " << c.dust << ", " << c.scratches;
        if (c.dust != 0 || c.scratches != 0) {
            // The default seed is 11, so 12 must place the dirt differently.
            EXPECT_FALSE(SameSamples(whole, Dirty<T>(DirtParameters(c.dust, c.scratches, 12), 1))) << "another seed";
        }
    }
}

// The picture drawn tile by tile with the given instructions: tiles whose widths leave
// every count of pixels in a row's last group of lanes, one a single column wide.
template <typename T>
Image<T> DirtyWith(VectorInstructions instructions, ParameterMap parameters)
{
    NeverAborts never;
    const RenderContext<T> context = MakeStepContext<T>(Picture, parameters, never);
    Image<T> result = Picture8Or16OrFloat<T>();
    // The four tiles cover the picture without overlap: a strip 61 rows high, then widths of 37, 1
    // and 282 below it. An overlap would put dirt on the same pixels twice.
    for (const IntRect& tile : {IntRect(0, 0, 320, 61), IntRect(0, 61, 37, 200), IntRect(37, 61, 38, 200),
                                IntRect(38, 61, 320, 200)}) {
        Image<T> view(result, tile);
        ApplyDustAndScratchesWith(instructions, context, nullptr, view);
    }
    return result;
}

// The plain drawing is the reference. It is first compared with the clean picture, since two
// versions that both drew nothing would match as well.
template <typename T>
void ExpectPlainDirt(VectorInstructions instructions)
{
    SCOPED_TRACE(testing::Message() << sizeof(T) << "-byte samples");
    const struct
    {
        int dust, scratches, seed;
    } cases[] = {{60, 0, 11}, {0, 80, 12}, {100, 100, 13}};
    for (const auto& c : cases) {
        const ParameterMap parameters = DirtParameters(c.dust, c.scratches, c.seed);
        const Image<T> plain = DirtyWith<T>(VectorInstructions::Plain, parameters);
        EXPECT_FALSE(SameSamples(plain, Picture8Or16OrFloat<T>())) << c.dust << ", " << c.scratches;
        EXPECT_TRUE(SameSamples(DirtyWith<T>(instructions, parameters), plain)) << c.dust << ", " << c.scratches;
    }
}

class ApplyDustAndScratchesVectors : public testing::TestWithParam<VectorInstructions>
{
};

TEST_P(ApplyDustAndScratchesVectors, DrawThePlainSamples)
{
    const VectorInstructions instructions = GetParam();
    // The skip has to come before any drawing, because running instructions the processor lacks
    // would end the whole test program. GTEST_SKIP returns from the test body.
    if (!ProcessorHas(instructions))
        GTEST_SKIP() << "this processor has no " << VectorInstructionsName(instructions) << " instructions";
    ExpectPlainDirt<unsigned char>(instructions);
    ExpectPlainDirt<unsigned short>(instructions);
    ExpectPlainDirt<float>(instructions);
}

INSTANTIATE_TEST_SUITE_P(Wider, ApplyDustAndScratchesVectors,
                         testing::Values(VectorInstructions::Avx2, VectorInstructions::Avx512),
                         [](const testing::TestParamInfo<VectorInstructions>& info) {
                             // The name becomes part of the test's name, so it has to be unique
                             // and consist of letters, digits and underscores.
                             return std::string(VectorInstructionsName(info.param));
                         });

TEST(ApplyDustAndScratches, WorkedNumbersOfSpecksAndScratches)
{
    // From amount 10 to 100 the threshold falls from 1.08 to 0.9 and the gain rises from 1.62 to
    // 2.7. A fineness of 0.5 halves 1.62 to 0.81, while 5.0 does not raise it, so the factor stops
    // at 1.
    const struct
    {
        float amount, fine, threshold, gain;
    } specks[] = {
        {100, 5.0f, 0.9f, 2.7f},
        {10, 5.0f, 1.08f, 1.62f},
        {10, 0.5f, 1.08f, 0.81f}, // specks finer than a pixel weaken in proportion
    };
    for (const auto& c : specks) {
        EXPECT_FLOAT_EQ(DustSpeckThreshold(c.amount), c.threshold) << c.amount;
        EXPECT_NEAR(DustSpeckGain(c.amount, c.fine), c.gain, 1e-5f) << c.amount << ", " << c.fine;
    }

    // With a width of 4 the shortest scratches are all 28 long, the longest lie between 40 and
    // 196, and widths lie between 2 and 6. Seeds of 0 and below have to keep these ranges too.
    const float width = 4.0f;
    for (int seed : {0, 1, 77, -5}) {
        const ScratchShapes shortest = ShapeScratches(seed, width, 0.0f);
        const ScratchShapes longest = ShapeScratches(seed, width, 1.0f);
        for (int i = 0; i < 3; ++i) {
            EXPECT_FLOAT_EQ(shortest.length[i], 7.0f * width) << "seed " << seed << ", scratch " << i;
            EXPECT_GE(longest.length[i], 10.0f * width) << "seed " << seed << ", scratch " << i;
            EXPECT_LE(longest.length[i], 49.0f * width) << "seed " << seed << ", scratch " << i;
            // Both calls use the same seed, so the widths must match exactly; a length setting
            // that shifted the random sequence would break this.
            EXPECT_EQ(longest.width[i], shortest.width[i]) << "the length does not change the widths";
            EXPECT_GE(longest.width[i], 0.5f * width);
            EXPECT_LE(longest.width[i], 1.5f * width);
        }
    }
}

TEST(ApplyDustAndScratches, MoreDustMeansMoreSpecks)
{
    const Image<unsigned char> clean = MakeTestPictureOf<unsigned char>(Picture);
    const int some = ChangedPixels(Dirty<unsigned char>(DirtParameters(10, 0), 1), clean);
    const int many = ChangedPixels(Dirty<unsigned char>(DirtParameters(100, 0), 1), clean);
    EXPECT_GT(some, 0);
    // Ten times the amount must change more than twice as many pixels. The check above rules out a
    // comparison with 0.
    EXPECT_GT(many, 2 * some);
}

TEST(ApplyDustAndScratches, EachPassReportsOverItsShareOfTheBar)
{
    struct ProgressCase
    {
        int dust, scratches;
        double firstPassEnd;
        size_t reports;
    };
    // Each pass reports once per row, so with a single tile 200 rows give 200 reports for one pass
    // and 400 for two.
    const int rows = Picture.Height();
    const ProgressCase cases[] = {
        {0, 0, 0.0, 0},                      // both ranges stay at their start
        {50, 0, 1.0, size_t(rows)},          // dust alone takes the whole bar
        {0, 50, 1.0, size_t(rows)},          // scratches alone likewise
        {50, 50, 0.5, size_t(2 * rows)},     // dust the first half, scratches the second
    };
    for (const ProgressCase& c : cases) {
        RecordingProgressSink progress;
        Dirty<unsigned short>(DirtParameters(c.dust, c.scratches), 1, &progress);
        // The assertion stops the test on a wrong count, because the lines below index into the
        // reports.
        ASSERT_EQ(progress.reports.size(), c.reports) << c.dust << ", " << c.scratches;
        // Without reports there is no last element to read.
        if (c.reports == 0)
            continue;
        // This is the last row of the first pass: with both kinds of dirt, report 199 stands at
        // 0.5 and report 399 at 1. With one kind, it is also the final report.
        EXPECT_DOUBLE_EQ(progress.reports[rows - 1], c.firstPassEnd);
        EXPECT_DOUBLE_EQ(progress.reports.back(), 1.0);
        EXPECT_TRUE(std::is_sorted(progress.reports.begin(), progress.reports.end()));
    }
}

} // namespace
