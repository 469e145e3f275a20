#include <gtest/gtest.h>

#include <cmath>

#include "parameters/ParameterCodes.h"
#include "render/FilmStepHarness.h"
#include "render/steps/ApplyImageResize.h"
#include "render/steps/ApplyImageResizeInternal.h"
#include "render/steps/EffectSizes.h"

namespace {

using namespace ParameterCodes;

TEST(ApplyImageResize, GeometryCentresTheScaledPicture)
{
    struct GeometryCase
    {
        IntRect picture, working;
        double factor;
        IntRect source, scaledPicture, scaledSource;
        IntPoint offset;
    };
    const GeometryCase cases[] = {
        // Half size: the picture occupies the centre half of the frame.
        {{0, 0, 1000, 800}, {0, 0, 1000, 800}, 0.5, {0, 0, 1000, 800}, {0, 0, 500, 400}, {0, 0, 500, 400}, {250, 200}},
        // Double size: the centre half fills the frame.
        {{0, 0, 1000, 800}, {0, 0, 1000, 800}, 2.0, {0, 0, 1000, 800}, {0, 0, 2000, 1600}, {0, 0, 2000, 1600},
         {-500, -400}},
        // A working image inside the picture reads a ring of 8 more pixels.
        {{0, 0, 1000, 800}, {100, 50, 300, 250}, 1.5, {92, 42, 308, 258}, {0, 0, 1500, 1200}, {138, 63, 462, 387},
         {-250, -200}},
        // Odd differences truncate toward zero.
        {{0, 0, 101, 51}, {0, 0, 101, 51}, 0.5, {0, 0, 101, 51}, {0, 0, 51, 26}, {0, 0, 51, 26}, {25, 12}},
    };
    for (const GeometryCase& c : cases) {
        const ImageResizeGeometry geometry = GetImageResizeGeometry(c.picture, c.working, c.factor);
        EXPECT_EQ(geometry.source, c.source) << c.factor;
        EXPECT_EQ(geometry.scaledPicture, c.scaledPicture) << c.factor;
        EXPECT_EQ(geometry.scaledSource, c.scaledSource) << c.factor;
        EXPECT_EQ(geometry.offset, c.offset) << c.factor;
    }
}

Image<float> Resized(const Image<float>& picture, double factor, unsigned tileCount, int margin)
{
    ParameterMap parameters;
    parameters[ImageResize] = factor;
    NeverAborts never;
    const RenderContext<unsigned char> context = MakeStepContext<unsigned char>(picture.Bounds(), parameters, never);
    return RunInTiles(picture, tileCount, margin, [&](Image<float>& work) { ApplyImageResize(context, work); });
}

TEST(ApplyImageResize, HalfSizeLeavesAnOpaqueBlackSurround)
{
    const IntRect rect(0, 0, 200, 160);
    const Image<float> picture = MakeTestPicture(rect, RgbaLayout);
    const Image<float> resized = Resized(picture, 0.5, 1, 0);
    for (int y = rect.top; y < rect.bottom; ++y)
        for (int x = rect.left; x < rect.right; ++x) {
            const bool inside = x >= 50 && x < 150 && y >= 40 && y < 120;
            const float* pixel = resized.PixelAddress(x, y);
            if (inside) {
                EXPECT_GT(pixel[0] + pixel[1] + pixel[2], 0.0f) << x << ", " << y;
            } else {
                EXPECT_EQ(pixel[0] + pixel[1] + pixel[2], 0.0f) << x << ", " << y;
                EXPECT_EQ(pixel[3], 1.0f) << x << ", " << y;
            }
        }
}

TEST(ApplyImageResize, EnlargingCoversTheWholeFrame)
{
    const IntRect rect(0, 0, 120, 90);
    const Image<float> resized = Resized(MakeTestPicture(rect), 1.5, 1, 0);
    for (int y = rect.top; y < rect.bottom; ++y)
        for (int x = rect.left; x < rect.right; ++x) {
            const float* pixel = resized.PixelAddress(x, y);
            EXPECT_GT(pixel[0] + pixel[1] + pixel[2], 0.0f) << x << ", " << y;
        }
}

TEST(ApplyImageResize, NoResizeOnlySoftensVerySlightly)
{
    const IntRect rect(0, 0, 64, 48);
    const Image<float> picture = MakeTestPicture(rect);
    const Image<float> resized = Resized(picture, 1.0, 1, 0);
    EXPECT_LT(MaxDifference(resized, picture), 2e-3);
    EXPECT_FALSE(SameSamples(resized, picture));
}

TEST(ApplyImageResize, WorkingImagesReachingBeyondTheRenderedRegionStayInBounds)
{
    // When only a region of a larger photo is rendered, a working image can reach past
    // the region (its source ring is then cut by the region) or lie wholly outside it,
    // where no scaled picture reaches: black.
    const IntRect region(0, 0, 100, 80);
    const IntRect photo(-50, -50, 300, 300);
    const IntRect across(90, 70, 130, 100);
    const IntRect outside(200, 200, 220, 230);
    for (double factor : {0.5, 1.0, 1.5}) {
        ParameterMap parameters;
        parameters[ImageResize] = factor;
        NeverAborts never;
        RenderContext<unsigned char> context = MakeStepContext<unsigned char>(photo, parameters, never);
        context.filterRect = context.scaledFilterRect = region;
        Image<float> reaching = MakeTestPicture(across);
        ApplyImageResize(context, reaching);
        Image<float> away = MakeTestPicture(outside);
        ApplyImageResize(context, away);
        for (int y = outside.top; y < outside.bottom; ++y)
            for (int x = outside.left; x < outside.right; ++x)
                for (int channel = 0; channel < 3; ++channel)
                    EXPECT_EQ(away.PixelAddress(x, y)[channel], 0.0f) << factor << " at " << x << ", " << y;
    }
}

TEST(ApplyImageResize, TheSourceRingIsFilledBeforeItIsRead)
{
    // The filter taps of the working image's border pixels reach into the ring of source
    // pixels around it. Memory just freed is handed out again: poisoned with
    // not-a-number, a ring left unwritten would show at the border (the filter's clamp
    // turns not-a-number into white).
    const IntRect picture(0, 0, 120, 90);
    const IntRect working(40, 30, 80, 60);
    const Image<float> source = MakeTestPicture(picture);
    Image<float> work(RgbLayout, working);
    work.CopyFrom(source, working);
    ParameterMap parameters;
    parameters[ImageResize] = 1.0;
    NeverAborts never;
    const RenderContext<unsigned char> context = MakeStepContext<unsigned char>(picture, parameters, never);
    const IntRect ringed = working.Inflated(8);
    PoisonFreedMemory(size_t(ringed.Width()) * ringed.Height() * 3);
    ApplyImageResize(context, work);
    for (int y = working.top; y < working.bottom; ++y)
        for (int x = working.left; x < working.right; ++x)
            for (int channel = 0; channel < 3; ++channel)
                ASSERT_NEAR(work.PixelAddress(x, y)[channel], source.PixelAddress(x, y)[channel], 0.01f) << x << ", " << y;
}

TEST(ApplyImageResize, TilesWithTheResizeMarginJoinWithoutSeams)
{
    // Tiles away from the picture's centre read far from themselves: enlarging needs
    // source pixels up to (distance from the centre) x (1 - 1/f) toward the centre.
    const IntRect rect(0, 0, 301, 217);
    const Image<float> picture = MakeTestPicture(rect, RgbaLayout);
    for (double factor : {0.5, 0.66, 0.9, 1.0, 1.1, 1.37, 1.5}) {
        ParameterMap parameters;
        parameters[ImageResize] = factor;
        // The tile task grows its working rectangle by 2 more than the margin.
        const int margin = 2 + GetImageResizeMargin(parameters, rect);
        const Image<float> whole = Resized(picture, factor, 1, margin);
        for (unsigned tiles : {4u, 9u, 300u})
            EXPECT_TRUE(SameSamples(Resized(picture, factor, tiles, margin), whole)) << factor << ", " << tiles << " tiles";
    }
}

} // namespace
