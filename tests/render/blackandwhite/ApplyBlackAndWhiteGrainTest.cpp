/*
 * Runs the grain step on flat and varied grey pictures and compares the results sample by sample
 * or by their largest difference. Parameters come from GrainParameters, pictures from GreyPicture,
 * and Grained joins the two under a seed and a tile count. The checks cover the size of the grain,
 * its tone ranges, its limits and its independence from tiling.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

#include "parameters/ParameterCodes.h"
#include "render/FilmStepHarness.h"
#include "render/blackandwhite/ApplyBlackAndWhiteGrain.h"
#include "render/blackandwhite/ConvertToMonochrome.h"
#include "support/RecordingProgressSink.h"

namespace {

using namespace ParameterCodes;

// 183 by 96 pixels from (-13, 5), so a pixel's coordinates differ from its place in the buffer.
const IntRect Picture(-13, 5, 170, 101);

ParameterMap GrainParameters(std::initializer_list<std::pair<int, QVariant>> changes = {})
{
    ParameterMap parameters = BlackAndWhiteDefaults({{GrainStrength, 100.0}, {AutomaticGrainSize, false},
                                                     {AbsoluteGrainSize, 2.5}, {GrainRoughness, 50}});
    // The changes go in last and replace the values above, and a code listed twice keeps its later
    // value.
    for (const auto& change : changes)
        parameters.insert(change.first, change.second);
    return parameters;
}

// A grey picture: the test picture's first channel, or one value everywhere.
Image<float> GreyPicture(const std::function<float(int, int)>& grey)
{
    Image<float> picture(MonochromeLayout(RgbLayout), Picture);
    for (int y = Picture.top; y < Picture.bottom; ++y)
        for (int x = Picture.left; x < Picture.right; ++x)
            picture.PixelAddress(x, y)[0] = grey(x, y);
    return picture;
}

Image<float> VariedGrey()
{
    const Image<float> colour = MakeTestPicture(Picture);
    return GreyPicture([&](int x, int y) { return colour.PixelAddress(x, y)[0]; });
}

// The map is taken by value because the context keeps a pointer to it; the copy lives until the
// render is done.
Image<float> Grained(ParameterMap parameters, const Image<float>& picture, int seed = 7, unsigned tiles = 1,
                     ProgressUpdateSink* progress = nullptr)
{
    NeverAborts never;
    const RenderContext<unsigned char> context = MakeStepContext<unsigned char>(Picture, parameters, never, 1.0, seed);
    // With a margin of 0 a tile sees no neighbouring pixels, while the context describes the whole
    // picture for every tile.
    return RunInTiles(picture, tiles, 0,
                      [&](Image<float>& work) { ApplyBlackAndWhiteGrain(context, progress, work); });
}

TEST(ApplyBlackAndWhiteGrain, NoStrengthLeavesThePictureAloneAndReportsNothing)
{
    const Image<float> picture = VariedGrey();
    // Strength counts as none in three ways: set to 0, left at the default, or absent from an
    // empty map.
    for (const ParameterMap& parameters : {GrainParameters({{GrainStrength, 0.0}}), BlackAndWhiteDefaults(), ParameterMap()}) {
        RecordingProgressSink progress;
        EXPECT_TRUE(SameSamples(Grained(parameters, picture, 7, 1, &progress), picture));
        EXPECT_TRUE(progress.reports.empty());
    }
}

// "Midtone" 35 at full strength and the middle roughness moves a midtone grey by at most
// 0.35 * 0.3 * |noise| = 0.105.
TEST(ApplyBlackAndWhiteGrain, AMidtoneMovesByItsAmountTimesTheGain)
{
    const Image<float> picture = GreyPicture([](int, int) { return 0.5f; });
    const Image<float> grained = Grained(GrainParameters(), picture);
    double largest = MaxDifference(grained, picture);
    // The small allowance is for float rounding; the lower bound below keeps a step that does
    // nothing from passing.
    EXPECT_LE(largest, 0.105 + 1e-6);
    EXPECT_GT(largest, 0.03) << "the grain barely shows";
}

TEST(ApplyBlackAndWhiteGrain, EachToneRangeActsOnItsOwnGrey)
{
    struct Case {
        float grey;
        int ownCode;
    };
    const Case cases[] = {{0.0f, GrainShadow}, {0.5f, GrainMidtone}, {1.0f, GrainHighlight}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.grey);
        const Image<float> picture = GreyPicture([&](int, int) { return c.grey; });
        // First the other two ranges are at full and the grey's own at 0: an unchanged picture
        // proves that they carry no weight at all at this grey.
        ParameterMap others = GrainParameters({{GrainShadow, 100.0}, {GrainMidtone, 100.0}, {GrainHighlight, 100.0}});
        others.insert(c.ownCode, 0.0);
        EXPECT_TRUE(SameSamples(Grained(others, picture), picture));
        // The grey's own code appears twice here, first as 0 and then as 100; the later entry
        // wins.
        const ParameterMap own = GrainParameters({{GrainShadow, 0.0}, {GrainMidtone, 0.0}, {GrainHighlight, 0.0}, {c.ownCode, 100.0}});
        EXPECT_GT(MaxDifference(Grained(own, picture), picture), 0.03);
    }
    // A quarter grey lies halfway between shadows and midtones: each counts half.
    const Image<float> quarter = GreyPicture([](int, int) { return 0.25f; });
    // Both renders use the same seed and so the same noise, which makes equal weights show as
    // equal largest differences. The move stays within 0.5 * 0.3 = 0.15, so a grey of 0.25 never
    // reaches the clamp at 0.
    const double shadowsOnly = MaxDifference(
        Grained(GrainParameters({{GrainShadow, 100.0}, {GrainMidtone, 0.0}, {GrainHighlight, 0.0}}), quarter), quarter);
    const double midtonesOnly = MaxDifference(
        Grained(GrainParameters({{GrainShadow, 0.0}, {GrainMidtone, 100.0}, {GrainHighlight, 0.0}}), quarter), quarter);
    EXPECT_NEAR(shadowsOnly, midtonesOnly, 1e-6);
}

// Greys the lens effects pushed far out get no grain but are still brought into 0..1;
// nothing leaves the step outside it.
TEST(ApplyBlackAndWhiteGrain, EveryGreyLeavesWithinZeroToOne)
{
    const ParameterMap strong =
        GrainParameters({{GrainStrength, 200.0}, {GrainShadow, 100.0}, {GrainHighlight, 100.0}, {GrainRoughness, 100}});
    // For a negative odd x the remainder is -1, which still counts as true, so the columns
    // alternate across x = 0 as well. The expected picture uses the same test: -0.7 becomes 0 and
    // 1.7 becomes 1, exactly.
    const Image<float> extremes = GreyPicture([](int x, int) { return x % 2 ? -0.7f : 1.7f; });
    const Image<float> clamped = GreyPicture([](int x, int) { return x % 2 ? 0.0f : 1.0f; });
    EXPECT_TRUE(SameSamples(Grained(strong, extremes), clamped));
    const Image<float> grained = Grained(strong, VariedGrey());
    const float* first = grained.Data();
    // The range spans the whole buffer, pixels times channels, not just one row.
    const float* last = first + Picture.Width() * Picture.Height() * grained.layout.totalChannels;
    EXPECT_GE(*std::min_element(first, last), 0.0f);
    EXPECT_LE(*std::max_element(first, last), 1.0f);
}

TEST(ApplyBlackAndWhiteGrain, TheSeedDecidesTheGrainNotTheTiling)
{
    const Image<float> picture = VariedGrey();
    const ParameterMap parameters = GrainParameters({{PushProcessing, 1.5}});
    const Image<float> whole = Grained(parameters, picture, 11);
    // Makes sure there is grain to compare; otherwise the equalities below would hold for an
    // untouched picture too.
    EXPECT_GT(MaxDifference(whole, picture), 0.01);
    for (unsigned tiles : {2u, 7u, 30u})
        EXPECT_TRUE(SameSamples(Grained(parameters, picture, 11, tiles), whole)) << tiles << " tiles";
    // A repeat with the same seed must match exactly, so no state may carry over from one run to
    // the next.
    EXPECT_TRUE(SameSamples(Grained(parameters, picture, 11), whole));
    EXPECT_FALSE(SameSamples(Grained(parameters, picture, 12), whole));
}

} // namespace
