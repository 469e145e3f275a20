/*
 * Checks how a grey working picture is tinted by two inks and blended into the photo's tile.
 * InkBandWeight, tested on its own first, decides how strongly an ink acts on a grey. Toned puts
 * one photo pixel and one grey through the whole step for a chosen sample type and layout; the
 * last test uses larger pictures that overlap only in part.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>

#include "imaging/color/ColorModel.h"
#include "parameters/ParameterCodes.h"
#include "render/FilmStepHarness.h"
#include "render/blackandwhite/ApplyInkToning.h"
#include "render/blackandwhite/ApplyInkToningInternal.h"
#include "render/blackandwhite/ConvertToMonochrome.h"

namespace {

using namespace ParameterCodes;

TEST(InkBandWeight, RisesBelowItsPositionAndFadesTowardsWhite)
{
    struct Case {
        float position, grey, weight;
    };
    // The weights fit s * s * (3 - 2 * s), where s is 1 minus the distance from the ink's position
    // over the width of that side. Ink at 0.2 and grey 0 lie 0.2 apart over a width of 0.5, so s =
    // 0.6 and the weight is 0.648. Greys beyond either end get 0, never a negative weight.
    const Case cases[] = {
        {0.5f, 0.0f, 0.0f},   {0.5f, 0.25f, 0.5f}, {0.5f, 0.5f, 1.0f}, {0.5f, 0.75f, 0.5f}, {0.5f, 1.0f, 0.0f},
        // Below the middle the ink fades over the whole way to white ...
        {0.2f, 0.0f, 0.648f}, {0.2f, 0.2f, 1.0f},  {0.2f, 0.6f, 0.5f}, {0.2f, 1.0f, 0.0f},
        // ... from the middle on over half a unit, so it still tints white.
        {0.8f, 0.3f, 0.0f},   {0.8f, 0.55f, 0.5f}, {0.8f, 0.8f, 1.0f}, {0.8f, 1.0f, 0.648f}, {0.8f, 1.3f, 0.0f},
        {0.5f, -0.2f, 0.0f},  {0.2f, 1.4f, 0.0f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(InkBandWeight(c.grey, c.position), c.weight, 1e-5f) << "ink at " << c.position << ", grey " << c.grey;
}

// Tones one pixel of grey over a tile of the given layout holding photo; returns the tile.
template <typename T>
Image<T> Toned(ParameterMap parameters, float grey, const std::array<T, 3>& photo, const PixelLayout& layout = RgbLayout,
               bool fullIntensity = false)
{
    NeverAborts never;
    // One pixel at (3, 2), so its coordinates are not its buffer index.
    const IntRect rect(3, 2, 4, 3);
    RenderContext<T> context = MakeStepContext<T>(rect, parameters, never);
    context.fullIntensity = fullIntensity;
    Image<T> tile(layout, rect);
    // Copies only as many samples as the layout has colour channels; a grey layout takes the first
    // and ignores the rest.
    std::copy_n(photo.begin(), layout.colourChannels, tile.PixelAddress(3, 2));
    Image<float> working(MonochromeLayout(layout), rect);
    working.PixelAddress(3, 2)[0] = grey;
    ApplyInkToning(context, nullptr, working, tile);
    return tile;
}

TEST(ApplyInkToning, TintsByTheInksAndBlendsByTheIntensity)
{
    using Rgb8 = std::array<unsigned char, 3>;
    struct Case {
        const char* name;
        int ink1, ink2, intensity;
        Rgb8 photo, expected;
    };
    // Grey 0.5; the inks at their default colours (60, 30, 0) and (0, 0, 60), both at 50.
    const Case cases[] = {
        {"first ink", 100, 0, 100, {128, 128, 128}, {138, 120, 102}},
        {"both inks", 100, 100, 100, {128, 128, 128}, {120, 111, 120}},
        {"first ink at half strength", 50, 0, 100, {128, 128, 128}, {132, 123, 114}},
        {"no ink", 0, 0, 100, {200, 10, 10}, {127, 127, 127}},
        {"half the intensity", 100, 0, 50, {200, 10, 10}, {169, 65, 56}},
        {"no intensity keeps the photo", 100, 100, 0, {200, 10, 10}, {200, 10, 10}},
    };
    // Without ink the grey is 127.5. The first ink shifts it by 10.5, -7.5 and -25.5, giving 138,
    // 120 and 102. Half the strength halves the shift: 132.75, 123.75 and 114.75, with the
    // fractions cut off. With both inks at full strength the two shifts are averaged, which gives
    // 120, 111 and 120.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ParameterMap parameters =
            BlackAndWhiteDefaults({{Ink1Strength, c.ink1}, {Ink2Strength, c.ink2}, {OutputIntensity, c.intensity}});
        const Image<unsigned char> tile = Toned<unsigned char>(parameters, 0.5f, c.photo);
        const unsigned char* pixel = tile.PixelAddress(3, 2);
        // At half the intensity the result lies midway between photo and toned grey: red is 200 +
        // (138 - 200) / 2 = 169.
        EXPECT_EQ((Rgb8{pixel[0], pixel[1], pixel[2]}), c.expected);
    }
}

TEST(ApplyInkToning, FullIntensityFlagOverridesTheSetting)
{
    const ParameterMap parameters = BlackAndWhiteDefaults({{OutputIntensity, 20}});
    // The setting's 20 would leave red near 185 and blue near 33; with the flag set both become
    // the plain grey, 127.
    const Image<unsigned char> tile = Toned<unsigned char>(parameters, 0.5f, {200, 10, 10}, RgbLayout, true);
    EXPECT_EQ(tile.PixelAddress(3, 2)[0], 127);
    EXPECT_EQ(tile.PixelAddress(3, 2)[2], 127);
}

// A float render keeps what the blend gives, beyond 0..1 too; integer samples are held to
// their range.
TEST(ApplyInkToning, FloatSamplesAreNotClampedIntegerSamplesAre)
{
    const ParameterMap parameters = BlackAndWhiteDefaults({{OutputIntensity, 200}});
    const Image<float> floats = Toned<float>(parameters, 0.9f, {0.2f, 0.2f, 0.95f});
    // An intensity of 200 goes past the grey by as much again: 0.2 + 2 * (0.9 - 0.2) = 1.6, and
    // for blue 0.95 + 2 * (0.9 - 0.95) = 0.85.
    EXPECT_FLOAT_EQ(floats.PixelAddress(3, 2)[0], 1.6f);
    EXPECT_FLOAT_EQ(floats.PixelAddress(3, 2)[2], 0.85f);
    // The same photo in 16 bits, where 32768 is full scale: 6554 is about 0.2 and 31130 about
    // 0.95. Red would again reach 1.6 and is held at 32768.
    const Image<unsigned short> deep = Toned<unsigned short>(parameters, 0.9f, {6554, 6554, 31130});
    EXPECT_EQ(deep.PixelAddress(3, 2)[0], 32768);
}

TEST(ApplyInkToning, AGreyPhotoTakesTheGreyWithoutInk)
{
    const PixelLayout grey{GrayModel, 1, false, 1, 1, 1};
    const ParameterMap parameters =
        BlackAndWhiteDefaults({{Ink1Strength, 100}, {Ink2Strength, 100}, {OutputIntensity, 50}});
    // 8192 is 0.25 of full scale. Both inks are at full strength, yet a single channel has no room
    // for a tint.
    const Image<unsigned short> tile = Toned<unsigned short>(parameters, 0.75f, {8192, 0, 0}, grey);
    // 0.25 + (0.75 - 0.25) / 2.
    EXPECT_EQ(tile.PixelAddress(3, 2)[0], 16384);
}

// Only where the grey picture covers the tile is written; alpha keeps the photo's.
TEST(ApplyInkToning, WritesColourSamplesWhereTheGreyCoversTheTile)
{
    NeverAborts never;
    ParameterMap parameters = BlackAndWhiteDefaults({{Ink1Strength, 100}});
    const IntRect rect(0, 0, 4, 3);
    const RenderContext<unsigned char> context = MakeStepContext<unsigned char>(rect, parameters, never);
    Image<unsigned char> tile(RgbaLayout, rect);
    std::fill_n(tile.Data(), 4 * 3 * 4, 33);
    // The grey covers x 1 to 5 and y 1 to 2, so it starts inside the tile and runs two columns
    // past its right edge; the step has to keep to the overlap.
    Image<float> working(MonochromeLayout(RgbaLayout), IntRect(1, 1, 6, 3));
    // Two floats a pixel: the monochrome form of a layout with alpha keeps a second channel. It is
    // filled with 0.5 as well, so an alpha copied from here would show as a value other than 33.
    std::fill_n(working.Data(), 5 * 2 * 2, 0.5f);
    ApplyInkToning(context, nullptr, working, tile);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x) {
            const unsigned char* pixel = tile.PixelAddress(x, y);
            const bool covered = x >= 1 && y >= 1;
            // 138 is the first ink's red from the table above; at the default intensity nothing of
            // the photo's 33 remains in it.
            EXPECT_EQ(pixel[0], covered ? 138 : 33) << x << ", " << y;
            EXPECT_EQ(pixel[3], 33) << x << ", " << y;
        }
}

} // namespace
