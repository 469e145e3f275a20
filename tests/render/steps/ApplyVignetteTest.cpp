/*
 * Checks the vignette step in three layers: the functions that turn parameters into outline sizes,
 * the strength at the centre and corners, and the shape and wobble of the edge. Vignetted runs a
 * whole picture with alpha in one or more tiles, while the circle test sends single pixels through
 * a context for a much larger picture. Both rely on the outline being placed by the context's
 * picture and not by the bounds of the work image.
 */
#include <gtest/gtest.h>

#include "parameters/ParameterCodes.h"
#include "render/FilmStepHarness.h"
#include "render/steps/ApplyVignette.h"
#include "render/steps/ApplyVignetteInternal.h"

namespace {

using namespace ParameterCodes;

const IntRect Picture(0, 0, 200, 150);

TEST(ApplyVignette, ParametersBecomeOutlineSizes)
{
    // The negative sizes follow 1 / (1 + size / 200): -100 gives 1 / 0.5 = 2. At -200 the divisor
    // is 0, and the factor must stay finite at 1e7.
    const struct
    {
        int size;
        float factor;
    } sizes[] = {{0, 1.0f}, {-5, 1.0f / 0.975f}, {50, 1.0f / 1.4f}, {-100, 2.0f}, {-200, 1e7f}};
    for (const auto& c : sizes)
        EXPECT_FLOAT_EQ(VignetteSizeFactor(c.size), c.factor) << c.size;

    // The three rows lie on 0.4 x (0.99 x feather / 100 + 0.01): feather 20 gives 0.4 x 0.208 =
    // 0.0832.
    const struct
    {
        int feather;
        float softness;
    } feathers[] = {{20, 0.0832f}, {100, 0.4f}, {0, 0.004f}};
    // The leading :: picks the function; the parameter code of the same name is also visible here
    // through the using directive.
    for (const auto& c : feathers)
        EXPECT_NEAR(::VignetteFeather(c.feather), c.softness, 1e-6f) << c.feather;

    // (width + height) x (size / 100 x 0.49 + 0.01), never below a pixel.
    EXPECT_FLOAT_EQ(VignetteWobbleCellSize(IntRect(0, 0, 3000, 2000), 8), 5000.0f * 0.0492f);
    // 50 x 0.01 is 0.5, which is raised to 1.
    EXPECT_FLOAT_EQ(VignetteWobbleCellSize(IntRect(0, 0, 30, 20), 0), 1.0f);
}

ParameterMap VignetteParameters(double amount, int distortion = 0, int seed = 3)
{
    return FilmDefaults({{VignetteAmount, amount}, {VignetteDistortionAmount, distortion}, {RandomSeed, seed}});
}

Image<float> Vignetted(ParameterMap parameters, unsigned tileCount = 1)
{
    NeverAborts never;
    const RenderContext<unsigned short> context = MakeStepContext<unsigned short>(Picture, parameters, never);
    return RunInTiles(MakeTestPicture(Picture, RgbaLayout), tileCount, 0,
                      [&](Image<float>& work) { ApplyVignette(context, nullptr, work); });
}

TEST(ApplyVignette, CentreStaysAndCornersReachTheirStrength)
{
    const Image<float> picture = MakeTestPicture(Picture, RgbaLayout);
    EXPECT_TRUE(SameSamples(Vignetted(VignetteParameters(0)), picture)) << "amount 0";

    const float* centreBefore = picture.PixelAddress(100, 75);
    const float* cornerBefore = picture.PixelAddress(0, 0);
    const Image<float> dark = Vignetted(VignetteParameters(100));
    const Image<float> light = Vignetted(VignetteParameters(-50));
    for (int channel = 0; channel < 3; ++channel) {
        // Unchanged up to the rounding of the trip through gamma 2.2.
        EXPECT_NEAR(dark.PixelAddress(100, 75)[channel], centreBefore[channel], 1e-6f) << "centre, darkening";
        EXPECT_NEAR(light.PixelAddress(100, 75)[channel], centreBefore[channel], 1e-6f) << "centre, lightening";
        EXPECT_EQ(dark.PixelAddress(0, 0)[channel], 0.0f) << "corner turns black";
        // Half-way toward white.
        EXPECT_NEAR(light.PixelAddress(0, 0)[channel], (cornerBefore[channel] - 1.0f) * 0.5f + 1.0f, 1e-6f);
    }
    EXPECT_EQ(dark.PixelAddress(0, 0)[3], cornerBefore[3]) << "alpha untouched";
}

TEST(ApplyVignette, FullSquarenessMakesACircle)
{
    // On a 1500 x 1000 picture at size 0, squareness 100 turns the outline into a circle
    // of radius 1500 x 1000 / 2500 = 600 about (750, 500); feather 0 leaves an edge band
    // of 600 x 0.02392 on either side. Strips through the centre along both axes.
    const IntRect picture(0, 0, 1500, 1000);
    ParameterMap parameters = VignetteParameters(100);
    parameters[VignetteSize] = 0;
    parameters[VignetteSquareness] = 100;
    parameters[ParameterCodes::VignetteFeather] = 0;
    NeverAborts never;
    const RenderContext<unsigned char> context = MakeStepContext<unsigned char>(picture, parameters, never);
    // The edge band runs from about 585.6 to 614.4, so 580 lies inside it and 620 outside. On the
    // diagonal, 440 both ways is about 622 from the centre and 400 both ways about 566.
    const struct
    {
        int x, y;
        bool black;
    } cases[] = {
        {750 + 580, 500, false}, {750 - 580, 500, false}, {750, 500 + 580, false}, {750, 500 - 480, false},
        {750 + 620, 500, true},  {750 - 620, 500, true},  {750 + 440, 500 + 440, true},
        {750 + 400, 500 + 400, false},
    };
    for (const auto& c : cases) {
        // One pixel is enough, since the context carries the whole picture's rectangle; the spot
        // at y = 1080 even lies below it.
        const IntRect spot(c.x, c.y, c.x + 1, c.y + 1);
        Image<float> work = MakeTestPicture(spot);
        const Image<float> before = CopyOf(work);
        ApplyVignette(context, nullptr, work);
        for (int channel = 0; channel < 3; ++channel) {
            if (c.black)
                EXPECT_EQ(work.PixelAddress(c.x, c.y)[channel], 0.0f) << c.x << ", " << c.y;
            else
                EXPECT_NEAR(work.PixelAddress(c.x, c.y)[channel], before.PixelAddress(c.x, c.y)[channel], 1e-6f)
                    << c.x << ", " << c.y;
        }
    }
}

TEST(ApplyVignette, WobbleFollowsTheSeedAndNotTheTiles)
{
    const Image<float> whole = Vignetted(VignetteParameters(80, 60));
    // Without a visible wobble the tile comparisons would prove nothing about it.
    EXPECT_FALSE(SameSamples(whole, Vignetted(VignetteParameters(80, 0)))) << "the wobble moves the edge";
    for (unsigned tiles : {4u, 9u})
        EXPECT_TRUE(SameSamples(Vignetted(VignetteParameters(80, 60), tiles), whole)) << tiles << " tiles";
    EXPECT_FALSE(SameSamples(Vignetted(VignetteParameters(80, 60, 4)), whole)) << "another seed";
}

} // namespace
