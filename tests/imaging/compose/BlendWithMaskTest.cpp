/*
 * Checks blending in which the mask says how far each sample moves from the source toward what the
 * destination already holds. Zero gives the source and full scale keeps the destination; full
 * scale is 255 for bytes, 32768 for 16-bit samples and 1.0 for floats. CheckBlends runs a table of
 * cases for one sample type on uniform images, and a separate test covers a SingleChannelImage
 * mask and a rectangle smaller than the images.
 */
#include "imaging/compose/BlendWithMask.h"

#include <gtest/gtest.h>

#include "imaging/model/SingleChannelImage.h"

namespace {

struct BlendCase
{
    double source, destination, mask, expected;
};

template <typename T>
Image<T> Filled(const PixelLayout& layout, const IntRect& rect, double value)
{
    Image<T> image(layout, rect);
    for (int y = rect.top; y < rect.bottom; ++y)
        for (int x = rect.left; x < rect.right; ++x)
            for (int i = 0; i < layout.totalChannels; ++i)
                image.PixelAddress(x, y)[i] = static_cast<T>(value);
    return image;
}

// The mask covers (1, 1, 3, 3) of the blended (0, 0, 4, 4); outside it the source wins.
template <typename T>
void CheckBlends(std::initializer_list<BlendCase> cases)
{
    const PixelLayout rgba{0, 3, true, 1, 1, 4};
    const PixelLayout maskLayout{PixelLayout::AnyColourModel, 1, false, 1, 1, 1};
    for (const BlendCase& test : cases) {
        SCOPED_TRACE(::testing::Message() << "sample size " << sizeof(T) << ": " << test.source << " to "
                                          << test.destination << " by " << test.mask);
        const Image<T> source = Filled<T>(rgba, {0, 0, 4, 4}, test.source);
        // The mask is smaller than the blended area on all four sides, so a single run checks both
        // the blend and the source taken outside the mask.
        const Image<T> mask = Filled<T>(maskLayout, {1, 1, 3, 3}, test.mask);
        Image<T> destination = Filled<T>(rgba, {0, 0, 4, 4}, test.destination);
        BlendWithMask(destination.Bounds(), source, mask, destination);
        for (int y = 0; y < 4; ++y) {
            for (int x = 0; x < 4; ++x) {
                const bool masked = x >= 1 && x < 3 && y >= 1 && y < 3;
                // Alpha is checked with the colour samples, since it is blended in the same way.
                for (int i = 0; i < 4; ++i)
                    ASSERT_EQ(destination.PixelAddress(x, y)[i], static_cast<T>(masked ? test.expected : test.source))
                        << x << "," << y << " sample " << i;
            }
        }
    }
}

TEST(BlendWithMaskTest, MaskMovesTheSourceTowardTheDestination)
{
    // The step is (destination - source) * mask / 255 with its fraction dropped: 190 * 128 / 255 =
    // 95.4, so 10 rises to 105 and 200 falls to 105. Rounding the negative step downward instead
    // would give 104.
    CheckBlends<unsigned char>({
        {10, 200, 128, 105},
        {200, 10, 128, 105},
        {10, 200, 255, 200},
        {10, 200, 0, 10},
        {0, 255, 1, 1},
    });
    CheckBlends<unsigned short>({
        {1000, 3000, 16384, 2000},
        {3000, 1000, 16384, 2000},
        {1000, 3000, 32768, 3000},
        {1000, 3000, 0, 1000},
        {0, 32768, 32768, 32768},
        // Truncation toward zero on both sides.
        {0, 3, 16384, 1},
        {3, 0, 16384, 2},
    });
    CheckBlends<float>({
        {0.25, 0.75, 0.5, 0.5},
        {0.75, 0.25, 1.0, 0.25},
        {0.75, 0.25, 0.0, 0.75},
    });
}

TEST(BlendWithMaskTest, ASingleChannelMaskSelectsOnlyItsOwnBounds)
{
    const PixelLayout rgb{0, 3, false, 1, 1, 3};
    const Image<unsigned char> source = Filled<unsigned char>(rgb, {0, 0, 3, 1}, 10);
    Image<unsigned char> destination = Filled<unsigned char>(rgb, {0, 0, 3, 1}, 200);
    SingleChannelImage<unsigned char> mask({1, 0, 2, 1});
    mask.Data()[0] = 255;
    // Column 0 is in the rectangle but outside the mask and takes the source's 10. Column 1 is
    // under a full mask and keeps 200.
    BlendWithMask(IntRect(0, 0, 2, 1), source, mask, destination);
    EXPECT_EQ(destination.PixelAddress(0, 0)[0], 10);
    EXPECT_EQ(destination.PixelAddress(1, 0)[0], 200);
    // Outside the rectangle nothing changes.
    EXPECT_EQ(destination.PixelAddress(2, 0)[0], 200);
}

} // namespace
