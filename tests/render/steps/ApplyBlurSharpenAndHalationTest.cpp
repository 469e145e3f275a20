#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstring>
#include <iterator>

#include "parameters/ParameterCodes.h"
#include "render/FilmStepHarness.h"
#include "render/steps/ApplyBlurSharpenAndHalation.h"
#include "render/steps/ApplyBlurSharpenAndHalationInternal.h"
#include "render/steps/ApplyHalation.h"
#include "render/steps/ApplyHalationInternal.h"
#include "render/steps/EffectSizes.h"

namespace {

using namespace ParameterCodes;

const IntRect Picture(0, 0, 160, 120);

struct Optics
{
    int blurOpacity = 0;
    double blurRadius = 5.0;
    int lens = 0;
    double sharpen = 0.0;
    int halation = 0;
    double push = 0.0;
};

ParameterMap OpticsParameters(const Optics& optics)
{
    return FilmDefaults({{BlurOpacity, optics.blurOpacity},
                         {BlurRadius, optics.blurRadius},
                         {BlurLens, optics.lens},
                         {SharpenAmount, optics.sharpen},
                         {HalationOpacity, optics.halation},
                         {PushProcessing, optics.push}});
}

Image<float> ThroughOptics(const Image<float>& picture, const Optics& optics, unsigned tileCount = 1, int margin = 0)
{
    ParameterMap parameters = OpticsParameters(optics);
    NeverAborts never;
    const RenderContext<unsigned char> context = MakeStepContext<unsigned char>(picture.Bounds(), parameters, never);
    return RunInTiles(picture, tileCount, margin,
                      [&](Image<float>& work) { ApplyBlurSharpenAndHalation(context, nullptr, nullptr, work, true); });
}

TEST(ApplyBlurSharpenAndHalation, WorkedStrengthsAndGlow)
{
    const struct
    {
        int opacity;
        double push;
        float strength;
    } strengths[] = {{0, 0.0, 0.0f}, {0, 1.5, 0.3f}, {50, 0.0, 0.5f}, {80, 3.0, 1.0f}, {20, -3.0, 0.0f}};
    for (const auto& c : strengths) {
        Optics optics;
        optics.blurOpacity = c.opacity;
        optics.push = c.push;
        EXPECT_NEAR(GetBlurStrength(OpticsParameters(optics)), c.strength, 1e-6f) << c.opacity << ", " << c.push;
    }

    // Spread 20 puts the threshold at 0.6.
    const struct
    {
        float v, threshold, glow;
    } glows[] = {{0.6f, 0.6f, 0.0f}, {0.5f, 0.6f, 0.0f}, {0.8f, 0.6f, 0.5f}, {1.0f, 0.6f, 1.0f}, {1.3f, 0.6f, 1.0f},
                 {1.0f, 1.0f, 0.0f}}; // a threshold of 1 lets nothing glow
    for (const auto& c : glows)
        EXPECT_NEAR(HalationHighlight(c.v, c.threshold), c.glow, 1e-6f) << c.v << " over " << c.threshold;

    // Four samples at a time, every lane gets the one-sample ramp's bits: at and around the
    // threshold and white, below black, a negative zero and a not-a-number.
    const float samples[] = {
        0.6f, std::nextafter(0.6f, 1.0f), 0.8f, 1.0f, std::nextafter(1.0f, 2.0f), 1.3f, -0.5f, -0.0f, NAN, 0.9999f};
    for (const float threshold : {0.6f, 0.0f, 1.0f})
        for (std::size_t first = 0; first + LaneCount <= std::size(samples); ++first) {
            FloatLanes lanes;
            for (int k = 0; k < LaneCount; ++k)
                lanes[k] = samples[first + static_cast<std::size_t>(k)];
            const FloatLanes ramp = HalationHighlight(lanes, threshold);
            for (int k = 0; k < LaneCount; ++k) {
                const float expected = HalationHighlight(lanes[k], threshold);
                const float actual = ramp[k];
                EXPECT_EQ(std::memcmp(&actual, &expected, sizeof(float)), 0)
                    << lanes[k] << " over " << threshold << ": " << actual << " instead of " << expected;
            }
        }
}

TEST(ApplyBlurSharpenAndHalation, SwitchesDecideWhetherThePictureChanges)
{
    struct SwitchCase
    {
        const char* name;
        Optics optics;
        bool changes;
    };
    Optics pushOnly;
    pushOnly.push = 1.5; // blur strength 0.3 without any blur opacity
    Optics tinySharpen;
    tinySharpen.sharpen = 0.001;
    Optics sharpen;
    sharpen.sharpen = 50.0;
    Optics halation;
    halation.halation = 60;
    const SwitchCase cases[] = {
        {"everything off", Optics(), false},
        {"push processing alone blurs", pushOnly, true},
        {"sharpening of 0.001 or less does nothing", tinySharpen, false},
        {"sharpening", sharpen, true},
        {"halation", halation, true},
    };
    const Image<float> picture = MakeTestPicture(Picture);
    for (const SwitchCase& c : cases)
        EXPECT_EQ(!SameSamples(ThroughOptics(picture, c.optics), picture), c.changes) << c.name;
    // With alpha too: nothing switched on, nothing premultiplied, not a bit changed.
    const Image<float> withAlpha = MakeTestPicture(Picture, RgbaLayout);
    EXPECT_TRUE(SameSamples(ThroughOptics(withAlpha, Optics()), withAlpha));
}

TEST(ApplyBlurSharpenAndHalation, LensConfinesTheBlurToTheEdges)
{
    Optics optics;
    optics.blurOpacity = 100;
    optics.blurRadius = 60.0;
    optics.lens = 100;
    const Image<float> picture = MakeTestPicture(Picture);
    const Image<float> blurred = ThroughOptics(picture, optics);
    // The centre of the picture (distance 0) gets none of the blur.
    const int cx = (Picture.left + Picture.right - 1) / 2;
    const int cy = (Picture.top + Picture.bottom - 1) / 2;
    for (int channel = 0; channel < 3; ++channel)
        EXPECT_EQ(blurred.PixelAddress(cx, cy)[channel], picture.PixelAddress(cx, cy)[channel]);
    EXPECT_FALSE(SameSamples(blurred, picture));

    struct MaskCase
    {
        int lens, x, y;
        float mask;
    };
    const IntRect square(0, 0, 101, 101); // centre (50, 50), unit 50
    const MaskCase masks[] = {
        {0, 50, 50, 1.0f},   // no lens: uniform blur
        {0, 0, 0, 1.0f},
        {100, 50, 50, 0.0f}, // centre: clamp(-0.4) is 0
        {100, 0, 0, 1.0f},   // corner: distance 2 before the offset
        {100, 100, 100, 1.0f},
    };
    for (const MaskCase& c : masks)
        EXPECT_NEAR(LensBlurMask(c.lens, square)(c.x, c.y), c.mask, 1e-6f) << c.lens << " at " << c.x << ", " << c.y;
    const LensBlurMask lens100(100, square);
    float previous = -1.0f;
    for (int x = 50; x <= 100; ++x) {
        const float m = lens100(x, 50);
        EXPECT_GE(m, previous) << "grows toward the edge at " << x;
        previous = m;
    }
    // At fx = 0.6364 the distance term is 0.9 - 0.4 = 0.5, which the curve maps to
    // 1 - q = 0.4: between the two pixels around it.
    EXPECT_LT(lens100(81, 50), 0.4f);
    EXPECT_GT(lens100(82, 50), 0.4f);

    // Four pixels at a time, every lane gets the one-pixel mask's bits, on both sides of
    // the centre and where the clamps hold.
    for (const int lens : {0, 30, 100}) {
        const LensBlurMask mask(lens, square);
        const float fy = mask.RowOffset(13);
        for (int x = -2; x < 103; x += LaneCount) {
            FloatLanes fx;
            for (int k = 0; k < LaneCount; ++k)
                fx[k] = mask.ColumnOffset(x + k);
            const FloatLanes shares = mask.At(fx, Splat<FloatLanes>(fy));
            for (int k = 0; k < LaneCount; ++k) {
                const float expected = mask(x + k, 13);
                const float actual = shares[k];
                EXPECT_EQ(std::memcmp(&actual, &expected, sizeof(float)), 0)
                    << "lens " << lens << " at " << x + k << ": " << actual << " instead of " << expected;
            }
        }
    }
}

TEST(ApplyBlurSharpenAndHalation, OnlyChannelsAboveTheThresholdGlow)
{
    // Spread 20 puts the threshold at 0.6: a picture whose samples all stay at 0.6 or
    // below does not glow at all; one bright pixel lights up its neighbourhood.
    Optics optics;
    optics.halation = 100;
    Image<float> dim(RgbLayout, Picture);
    for (int y = Picture.top; y < Picture.bottom; ++y)
        for (int x = Picture.left; x < Picture.right; ++x)
            for (int channel = 0; channel < 3; ++channel)
                dim.PixelAddress(x, y)[channel] = 0.2f + 0.4f * ((x * 7 + y * 3 + channel) % 11) / 10.0f;
    EXPECT_TRUE(SameSamples(ThroughOptics(dim, optics), dim));

    Image<float> spot = CopyOf(dim);
    std::fill(spot.PixelAddress(80, 60), spot.PixelAddress(80, 60) + 3, 1.0f);
    const Image<float> glowing = ThroughOptics(spot, optics);
    for (int channel = 0; channel < 3; ++channel)
        EXPECT_GT(glowing.PixelAddress(81, 60)[channel], spot.PixelAddress(81, 60)[channel]);
    EXPECT_EQ(glowing.PixelAddress(10, 10)[0], spot.PixelAddress(10, 10)[0]) << "far away nothing glows";
}

TEST(ApplyBlurSharpenAndHalation, TransparentPixelsStayBlack)
{
    // Blurring and sharpening weigh colour by alpha, so a pixel that stays transparent
    // keeps no colour (up to the Gaussian's vanishing tails).
    Optics optics;
    optics.blurOpacity = 70;
    optics.sharpen = 40.0;
    const Image<float> picture = MakeTestPicture(Picture, RgbaLayout);
    const Image<float> result = ThroughOptics(picture, optics);
    for (int y = Picture.top; y < Picture.bottom; ++y)
        for (int x = Picture.left; x < Picture.right; ++x)
            if (result.PixelAddress(x, y)[3] == 0.0f) {
                for (int channel = 0; channel < 3; ++channel)
                    EXPECT_NEAR(result.PixelAddress(x, y)[channel], 0.0f, 1e-30f) << x << ", " << y;
            }
}

TEST(ApplyBlurSharpenAndHalation, TilesWithFourRadiiOfMarginMatchTheWholePicture)
{
    // The Gaussian extends each working image by its edge pixels; with four radii of real
    // neighbours the tiles proper differ from the whole picture only far below what an
    // 8-bit or 16-bit sample can show.
    Optics optics;
    optics.blurOpacity = 60;
    optics.blurRadius = 3.0;
    optics.lens = 40;
    optics.sharpen = 60.0;
    optics.halation = 70;
    const ParameterMap parameters = OpticsParameters(optics);
    const float radii = GetBlurRadiusInPixels(parameters, Picture) + GetSharpenRadiusInPixels(parameters, Picture)
                        + GetHalationRadiusInPixels(parameters, Picture);
    const int margin = static_cast<int>(std::ceil(radii * 4.0f)) + 14;
    const Image<float> picture = MakeTestPicture(Picture);
    const Image<float> whole = ThroughOptics(picture, optics);
    for (unsigned tiles : {4u, 9u})
        EXPECT_LT(MaxDifference(ThroughOptics(picture, optics, tiles, margin), whole), 1.0 / 65536) << tiles << " tiles";
}

// A caller that uses only part of the working image lets the steps after the halation
// skip what cannot reach it; inside that part every float must be what the whole image
// gives, or tiles would change bytes. Radii from the direct kernel's to ones whose reach
// nearly fills the picture, with and without alpha.
TEST(ApplyBlurSharpenAndHalation, ANeededPartGetsTheWholeImagesFloats)
{
    const IntRect picture(0, 0, 480, 360);
    const IntRect needed(200, 150, 300, 210);
    struct Case
    {
        int blurOpacity;
        double blurRadius;
        double sharpen;
        int halation;
        bool alpha;
    };
    const Case cases[] = {
        {70, 5.0, 0.0, 0, false},   {70, 50.0, 0.0, 0, false},  {70, 80.0, 40.0, 0, false},
        {0, 5.0, 80.0, 0, false},   {60, 50.0, 60.0, 70, false}, {60, 50.0, 60.0, 70, true},
    };
    for (const Case& c : cases) {
        Optics optics;
        optics.blurOpacity = c.blurOpacity;
        optics.blurRadius = c.blurRadius;
        optics.sharpen = c.sharpen;
        optics.halation = c.halation;
        ParameterMap parameters = OpticsParameters(optics);
        NeverAborts never;
        const RenderContext<unsigned char> context = MakeStepContext<unsigned char>(picture, parameters, never);
        const Image<float> source = MakeTestPicture(picture, c.alpha ? RgbaLayout : RgbLayout);
        Image<float> whole = CopyOf(source);
        ApplyBlurSharpenAndHalation(context, nullptr, nullptr, whole, true);
        Image<float> part = CopyOf(source);
        ApplyBlurSharpenAndHalation(context, nullptr, nullptr, part, true, needed);
        SCOPED_TRACE(testing::Message() << "blur " << c.blurOpacity << " at " << c.blurRadius << ", sharpen "
                                        << c.sharpen << ", halation " << c.halation << (c.alpha ? ", alpha" : ""));
        EXPECT_FALSE(SameSamples(whole, source));
        EXPECT_TRUE(SameSamples(CopyOf(Image<float>(part, needed)), CopyOf(Image<float>(whole, needed))));
        EXPECT_EQ(part.layout.alphaMode, whole.layout.alphaMode);
    }
}

} // namespace
