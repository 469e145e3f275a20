/*
 * Checks the grain step from its parameters to its samples: how strength, tone shares and push
 * processing become amounts, when a picture must stay unchanged, and that a seed gives the same
 * grain however the picture is tiled. The picture tests go through Grained, which makes a test
 * picture, runs the step and returns the result. The vector tests use ExpectPlainSamples instead,
 * which renders each tile with plain instructions first, then with the way under test, and demands
 * equal samples.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "imaging/color/RgbToHsv.h"
#include "parameters/ParameterCodes.h"
#include "render/FilmStepHarness.h"
#include "render/framework/PlainVectorsOnly.h"
#include "render/steps/ApplyGrain.h"
#include "render/steps/ApplyGrainInternal.h"
#include "render/steps/GrainTones.h"

namespace {

using namespace ParameterCodes;

const IntRect Picture(0, 0, 157, 103);

// Automatic sizing is off, so the grain size is a known 2.5 for every test that starts here.
ParameterMap GrainParameters(double strength, int colourVariation = 20)
{
    return FilmDefaults({{GrainStrength, strength},
                         {GrainColorVariation, colourVariation},
                         {AutomaticGrainSize, false},
                         {AbsoluteGrainSize, 2.5}});
}

// The picture is made to the context's scaled rectangle, which shrinks as inverseScale grows, so a
// caller must take the bounds from the result and not from Picture.
Image<float> Grained(ParameterMap parameters, int seed, unsigned tileCount = 1, double inverseScale = 1.0)
{
    NeverAborts never;
    const RenderContext<unsigned char> context =
        MakeStepContext<unsigned char>(Picture, parameters, never, inverseScale, seed);
    const Image<float> picture = MakeTestPicture(context.scaledFilterRect);
    return RunInTiles(picture, tileCount, 0, [&](Image<float>& work) { ApplyGrain(context, nullptr, work); });
}

TEST(ApplyGrain, AmountsAndRoughnessFromTheParameters)
{
    struct AmountCase
    {
        double push;
        float shadows, midtones, highlights, roughness;
    };
    // Strength 50: the tone percents 25, 35 and 10 give 0.125, 0.175 and 0.05; push
    // processing adds 0.2 x push / 3 to each tone share and 0.3 x push / 3 to the roughness.
    const AmountCase cases[] = {
        {0.0, 0.125f, 0.175f, 0.05f, 0.5f},
        {1.5, 0.175f, 0.225f, 0.1f, 0.65f},
        {-3.0, 0.025f, 0.075f, 0.0f, 0.2f},
    };
    // Push acts on a tone share before the strength scales it: push 1.5 gives the shadows (0.25 +
    // 0.1) x 0.5 = 0.175. At push -3 the highlights would reach (0.1 - 0.2) x 0.5 = -0.05 and are
    // held at 0.
    for (const AmountCase& c : cases) {
        ParameterMap parameters = GrainParameters(50);
        parameters[PushProcessing] = c.push;
        EXPECT_NEAR(GetShadowGrainAmount(parameters), c.shadows, 1e-6f) << c.push;
        EXPECT_NEAR(GetMidtoneGrainAmount(parameters), c.midtones, 1e-6f) << c.push;
        EXPECT_NEAR(GetHighlightGrainAmount(parameters), c.highlights, 1e-6f) << c.push;
        EXPECT_NEAR(GetGrainRoughness(parameters), c.roughness, 1e-6f) << c.push;
    }
}

TEST(ApplyGrain, NoAmountLeavesThePictureAlone)
{
    ParameterMap noTones = GrainParameters(80);
    for (int code : {GrainShadow, GrainMidtone, GrainHighlight})
        noTones[code] = 0.0;
    // Three ways to have no grain: no strength, strength without a tone to act on, and an empty
    // map that lacks even the defaults.
    const ParameterMap cases[] = {GrainParameters(0), noTones, ParameterMap()};
    for (const ParameterMap& parameters : cases)
        EXPECT_TRUE(SameSamples(Grained(parameters, 7), MakeTestPicture(Picture)));
}

TEST(ApplyGrain, RepeatsForASeedWhateverTheTiling)
{
    const ParameterMap parameters = GrainParameters(80);
    const Image<float> whole = Grained(parameters, 7);
    // Without this check the comparisons below would also pass for a step that does nothing.
    EXPECT_FALSE(SameSamples(whole, MakeTestPicture(Picture)));
    EXPECT_TRUE(SameSamples(whole, Grained(parameters, 7))) << "a second render";
    for (unsigned tiles : {4u, 7u})
        EXPECT_TRUE(SameSamples(whole, Grained(parameters, 7, tiles))) << tiles << " tiles";
    EXPECT_FALSE(SameSamples(whole, Grained(parameters, 8))) << "another seed";
}

TEST(ApplyGrain, WithoutColourVariationOnlyBrightnessChanges)
{
    const Image<float> picture = MakeTestPicture(Picture);
    const Image<float> grained = Grained(GrainParameters(100, 0), 3);
    int changed = 0;
    for (int y = Picture.top; y < Picture.bottom; y += 2)
        for (int x = Picture.left; x < Picture.right; x += 2) {
            float before[3];
            float after[3];
            RgbToHsv<float>(picture.PixelAddress(x, y), before);
            RgbToHsv<float>(grained.PixelAddress(x, y), after);
            // Pixels without a change prove nothing, and a brightness of 0 or 1 may have been cut
            // off at the limit, which loses the hue and saturation.
            if (after[2] == before[2] || after[2] <= 0.0f || after[2] >= 1.0f)
                continue;
            ++changed;
            EXPECT_NEAR(after[0], before[0], 1e-4f) << x << ", " << y;
            EXPECT_NEAR(after[1], before[1], 1e-4f) << x << ", " << y;
        }
    // Makes sure the skips above leave enough to judge: the grid holds 79 x 52 = 4108 pixels.
    EXPECT_GT(changed, 1000);
}

TEST(ApplyGrain, GrainFinerThanAPixelIsWeaker)
{
    // A preview at a quarter of the size: a 2.5-pixel grain covers 0.625 of a pixel, so
    // the amounts shrink by that fraction instead of the noise aliasing.
    const ParameterMap parameters = GrainParameters(100);
    auto meanChange = [&](double inverseScale) {
        const Image<float> grained = Grained(parameters, 5, 1, inverseScale);
        const IntRect rect = grained.Bounds();
        const Image<float> picture = MakeTestPicture(rect);
        double total = 0.0;
        for (int y = rect.top; y < rect.bottom; ++y)
            for (int x = rect.left; x < rect.right; ++x)
                total += std::fabs(grained.PixelAddress(x, y)[1] - picture.PixelAddress(x, y)[1]);
        return total / (double(rect.Width()) * rect.Height());
    };
    // The amounts should fall to 2.5 / 4 = 0.625 of their size; the bound of 0.8 leaves room
    // because the two renders cover different pixels.
    EXPECT_LT(meanChange(4.0), 0.8 * meanChange(1.0));
}

// Widths that leave every count of pixels in the last group, tiles off the picture's
// origin, a pixel with alpha before its colour, and exactly grey rows (drawn hues).
constexpr PixelLayout AlphaFirst{0, 3, true, 1, 0, 4};
struct VectorCase
{
    IntRect tile;
    const PixelLayout* layout;
    int colourVariation;
};
const VectorCase VectorCases[] = {
    {IntRect(0, 0, 37, 11), &RgbLayout, 20},
    {IntRect(-13, 5, 26, 19), &RgbLayout, 60},
    {IntRect(101, 40, 140, 47), &AlphaFirst, 40},
    {IntRect(3, 3, 5, 9), &RgbLayout, 100},
};

// Holds each way of grain to the plain version's samples, case by case.
void ExpectPlainSamples(const std::function<void(const RenderContext<unsigned char>&, Image<float>&)>& grain)
{
    for (const VectorCase& c : VectorCases) {
        ParameterMap parameters = GrainParameters(90, c.colourVariation);
        NeverAborts never;
        const RenderContext<unsigned char> context = MakeStepContext<unsigned char>(Picture, parameters, never, 1.0, 11);
        Image<float> picture = MakeTestPicture(c.tile, *c.layout);
        // Copies the first sample over the other two in the top row; a grey pixel has no hue of
        // its own, so this row takes the path that draws one.
        for (int x = c.tile.left; x < c.tile.right; ++x)
            for (int channel = 1; channel < 3; ++channel)
                picture.PixelAddress(x, c.tile.top)[channel] = picture.PixelAddress(x, c.tile.top)[0];
        Image<float> plain = CopyOf(picture);
        ApplyGrainWith(VectorInstructions::Plain, context, nullptr, plain);
        EXPECT_FALSE(SameSamples(plain, picture)) << c.tile.left << ", " << c.tile.top;
        Image<float> grained = CopyOf(picture);
        grain(context, grained);
        // There is no tolerance: the wider versions must round to the same samples as the plain
        // one.
        EXPECT_TRUE(SameSamples(grained, plain)) << c.tile.left << ", " << c.tile.top;
    }
}

TEST(ApplyGrain, TheStepGivesThePlainSamplesWithTheWiderVectorsOnOrOff)
{
    const auto step = [](const RenderContext<unsigned char>& context, Image<float>& work) {
        ApplyGrain(context, nullptr, work);
    };
    {
        // Holds the step to plain vectors until the block ends; the call after the block then runs
        // without that limit.
        const PlainVectorsOnly plainOnly;
        EXPECT_EQ(WidestVectorInstructions(), VectorInstructions::Plain);
        ExpectPlainSamples(step);
    }
    ExpectPlainSamples(step);
}

class ApplyGrainVectors : public testing::TestWithParam<VectorInstructions>
{
};

TEST_P(ApplyGrainVectors, GiveThePlainSamples)
{
    const VectorInstructions instructions = GetParam();
    // Running instructions the processor lacks would end the whole test program, so this must come
    // before the first render.
    if (!ProcessorHas(instructions))
        GTEST_SKIP() << "this processor has no " << VectorInstructionsName(instructions) << " instructions";
    ExpectPlainSamples([instructions](const RenderContext<unsigned char>& context, Image<float>& work) {
        ApplyGrainWith(instructions, context, nullptr, work);
    });
}

INSTANTIATE_TEST_SUITE_P(Wider, ApplyGrainVectors, testing::Values(VectorInstructions::Avx2, VectorInstructions::Avx512),
                         [](const testing::TestParamInfo<VectorInstructions>& info) {
                             // GoogleTest accepts only letters, digits and underscores here, and
                             // no two names may be alike.
                             return std::string(VectorInstructionsName(info.param));
                         });

} // namespace
