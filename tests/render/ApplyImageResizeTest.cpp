/*
 * Tests the resize step of the rendering, first its geometry alone and then its pixels. Resized
 * runs the step over a test picture, whole or in tiles, through RunInTiles; the tests then look at
 * the surround, the coverage of the frame, the change at factor 1 and the joins between tiles.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "FilmStepHarness.h"
#include "filters/FourCharCode.h"
#include "render/ApplyImageResize.h"
#include "render/GetImageResizeMargin.h"

namespace {

TEST(ApplyImageResize, GeometryCentresTheScaledPicture)
{
    struct GeometryCase
    {
        IntRect picture, working;
        double factor;
        IntRect source, scaledPicture, scaledSource;
        // Added to scaled coordinates to get frame coordinates: at half size 0 to 500 lands on 250
        // to 750.
        IntPoint offset;
    };
    // The third case in numbers: the working image from 100 to 300 grows by 8 to 92 to 308, which
    // times 1.5 is 138 to 462; the offset is (1000 - 1500) / 2 = -250. In the last, 50.5 rounds up
    // to 51, and (51 - 26) / 2 is cut to 12.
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

// The factor is the only parameter set. The context gets the bounds of the whole picture even when
// the step works on a tile, since the scaling is centred on the picture. One tile with margin 0 is
// a plain run over the whole.
Image<float> Resized(const Image<float>& picture, double factor, unsigned tileCount, int margin)
{
    ParameterMap parameters;
    parameters[FourCharCode("IMrs")] = factor;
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
            // 200 x 160 halves to 100 x 80, centred with 50 columns free on each side and 40 rows
            // above and below.
            const bool inside = x >= 50 && x < 150 && y >= 40 && y < 120;
            const float* pixel = resized.PixelAddress(x, y);
            if (inside) {
                EXPECT_GT(pixel[0] + pixel[1] + pixel[2], 0.0f) << x << ", " << y;
            } else {
                EXPECT_EQ(pixel[0] + pixel[1] + pixel[2], 0.0f) << x << ", " << y;
                // The test picture has transparent pixels of its own, so the opaque surround
                // cannot merely be left over from it.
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
            // The samples of the test picture are well above zero, so a black pixel would be one
            // the enlarged picture did not reach.
            EXPECT_GT(pixel[0] + pixel[1] + pixel[2], 0.0f) << x << ", " << y;
        }
}

TEST(ApplyImageResize, NoResizeOnlySoftensVerySlightly)
{
    const IntRect rect(0, 0, 64, 48);
    const Image<float> picture = MakeTestPicture(rect);
    const Image<float> resized = Resized(picture, 1.0, 1, 0);
    EXPECT_LT(MaxDifference(resized, picture), 2e-3);
    // Even at factor 1 the step filters the picture instead of leaving it as it is.
    EXPECT_FALSE(SameSamples(resized, picture));
}

TEST(ApplyImageResize, TilesWithTheResizeMarginJoinWithoutSeams)
{
    // Tiles away from the picture's centre read far from themselves: enlarging needs
    // source pixels up to (distance from the centre) x (1 - 1/f) toward the centre.
    const IntRect rect(0, 0, 301, 217);
    const Image<float> picture = MakeTestPicture(rect, RgbaLayout);
    for (double factor : {0.5, 0.66, 0.9, 1.0, 1.1, 1.37, 1.5}) {
        ParameterMap parameters;
        parameters[FourCharCode("IMrs")] = factor;
        // The tile task grows its working rectangle by 2 more than the margin.
        const int margin = 2 + GetImageResizeMargin(parameters, rect);
        // The margin is clipped to the picture, so a single tile always works on exactly the
        // whole. The tiled runs must match it bit for bit. As an example of the reach, at factor
        // 1.5 a pixel 150 from the centre reads 50 pixels nearer to it.
        const Image<float> whole = Resized(picture, factor, 1, margin);
        for (unsigned tiles : {4u, 9u, 300u})
            EXPECT_TRUE(SameSamples(Resized(picture, factor, tiles, margin), whole)) << factor << ", " << tiles << " tiles";
    }
}

} // namespace
