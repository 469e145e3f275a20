/*
 * Checks the compositing of one image over another with colours that are not premultiplied by
 * alpha. A table drives single-pixel images through CompositeOver and covers bottoms with and
 * without alpha; the second test covers a top without alpha and an empty rectangle. The
 * destination is filled beforehand because some of its samples must survive.
 */
#include "imaging/compose/CompositeOver.h"

#include <gtest/gtest.h>

namespace {

const PixelLayout Rgb{0, 3, false, 1, 1, 3};
const PixelLayout Rgba{0, 3, true, 1, 1, 4};

struct CompositeCase
{
    int top, topAlpha;
    int bottom, bottomAlpha; // -1: the bottom has no alpha
    int before, beforeAlpha; // the destination's pixel before
    int colour, alpha;       // afterwards
};

Image<unsigned char> OnePixel(const PixelLayout& layout, int colour, int alpha)
{
    // The pixel sits at (3, 4), away from the origin, so addressing that ignores an image's bounds
    // would go wrong.
    Image<unsigned char> image(layout, {3, 4, 4, 5});
    unsigned char* samples = image.Data();
    samples[0] = static_cast<unsigned char>(colour);
    samples[1] = static_cast<unsigned char>(255 - colour);
    samples[2] = static_cast<unsigned char>(colour / 2);
    if (layout.hasAlpha)
        samples[3] = static_cast<unsigned char>(alpha);
    return image;
}

TEST(CompositeOverTest, TopCoversBottomByItsAlpha)
{
    // The bottom's weight is bottomAlpha * (255 - topAlpha) / 255, rounded down, and the new alpha
    // is that weight plus topAlpha. The colour is the weighted mean, also rounded down: (60 * 50 +
    // 100 * 200) / 160 = 143. When both alphas are 0 there is nothing to divide by, so the
    // destination keeps its colour 33 while its alpha becomes 0.
    const CompositeCase cases[] = {
        // Opaque bottom: weight 127, alpha 255.
        {200, 128, 100, 255, 0, 0, (127 * 100 + 128 * 200) / 255, 255},
        {200, 255, 100, 77, 0, 0, 200, 255},
        {200, 0, 100, 77, 0, 0, 100, 77},
        {200, 0, 100, 0, 33, 44, 33, 0},
        // Half-covered bottom: weight floor(100 * 155 / 255) = 60, alpha 160.
        {200, 100, 50, 100, 0, 0, (60 * 50 + 100 * 200) / 160, 160},
        // No bottom alpha: the destination's alpha stays.
        {200, 128, 100, -1, 0, 9, 100 + 128 * 100 / 255, 9},
        {100, 128, 200, -1, 0, 9, 150, 9},
        {100, 255, 200, -1, 0, 9, 100, 9},
        {100, 0, 200, -1, 0, 9, 200, 9},
    };
    for (const CompositeCase& test : cases) {
        SCOPED_TRACE(::testing::Message() << test.top << "/" << test.topAlpha << " over " << test.bottom << "/"
                                          << test.bottomAlpha);
        const Image<unsigned char> top = OnePixel(Rgba, test.top, test.topAlpha);
        const Image<unsigned char> bottom = OnePixel(test.bottomAlpha < 0 ? Rgb : Rgba, test.bottom, test.bottomAlpha);
        Image<unsigned char> destination = OnePixel(Rgba, test.before, test.beforeAlpha);
        CompositeOver(destination.Bounds(), top, bottom, destination);
        EXPECT_EQ(destination.Data()[0], test.colour);
        EXPECT_EQ(destination.Data()[3], test.alpha);
    }
}

TEST(CompositeOverTest, TopWithoutAlphaIsOpaqueAndAnEmptyRectChangesNothing)
{
    const Image<unsigned char> top = OnePixel(Rgb, 200, 0);
    const Image<unsigned char> bottom = OnePixel(Rgba, 100, 50);
    Image<unsigned char> destination = OnePixel(Rgba, 1, 2);
    // Left equals right, so the rectangle has no columns. This call must come first, while the
    // destination still holds its initial values.
    CompositeOver(IntRect(3, 4, 3, 5), top, bottom, destination);
    EXPECT_EQ(destination.Data()[0], 1);
    CompositeOver(destination.Bounds(), top, bottom, destination);
    EXPECT_EQ(destination.Data()[0], 200);
    // The second sample of the top is 255 - 200 = 55, which shows that the channels are not mixed
    // up.
    EXPECT_EQ(destination.Data()[1], 55);
    EXPECT_EQ(destination.Data()[3], 255);
}

} // namespace
