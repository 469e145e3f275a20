#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "render/FixedAbortTester.h"
#include "render/steps/ApplyEdgeFalloff.h"

namespace {

const PixelLayout Rgb{0, 3, false, 1, 1, 3};
const PixelLayout RgbAlpha{0, 3, true, 1, 1, 4};

// A field of amplitude 0 displaces nothing.
NoiseField<float> Field(int seed, float amplitude, float cell = 50.0f)
{
    NoiseField<float> field(false, 0, 0, 256, seed);
    field.Initialize(cell, cell, amplitude, seed, 1.0f, true);
    return field;
}

// The vignette's outline through the midpoints of the image's edges (size 0).
EdgeFalloffParams Outline(const IntRect& image, float amount, float squareness, float feather = 0.004f)
{
    EdgeFalloffParams params;
    params.centerX = (image.left + image.right) / 2;
    params.centerY = (image.top + image.bottom) / 2;
    params.scaleX = 1.0f / (image.Width() * 0.5f);
    params.scaleY = 1.0f / (image.Height() * 0.5f);
    params.feather = feather;
    params.amount = amount;
    params.squareness = squareness;
    return params;
}

Image<float> Filled(const PixelLayout& layout, const IntRect& rect, float value)
{
    Image<float> image(layout, rect);
    for (int y = rect.top; y < rect.bottom; ++y)
        for (int x = rect.left; x < rect.right; ++x)
            for (int c = 0; c < layout.totalChannels; ++c)
                image.PixelAddress(x, y)[c] = value;
    return image;
}

float Falloff(const IntRect& image, int x, int y, float sample, float amount, float squareness,
              float feather = 0.004f)
{
    Image<float> pixel = Filled(Rgb, IntRect(x, y, x + 1, y + 1), sample);
    NoiseField<float> distortX = Field(1, 0.0f);
    NoiseField<float> distortY = Field(2, 0.0f);
    FixedAbortTester abort;
    ApplyEdgeFalloff(pixel, image, distortX, distortY, Outline(image, amount, squareness, feather), nullptr, &abort);
    return pixel.PixelAddress(x, y)[1];
}

TEST(EdgeFalloffTest, ValuesAtTheCentreTheOutlineAndBeyond)
{
    const IntRect image(0, 0, 400, 200);
    const float halfDark = std::pow(0.5f, 2.2f); // half the strength off in gamma space
    const struct {
        const char* name;
        int x, y;
        float sample;
        float amount;
        float squareness;
        float expected;
    } cases[] = {
        {"centre, darkening", 200, 100, 0.6f, 1.0f, 0.0f, 0.6f},
        {"centre, lightening", 200, 100, 0.6f, -1.0f, -1.0f, 0.6f},
        {"right edge midpoint, darkening", 400, 100, 1.0f, 1.0f, 0.0f, halfDark},
        {"bottom edge midpoint, darkening", 200, 200, 1.0f, 1.0f, 0.0f, halfDark},
        {"right edge midpoint, lightening", 400, 100, 0.0f, -1.0f, 0.0f, 0.5f},
        {"corner, full darkening", 0, 0, 0.9f, 1.0f, 0.0f, 0.0f},
        {"corner, full lightening", 0, 0, 0.1f, -1.0f, 0.0f, 1.0f},
        {"corner, half darkening", 0, 0, 1.0f, 0.5f, 0.0f, std::pow(1.0f - std::pow(0.5f, 2.2f), 2.2f)},
        {"well inside, untouched", 250, 110, 0.3f, 1.0f, 0.0f, 0.3f},
        // Squareness -1 is nearly a rectangle: a point near the corner inside the image
        // keeps most of its value where the ellipse would take it all.
        {"rectangle keeps the near corner", 370, 185, 1.0f, 1.0f, -1.0f, 1.0f},
        {"a darker sample stays above 0", 400, 100, -0.01f, 1.0f, 0.0f, 0.0f},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(Falloff(image, c.x, c.y, c.sample, c.amount, c.squareness), c.expected, 1e-5f) << c.name;

    // Squareness 1 turns the outline into a circle (of radius 133.3 here): equal distances
    // along x and y fall equally far into the feathered edge.
    const float alongX = Falloff(image, 333, 100, 1.0f, 1.0f, 1.0f);
    EXPECT_NEAR(alongX, Falloff(image, 200, 233, 1.0f, 1.0f, 1.0f), 1e-6f);
    EXPECT_NEAR(alongX, Falloff(image, 67, 100, 1.0f, 1.0f, 1.0f), 1e-6f);
    EXPECT_GT(alongX, 0.05f);
    EXPECT_LT(alongX, 0.95f);
}

TEST(EdgeFalloffTest, PixelsTheEdgeDoesNotReachKeepTheirSamplesExactly)
{
    // A 16 x 16 block around the centre holds every 8-bit level once. Taking a sample
    // through gamma 2.2 and back, or through (c - 1) + 1, changes the last bits of most
    // levels, and the 8-bit write-back truncates about a third of them to the level below:
    // the clear centre of a vignetted photo must not darken by one level.
    const IntRect image(0, 0, 400, 200);
    const IntRect block(192, 92, 208, 108);
    const struct {
        const char* name;
        float amount;
        float squareness;
    } cases[] = {
        {"full darkening", 1.0f, 0.0f},
        {"slight darkening, round outline", 0.3f, 1.0f},
        {"full lightening", -1.0f, 0.0f},
        {"half lightening, near rectangle", -0.5f, -1.0f},
    };
    for (const auto& c : cases) {
        Image<float> tile(Rgb, block);
        for (int level = 0; level < 256; ++level)
            for (int channel = 0; channel < 3; ++channel)
                tile.PixelAddress(block.left + level % 16, block.top + level / 16)[channel] = level / 255.0f;
        NoiseField<float> distortX = Field(1, 0.0f);
        NoiseField<float> distortY = Field(2, 0.0f);
        FixedAbortTester abort;
        ApplyEdgeFalloff(tile, image, distortX, distortY, Outline(image, c.amount, c.squareness), nullptr, &abort);
        int changed = 0;
        for (int level = 0; level < 256; ++level)
            for (int channel = 0; channel < 3; ++channel)
                changed += tile.PixelAddress(block.left + level % 16, block.top + level / 16)[channel] != level / 255.0f;
        EXPECT_EQ(changed, 0) << c.name;
    }
}

TEST(EdgeFalloffTest, FeatherSetsWhereTheEdgeBegins)
{
    // Along the x axis of a 400 x 200 image r = |dx| / 200; the edge starts at r = 1 - f
    // with f = 0.02392 for the smallest feather and 0.412 for the largest.
    const IntRect image(0, 0, 400, 200);
    const struct {
        float feather;
        int dx;
        bool touched;
    } cases[] = {
        {0.004f, 195, false}, {0.004f, 196, true}, {0.004f, -195, false}, {0.004f, -196, true},
        {0.4f, 117, false},   {0.4f, 119, true},
    };
    for (const auto& c : cases) {
        const float untouched = Falloff(image, 200, 100, 0.5f, 1.0f, 0.0f, c.feather);
        const float value = Falloff(image, 200 + c.dx, 100, 0.5f, 1.0f, 0.0f, c.feather);
        if (c.touched)
            EXPECT_LT(value, untouched - 1e-4f) << c.feather << " at " << c.dx;
        else
            EXPECT_EQ(value, untouched) << c.feather << " at " << c.dx;
    }
}

TEST(EdgeFalloffTest, TilesJoinWithoutSeamsAndSeedsRepeat)
{
    const IntRect image(0, 0, 160, 120);
    auto render = [&](const std::vector<IntRect>& tiles, int seed) {
        Image<float> whole(Rgb, image);
        for (int y = 0; y < 120; ++y)
            for (int x = 0; x < 160; ++x)
                for (int c = 0; c < 3; ++c)
                    whole.PixelAddress(x, y)[c] = (x + y + c) % 17 / 16.0f;
        for (const IntRect& tile : tiles) {
            Image<float> view(whole, tile);
            NoiseField<float> distortX = Field(seed, 6.0f, 20.0f);
            NoiseField<float> distortY = Field(seed + 1, 6.0f, 20.0f);
            FixedAbortTester abort;
            ApplyEdgeFalloff(view, image, distortX, distortY, Outline(image, 0.8f, 0.35f, 0.2f), nullptr, &abort);
        }
        std::vector<float> samples;
        for (int y = 0; y < 120; ++y)
            for (int x = 0; x < 160; ++x)
                for (int c = 0; c < 3; ++c)
                    samples.push_back(whole.PixelAddress(x, y)[c]);
        return samples;
    };
    const std::vector<float> once = render({image}, 7);
    EXPECT_EQ(render(image.SplitIntoTiles(5), 7), once);
    EXPECT_EQ(render({image}, 7), once);
    EXPECT_NE(render({image}, 8), once);
}

TEST(EdgeFalloffTest, AlphaStaysAndAbortStopsAtARow)
{
    const IntRect image(0, 0, 40, 30);
    Image<float> tile = Filled(RgbAlpha, image, 0.5f);
    NoiseField<float> distortX = Field(1, 0.0f);
    NoiseField<float> distortY = Field(2, 0.0f);
    FixedAbortTester abort;
    ApplyEdgeFalloff(tile, image, distortX, distortY, Outline(image, 1.0f, 0.0f), nullptr, &abort);
    EXPECT_EQ(tile.PixelAddress(0, 0)[3], 0.5f);
    EXPECT_EQ(tile.PixelAddress(0, 0)[0], 0.0f);

    FixedAbortTester aborted(true);
    Image<float> untouched = Filled(Rgb, image, 0.5f);
    EXPECT_THROW(ApplyEdgeFalloff(untouched, image, distortX, distortY, Outline(image, 1.0f, 0.0f), nullptr, &aborted),
                 RenderAbortException);
    EXPECT_EQ(untouched.PixelAddress(0, 0)[0], 0.5f);
}

} // namespace

// The falloff skips the distance powers where the mask is surely 0 or 1, the distortion
// fields where a pixel surely stays in the clear centre, and takes exact 8-bit levels'
// powers from tables; every pixel, also those right at the band's edges and at the clear
// centre's, must still get exactly the full formula's value.
TEST(EdgeFalloffTest, EveryPixelGetsTheFullFormulasValue)
{
    struct Shape
    {
        float squareness;
        float feather;
        float amount;
        // Of both distortion fields, in pixels.
        float distortion;
    };
    // Squareness 0 or below leaves the outline's scales as given; exponents 2, 5 and 8.
    const Shape shapes[] = {{0.0f, 0.0f, -1.0f, 0.0f},  {0.0f, 0.4f, 0.7f, 0.0f},  {-0.5f, 0.0f, 0.3f, 0.0f},
                            {-1.0f, 0.1f, -0.6f, 0.0f}, {0.0f, 0.1f, 0.45f, 9.0f}, {-0.3f, 0.3f, 0.8f, 25.0f}};
    const IntRect image(-3, 5, 397, 305);
    // A photo's few hundred levels, and a few samples an earlier step pushed out of range.
    const auto sample = [](int x, int y) {
        return (x * 5 + y) % 97 == 0 ? -0.25f : static_cast<float>((x * 7 + y * 3) % 256) / 255.0f;
    };
    // The whole image, and a tile off its corner that holds the centre and reaches one edge.
    const IntRect tiles[] = {image, IntRect(61, 98, 397, 223)};
    for (const Shape& shape : shapes)
        for (const IntRect& window : tiles) {
            Image<float> tile(Rgb, window);
            for (int y = window.top; y < window.bottom; ++y)
                for (int x = window.left; x < window.right; ++x)
                    for (int c = 0; c < 3; ++c)
                        tile.PixelAddress(x, y)[c] = sample(x + c, y);
            NoiseField<float> distortX = Field(1, shape.distortion, 40.0f);
            NoiseField<float> distortY = Field(2, shape.distortion, 40.0f);
            FixedAbortTester abort;
            const EdgeFalloffParams params = Outline(image, shape.amount, shape.squareness, shape.feather);
            ApplyEdgeFalloff(tile, image, distortX, distortY, params, nullptr, &abort);

            const float f = std::max(shape.feather, 1e-7f) * 0.98f + 0.02f;
            const float n = 2.0f + 6.0f * std::clamp(-shape.squareness, 0.0f, 1.0f);
            const float k = shape.amount < 0.0f ? -shape.amount : std::pow(shape.amount, 2.2f);
            int mismatches = 0;
            for (int y = window.top; y < window.bottom; ++y)
                for (int x = window.left; x < window.right; ++x) {
                    const float fx = static_cast<float>(x);
                    const float fy = static_cast<float>(y);
                    const float px = fx + distortX.Clamped(fx, fy);
                    const float py = fy + distortY.Clamped(fx, fy);
                    const float u = std::fabs((py - static_cast<float>(params.centerY)) * params.scaleY);
                    const float v = std::fabs((px - static_cast<float>(params.centerX)) * params.scaleX);
                    const float r = std::pow(std::pow(u, n) + std::pow(v, n), 1.0f / n);
                    float mask = 1.0f;
                    if (r < 1.0f - f) {
                        mask = 0.0f;
                    } else if (r <= 1.0f + f) {
                        const float t = (r - 1.0f + f) / (2.0f * f);
                        mask = std::clamp(t * t * (3.0f - 2.0f * t), 0.0f, 1.0f);
                    }
                    const float w = 1.0f - k * mask;
                    for (int c = 0; c < 3; ++c) {
                        const float s = sample(x + c, y);
                        const float root = std::pow(std::max(s, 0.0f), 1.0f / 2.2f);
                        const float lifted = std::clamp(root + w - 1.0f, 0.0f, 1.0f);
                        float expected = shape.amount < 0.0f ? (s - 1.0f) * w + 1.0f : std::pow(lifted, 2.2f);
                        // Where the edge does not reach, the sample stays as it was.
                        if (w == 1.0f)
                            expected = s;
                        const float actual = tile.PixelAddress(x, y)[c];
                        if (std::memcmp(&actual, &expected, sizeof(float)) != 0 && ++mismatches <= 3)
                            ADD_FAILURE() << "squareness " << shape.squareness << " at (" << x << ", " << y
                                          << ") channel " << c << ": " << actual << " instead of " << expected;
                    }
                }
            EXPECT_EQ(mismatches, 0) << "squareness " << shape.squareness << " feather " << shape.feather
                                     << " distortion " << shape.distortion << " tile left " << window.left;
        }
}

// A field derived from the noise field is asked through its own GetValue, not the base
// class's evaluation that the falloff uses for plain noise fields.
TEST(EdgeFalloffTest, ADerivedFieldIsAskedThroughItsOwnValues)
{
    class FarAway : public NoiseField<float>
    {
    public:
        FarAway() : NoiseField<float>(false, 0, 0, 256, 5) { Initialize(50.0f, 50.0f, 3.0f, 5, 1.0f, true); }
        float GetValue(const int*) const override { return 1000.0f; }
    };
    const IntRect image(0, 0, 40, 30);
    Image<float> tile = Filled(Rgb, image, 0.5f);
    FarAway distortX;
    NoiseField<float> distortY = Field(2, 0.0f);
    FixedAbortTester abort;
    ApplyEdgeFalloff(tile, image, distortX, distortY, Outline(image, -1.0f, 0.0f), nullptr, &abort);
    // Every pixel, the centre too, is moved far beyond the edge and lightened to white.
    EXPECT_EQ(tile.PixelAddress(20, 15)[0], 1.0f);
    EXPECT_EQ(tile.PixelAddress(0, 0)[2], 1.0f);
}
