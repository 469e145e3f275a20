/*
 * Checks which samples Image::CopyFrom writes and which it leaves alone. Each test fills a source
 * and a target with one constant pixel apiece, copies through a rectangle and reads pixels back as
 * ints, so a written pixel is told from an untouched one by its value. The layout table runs for
 * three sample types; the other tests use one type for rectangles and views.
 */
#include "imaging/model/Image.h"

#include <vector>

#include <gtest/gtest.h>

#include "support/ImagingPrinters.h"

namespace {

// Rgba and Argb differ only in the fifth value, 1 for alpha behind the colours and 0 for alpha
// ahead of them; RgbaOtherMode differs from Rgba only in the fourth.
const PixelLayout Rgb{0, 3, false, 1, 1, 3};
const PixelLayout Lab{3, 3, false, 1, 1, 3};
const PixelLayout Rgba{0, 3, true, 1, 1, 4};
const PixelLayout Argb{0, 3, true, 1, 0, 4};
const PixelLayout RgbaOtherMode{0, 3, true, 2, 1, 4};
const PixelLayout Grey{4, 1, false, 1, 1, 1};

using Samples = std::vector<int>;

// pixel must not be longer than the layout's channel count: the innermost loop runs over
// pixel.size() and would write into the next pixel.
template <typename T>
Image<T> FilledImage(const PixelLayout& layout, const IntRect& rect, const Samples& pixel)
{
    Image<T> image(layout, rect);
    for (int y = rect.top; y < rect.bottom; ++y)
        for (int x = rect.left; x < rect.right; ++x)
            for (size_t i = 0; i < pixel.size(); ++i)
                image.PixelAddress(x, y)[i] = static_cast<T>(pixel[i]);
    return image;
}

// Reads totalChannels samples, so an expected pixel has to list alpha as well.
template <typename T>
Samples PixelAt(const Image<T>& image, int x, int y)
{
    Samples samples;
    for (int i = 0; i < image.layout.totalChannels; ++i)
        samples.push_back(static_cast<int>(image.PixelAddress(x, y)[i]));
    return samples;
}

struct LayoutCase
{
    const char* name;
    PixelLayout sourceLayout;
    Samples source;
    PixelLayout targetLayout;
    Samples target;
    Samples expected;
};

const LayoutCase LayoutCases[] = {
    {"same layout", Rgba, {1, 2, 3, 4}, Rgba, {9, 9, 9, 9}, {1, 2, 3, 4}},
    {"alpha first to alpha last", Argb, {10, 20, 30, 40}, Rgba, {9, 9, 9, 9}, {20, 30, 40, 10}},
    {"alpha last to alpha first", Rgba, {20, 30, 40, 10}, Argb, {9, 9, 9, 9}, {10, 20, 30, 40}},
    {"alpha dropped", Rgba, {1, 2, 3, 4}, Rgb, {9, 9, 9}, {1, 2, 3}},
    {"alpha kept", Rgb, {1, 2, 3}, Rgba, {9, 9, 9, 8}, {1, 2, 3, 8}},
    {"other alpha mode", RgbaOtherMode, {1, 2, 3, 4}, Rgba, {9, 9, 9, 8}, {1, 2, 3, 8}},
    {"other colour model", Lab, {1, 2, 3}, Rgb, {9, 9, 9}, {1, 2, 3}},
    // Unequal colour counts copy only the samples both have.
    {"fewer colours", Grey, {5}, Rgb, {9, 9, 9}, {5, 9, 9}},
    {"more colours", Rgb, {1, 2, 3}, Grey, {9}, {1}},
};

template <typename T>
void CheckLayoutCases()
{
    // The copy covers the overlap only: (1, 1, 3, 3) of a target over (0, 0, 3, 3).
    const IntRect sourceRect(1, 1, 5, 5);
    // Four of the target's nine pixels lie in the overlap; the five with x or y at 0 must keep
    // their old value.
    const IntRect targetRect(0, 0, 3, 3);
    for (const LayoutCase& test : LayoutCases) {
        SCOPED_TRACE(::testing::Message() << test.name << ", sample size " << sizeof(T));
        const Image<T> source = FilledImage<T>(test.sourceLayout, sourceRect, test.source);
        Image<T> target = FilledImage<T>(test.targetLayout, targetRect, test.target);
        target.CopyFrom(source, {0, 0, 10, 10});
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 3; ++x)
                EXPECT_EQ(PixelAt(target, x, y), x >= 1 && y >= 1 ? test.expected : test.target) << x << "," << y;
    }
}

TEST(ImageCopyFromTest, LayoutsAreReconciledForEverySampleType)
{
    CheckLayoutCases<unsigned char>();
    CheckLayoutCases<unsigned short>();
    CheckLayoutCases<float>();
}

TEST(ImageCopyFromTest, RectanglesOutsideEitherImageCopyNothing)
{
    const Image<unsigned char> source = FilledImage<unsigned char>(Rgb, {0, 0, 4, 4}, {1, 2, 3});
    // The first rectangle begins at the source's exclusive right edge and the second lies below
    // the source, though both meet the target; the third is inverted, with left 3 beyond right 1.
    for (const IntRect& rect : {IntRect(4, 0, 8, 4), IntRect(0, 5, 3, 8), IntRect(3, 3, 1, 1)}) {
        Image<unsigned char> target = FilledImage<unsigned char>(Rgb, {2, 2, 6, 6}, {7, 7, 7});
        target.CopyFrom(source, rect);
        for (int y = 2; y < 6; ++y)
            for (int x = 2; x < 6; ++x)
                EXPECT_EQ(PixelAt(target, x, y), (Samples{7, 7, 7})) << rect;
    }
}

TEST(ImageCopyFromTest, CopiesIntoAViewStayInsideTheView)
{
    const Image<unsigned char> source = FilledImage<unsigned char>(Rgb, {0, 0, 5, 5}, {1, 2, 3});
    Image<unsigned char> whole = FilledImage<unsigned char>(Rgb, {0, 0, 5, 5}, {0, 0, 0});
    // The view is 2 pixels wide and 3 high, hence the 6 copied pixels; (2, 3) is its last pixel
    // and (3, 3) is just past its exclusive right edge.
    Image<unsigned char> view(whole, {1, 1, 3, 4});
    view.CopyFrom(source, source.Bounds());
    int copied = 0;
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 5; ++x)
            copied += PixelAt(whole, x, y) == Samples{1, 2, 3} ? 1 : 0;
    EXPECT_EQ(copied, 6);
    EXPECT_EQ(PixelAt(whole, 2, 3), (Samples{1, 2, 3}));
    EXPECT_EQ(PixelAt(whole, 3, 3), (Samples{0, 0, 0}));
}

} // namespace
