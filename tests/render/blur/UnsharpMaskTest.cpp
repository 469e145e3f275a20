/*
 * Checks unsharp masking on a small synthetic picture whose correct result can be reasoned out by
 * hand. Step paints the picture, Sharpening runs the filter on it once while being constructed,
 * and the tests then compare its tile with its source. They cover settings that change nothing,
 * contrast across the edge, colour ratios in brightness-only mode, and pixels beyond the filtered
 * rectangle.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "render/blur/RecursiveGaussianBlur.h"
#include "render/blur/UnsharpMask.h"
#include "render/FixedAbortTester.h"

namespace {

const PixelLayout Rgb{0, 3, false, 1, 1, 3};
const IntRect Area(0, 0, 24, 16);

// A soft-edged coloured step between columns 11 and 12; row 0 is black.
float Step(int x, int y, int c)
{
    if (y == 0)
        return 0.0f;
    const float level = x < 12 ? 0.2f : 0.8f;
    // The channels keep the ratio 1 : 0.5 : 0.25 at both levels, so the bright side is 0.8, 0.4,
    // 0.2; the hue test relies on this.
    return level * (c == 0 ? 1.0f : c == 1 ? 0.5f : 0.25f);
}

struct Sharpening {
    Image<float> source{Rgb, Area};
    Image<float> tile{Rgb, Area};
    float Source(int x, int y, int c) const { return source.PixelAddress(x, y)[c]; }
    float Tile(int x, int y, int c) const { return tile.PixelAddress(x, y)[c]; }

    // Both images must start out equal: source stays as the unblurred reference while the tile is
    // blurred in place and then overwritten inside rect. A failed EXPECT_EQ does not stop
    // construction, so the tests still read the tile afterwards.
    Sharpening(double amount, double threshold, bool luminanceOnly, const IntRect& rect = Area)
    {
        for (int y = 0; y < Area.bottom; ++y)
            for (int x = 0; x < Area.right; ++x)
                for (int c = 0; c < 3; ++c)
                    source.PixelAddress(x, y)[c] = tile.PixelAddress(x, y)[c] = Step(x, y, c);
        FixedAbortTester abort;
        EXPECT_EQ(UnsharpMask(source, tile, rect, 1.5, amount, threshold, luminanceOnly, &abort, nullptr, 0, 1),
                  BVResult::Success);
    }
};

TEST(UnsharpMaskTest, NeutralSettingsAndHighThresholdsLeaveTheSource)
{
    const struct {
        const char* name;
        double amount;
        double threshold;
        bool luminanceOnly;
    } cases[] = {
        {"no amount", 0.0, 0.0, false},
        {"no amount, brightness", 0.0, 0.0, true},
        // Differences up to 0.6 stay far below a threshold of 1 minus the soft band.
        {"threshold 1", 2.5, 1.0, false},
        {"threshold 1, brightness", 2.5, 1.0, true},
    };
    // The comparison is exact, so a neutral setting has to give back the source values themselves,
    // not a close blur or rounding of them.
    for (const auto& c : cases) {
        const Sharpening s(c.amount, c.threshold, c.luminanceOnly);
        for (int y = 0; y < Area.bottom; ++y)
            for (int x = 0; x < Area.right; ++x)
                for (int ch = 0; ch < 3; ++ch)
                    ASSERT_EQ(s.Tile(x, y, ch), s.Source(x, y, ch)) << c.name << " at " << x << ", " << y;
    }
}

TEST(UnsharpMaskTest, SharpeningRaisesTheContrastAcrossAnEdge)
{
    for (bool luminanceOnly : {false, true}) {
        const Sharpening s(2.5, 0.0, luminanceOnly);
        // Blurring mixes some 0.8 into column 11 and some 0.2 into column 12, so sharpening pushes
        // each the opposite way, below 0.2 and above 0.8.
        EXPECT_LT(s.Tile(11, 8, 0), s.Source(11, 8, 0)) << luminanceOnly;
        EXPECT_GT(s.Tile(12, 8, 0), s.Source(12, 8, 0)) << luminanceOnly;
        EXPECT_NEAR(s.Tile(2, 8, 1), s.Source(2, 8, 1), 1e-3f) << "far from the edge little moves";
    }
}

TEST(UnsharpMaskTest, BrightnessOnlyKeepsHueAndBlackPixels)
{
    const Sharpening s(2.5, 0.0, true);
    // Row 8 has colour in it; in black row 0 these divisions would be 0 / 0.
    for (int x : {10, 11, 12, 13}) {
        EXPECT_NEAR(s.Tile(x, 8, 1) / s.Tile(x, 8, 0), 0.5f, 1e-6f) << x;
        EXPECT_NEAR(s.Tile(x, 8, 2) / s.Tile(x, 8, 0), 0.25f, 1e-6f) << x;
    }
    // Black source pixels next to bright ones: the ratio falls back to 1.
    for (int x = 0; x < Area.right; ++x)
        EXPECT_EQ(s.Tile(x, 0, 0), 0.0f) << x;
}

TEST(UnsharpMaskTest, PixelsOutsideTheRectangleKeepTheirBlurredValues)
{
    // The right edge is exclusive: column 11 is the last one sharpened and column 12 the first
    // left alone.
    const IntRect rect(0, 0, 12, 16);
    const Sharpening s(2.5, 0.0, false, rect);
    Image<float> blurred(Rgb, Area);
    for (int y = 0; y < Area.bottom; ++y)
        for (int x = 0; x < Area.right; ++x)
            for (int c = 0; c < 3; ++c)
                blurred.PixelAddress(x, y)[c] = Step(x, y, c);
    FixedAbortTester abort;
    // The radius and the area must match those used in Sharpening, or the exact comparison at
    // column 12 fails.
    RecursiveGaussianBlur(blurred, 1.5, &abort, true, nullptr, 0, 1);
    EXPECT_EQ(s.Tile(12, 8, 0), blurred.PixelAddress(12, 8)[0]);
    EXPECT_LT(s.Tile(11, 8, 0), s.Source(11, 8, 0));
}

} // namespace
