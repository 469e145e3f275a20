/*
 * Checks how Image lays out its memory, when two images share pixels, and how the iterators and
 * Pixel reach those pixels. The iterator tests number a float image so that each sample encodes
 * its own coordinates, then record a whole walk and compare it with a table, which catches a
 * pointer that drifts from the reported position. An iterator has to be started before it is
 * valid, and it may be started again on another rectangle.
 */
#include "imaging/model/Image.h"

#include <vector>

#include <gtest/gtest.h>

#include "imaging/model/SingleChannelImage.h"
#include "support/ImagingPrinters.h"
#include "support/RecordingProgressSink.h"

namespace {

const PixelLayout Rgb{0, 3, false, 1, 1, 3};
const PixelLayout Rgba{0, 3, true, 1, 1, 4};

// Both strides count samples, not bytes. Rows are padded to a multiple of 4 bytes: three RGB
// pixels of 16 bits take 18 bytes, padded to 20, which is a row stride of 10.
struct StrideCase
{
    int pixelStride;
    int rowStride;
};

template <typename T>
void ExpectStrides(const PixelLayout& layout, const IntRect& rect, const StrideCase& expected)
{
    SCOPED_TRACE(::testing::Message() << "sample size " << sizeof(T) << " over " << rect);
    const Image<T> image(layout, rect);
    EXPECT_TRUE(image.buffer.ownsData);
    EXPECT_EQ(image.buffer.bytesPerChannel, static_cast<int>(sizeof(T)));
    EXPECT_EQ(image.pixelStride, expected.pixelStride);
    EXPECT_EQ(image.rowStride, expected.rowStride);
    EXPECT_EQ(image.diagonalStride, expected.pixelStride + expected.rowStride);
}

TEST(ImageTest, StridesCountSamplesOfTheImagesType)
{
    ExpectStrides<unsigned char>(Rgb, {0, 0, 3, 2}, {3, 12});
    ExpectStrides<unsigned short>(Rgb, {0, 0, 3, 2}, {3, 10});
    ExpectStrides<float>(Rgb, {0, 0, 3, 2}, {3, 9});
    ExpectStrides<unsigned char>(Rgba, {0, 0, 5, 1}, {4, 20});
    ExpectStrides<unsigned char>(Rgb, {0, 0, 5, 1}, {3, 16});
    // The layout's total is recomputed from its colour channels and alpha.
    ExpectStrides<unsigned char>({0, 3, true, 1, 1, 0}, {0, 0, 5, 1}, {4, 20});

    const SingleChannelImage<unsigned short> mask({0, 0, 3, 2});
    EXPECT_EQ(mask.layout, (PixelLayout{666, 1, false, 1, 1, 1}));
    EXPECT_EQ(mask.pixelStride, 1);
    EXPECT_EQ(mask.rowStride, 4);
}

TEST(ImageTest, ViewsShareTheSourcesPixelsAndRows)
{
    Image<unsigned short> source(Rgb, {0, 0, 4, 4});
    // A view keeps the source's coordinates: (2, 1) names the same pixel in both, and Data()
    // points at the view's own top-left corner, (1, 1).
    const Image<unsigned short> view(source, {1, 1, 3, 2});
    EXPECT_FALSE(view.buffer.ownsData);
    EXPECT_EQ(view.Bounds(), IntRect(1, 1, 3, 2));
    EXPECT_EQ(view.Data(), source.PixelAddress(1, 1));
    EXPECT_EQ(view.rowStride, source.rowStride);
    EXPECT_EQ(view.PixelAddress(2, 1), source.PixelAddress(2, 1));

    // The view is const, yet its pixels can be written: const covers the Image object, not the
    // memory it refers to.
    view.PixelAddress(2, 1)[1] = 1234;
    EXPECT_EQ(source.PixelAddress(2, 1)[1], 1234);

    const Image<unsigned short> whole(Rgb, source.buffer);
    EXPECT_FALSE(whole.buffer.ownsData);
    EXPECT_EQ(whole.PixelAddress(3, 3), source.PixelAddress(3, 3));

    // Copy construction does not duplicate pixels. The copy refers to memory that source owns,
    // just like a view.
    const Image<unsigned short> copy = source;
    EXPECT_FALSE(copy.buffer.ownsData);
    EXPECT_EQ(copy.Data(), source.Data());
}

// Every sample of a float image names its pixel: x + y / 100.
Image<float> NumberedImage(const IntRect& rect)
{
    // Pixel (4, 5) holds 4.05; the values stay distinct as long as y is below 100.
    Image<float> image({PixelLayout::AnyColourModel, 1, false, 1, 1, 1}, rect);
    for (int y = rect.top; y < rect.bottom; ++y)
        for (int x = rect.left; x < rect.right; ++x)
            *image.PixelAddress(x, y) = static_cast<float>(x) + static_cast<float>(y) / 100.0f;
    return image;
}

// Record of one walk. visited and lineStarts run in parallel, one entry per pixel, while reports
// has one entry per finished line.
struct Walk
{
    std::vector<IntPoint> visited;
    std::vector<bool> lineStarts;
    std::vector<double> reports;
};

// ImageType is deduced, so the const iterator can be handed a const image. StartInRect places the
// iterator and sets the progress span; the sink is local, so its reports are copied out before
// returning.
template <typename Iterator, typename ImageType>
Walk WalkOver(ImageType& image, const IntRect& rect, double progressStart, double progressEnd)
{
    Walk walk;
    RecordingProgressSink sink;
    Iterator iterator(image);
    for (iterator.StartInRect(rect, &sink, progressStart, progressEnd); iterator.IsValid(); iterator.Advance()) {
        walk.visited.emplace_back(iterator.X(), iterator.Y());
        walk.lineStarts.push_back(iterator.IsAtLineStart());
        // The samples pointer stands on the pixel the coordinates name.
        EXPECT_FLOAT_EQ(*iterator.Samples(),
                        static_cast<float>(iterator.X()) + static_cast<float>(iterator.Y()) / 100.0f);
    }
    walk.reports = sink.reports;
    return walk;
}

struct WalkCase
{
    IntRect rect;
    double progressStart, progressEnd;
    std::vector<IntPoint> rowMajor;
    std::vector<IntPoint> columnMajor;
    std::vector<double> rowReports;
    std::vector<double> columnReports;
};

TEST(ImageIteratorTest, WalksVisitEveryPixelOnceAndReportPerLine)
{
    // The first rectangle has 2 rows and 3 columns, so a row walk reports in halves and a column
    // walk in thirds. The second is a single column of 4 pixels: between 0.25 and 0.5 each row
    // adds 0.0625, giving 0.3125 first, while the column walk reports just the end value. Empty
    // rectangles visit nothing and report nothing, not even the end value.
    const WalkCase cases[] = {
        {{4, 5, 7, 7},
         0.0,
         1.0,
         {{4, 5}, {5, 5}, {6, 5}, {4, 6}, {5, 6}, {6, 6}},
         {{4, 5}, {4, 6}, {5, 5}, {5, 6}, {6, 5}, {6, 6}},
         {0.5, 1.0},
         {1.0 / 3.0, 2.0 / 3.0, 1.0}},
        {{2, 2, 3, 6},
         0.25,
         0.5,
         {{2, 2}, {2, 3}, {2, 4}, {2, 5}},
         {{2, 2}, {2, 3}, {2, 4}, {2, 5}},
         {0.3125, 0.375, 0.4375, 0.5},
         {0.5}},
        {{5, 5, 5, 9}, 0.0, 1.0, {}, {}, {}, {}},
        {{5, 5, 9, 5}, 0.0, 1.0, {}, {}, {}, {}},
    };
    // A 10 x 10 image seen through a view, so the rows are longer than the walk.
    Image<float> whole = NumberedImage({0, 0, 10, 10});
    Image<float> image(whole, {1, 1, 9, 9});
    const Image<float>& readOnly = image;
    for (const WalkCase& test : cases) {
        SCOPED_TRACE(::testing::Message() << test.rect);
        const Walk rows = WalkOver<Image<float>::LeftToRightTopToBottomIterator>(image, test.rect, test.progressStart,
                                                                                 test.progressEnd);
        const Walk constRows = WalkOver<Image<float>::LeftToRightTopToBottomConstIterator>(
            readOnly, test.rect, test.progressStart, test.progressEnd);
        const Walk columns = WalkOver<Image<float>::TopToBottomLeftToRightIterator>(
            image, test.rect, test.progressStart, test.progressEnd);
        EXPECT_EQ(rows.visited, test.rowMajor);
        EXPECT_EQ(constRows.visited, test.rowMajor);
        EXPECT_EQ(columns.visited, test.columnMajor);
        EXPECT_EQ(rows.reports, test.rowReports);
        EXPECT_EQ(constRows.reports, test.rowReports);
        // The sizes must match before the loop indexes both vectors. Thirds have no exact binary
        // form, so column reports are compared with a tolerance; the row reports are exact binary
        // fractions and can be compared directly.
        ASSERT_EQ(columns.reports.size(), test.columnReports.size());
        for (size_t i = 0; i < columns.reports.size(); ++i)
            EXPECT_DOUBLE_EQ(columns.reports[i], test.columnReports[i]);
        // A line start is the rectangle's left edge in a row walk and its top edge in a column
        // walk, not the edge of the image.
        for (size_t i = 0; i < rows.visited.size(); ++i)
            EXPECT_EQ(rows.lineStarts[i], rows.visited[i].x == test.rect.left);
        for (size_t i = 0; i < columns.visited.size(); ++i)
            EXPECT_EQ(columns.lineStarts[i], columns.visited[i].y == test.rect.top);
    }
}

TEST(ImageIteratorTest, StartWalksThePaddedRowsOfAWholeImageAndWrites)
{
    // 3 RGB pixels of 8 bits need 9 bytes; the rows are 12 apart.
    Image<unsigned char> image(Rgb, {0, 0, 3, 3});
    Image<unsigned char>::LeftToRightTopToBottomIterator iterator(image);
    int visited = 0;
    for (iterator.Start(nullptr, 0.0, 1.0); iterator.IsValid(); iterator.Advance()) {
        // CurrentPixel returns an object by value, but it is a window: writing its samples changes
        // the image, as the checks after the loop show.
        Pixel<unsigned char> pixel = iterator.CurrentPixel();
        EXPECT_EQ(pixel.layout, Rgb);
        for (int i = 0; i < 3; ++i)
            pixel[i] = static_cast<unsigned char>(10 * iterator.Y() + iterator.X() + 100 * i);
        ++visited;
    }
    EXPECT_EQ(visited, 9);
    // Pixel (2, 1), sample 2: 10 * 1 + 2 + 100 * 2 = 212. The next check reaches pixel (1, 2),
    // sample 1, by raw offset: two rows of 12, one pixel of 3 and one sample, holding 20 + 1 + 100
    // = 121.
    EXPECT_EQ(image.PixelAddress(2, 1)[2], 212);
    EXPECT_EQ(image.Data()[12 * 2 + 3 * 1 + 1], 121);

    // Restarting reuses the iterator.
    iterator.StartInRect({1, 1, 2, 3}, nullptr, 0.0, 1.0);
    // The rectangle is one pixel wide, so a single Advance already moves to the next row.
    EXPECT_EQ(iterator.Samples(), image.PixelAddress(1, 1));
    iterator.Advance();
    EXPECT_EQ(iterator.Samples(), image.PixelAddress(1, 2));
}

TEST(ImageIteratorTest, NeverStartedIteratorsAreInvalid)
{
    // Constructing an iterator does not place it on a pixel, even when the image has some.
    Image<float> image = NumberedImage({0, 0, 2, 2});
    EXPECT_FALSE(Image<float>::LeftToRightTopToBottomIterator(image).IsValid());
    EXPECT_FALSE(Image<float>::LeftToRightTopToBottomConstIterator(image).IsValid());
    EXPECT_FALSE(Image<float>::TopToBottomLeftToRightIterator(image).IsValid());
}

TEST(PixelTest, FreeStandingValuesCopyTheirSamplesAndWindowsStayOnTheImage)
{
    Pixel<unsigned short> colour(Rgb);
    colour[0] = 1;
    colour[2] = 3;
    // The copy's samples must point at its own storage. If the pointer were copied as it is,
    // writing copy[0] would change colour too.
    Pixel<unsigned short> copy = colour;
    copy[0] = 7;
    EXPECT_EQ(copy.samples, copy.storage);
    EXPECT_EQ(colour[0], 1);
    EXPECT_EQ(copy[2], 3);

    unsigned short memory[3] = {4, 5, 6};
    Pixel<unsigned short> window(Rgb);
    // Pointing samples at outside memory turns the Pixel into a window, and copying a window keeps
    // that pointer, so the write through secondWindow lands in memory.
    window.samples = memory;
    Pixel<unsigned short> secondWindow(window);
    secondWindow[1] = 50;
    EXPECT_EQ(memory[1], 50);
}

} // namespace
