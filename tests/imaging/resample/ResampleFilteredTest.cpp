/*
 * Checks the separable filter kernels against a slow reference that evaluates every output sample
 * from its full window of source pixels. The kernel and the reference take their weights from the
 * same filter table, so a difference points to row handling, edge treatment or arithmetic rather
 * than to the filter's shape. Further tests cover what the comparison does not single out: scale
 * one must return 8-bit samples unchanged, overshoot must be clamped, and an empty tile must leave
 * the destination alone. One helper picks the narrow or the wide kernel by method for all of them.
 */
#include "imaging/resample/ResampleFiltered.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "imaging/resample/FilterTable.h"
#include "imaging/resample/FilterTapWeights.h"
#include "imaging/resample/ResizeFilterWidth.h"
#include "imaging/resample/ResizeMethod.h"
#include "imaging/resample/ResampleTestImages.h"
#include "support/ImagingPrinters.h"

namespace {

// The two lobe methods need the kernel with 8 taps per axis and a range of 4; tent and cubic use 4
// taps and a range of 2. The kernel call and the reference both branch on this, so they cannot
// disagree about the window.
bool IsWide(int method)
{
    return method == ResizeMethod::LanczosLobe || method == ResizeMethod::LanczosLobeNarrow;
}

// The table depends on the method and on a filter width derived from both rectangles, so it is
// looked up before the kernel runs. The tile plays no part in that, which gives each tile of one
// resize the same weights.
template <typename T>
void RunKernel(int method, Image<T>& tile, const Image<T>& source, const IntRect& sourceRect,
               const IntRect& destinationRect)
{
    const auto table = FilterTable(method, ResizeFilterWidth(sourceRect, destinationRect));
    if (IsWide(method))
        ImageResize::ResampleFilteredWide<T>(tile, source, sourceRect, destinationRect, *table);
    else
        ImageResize::ResampleFiltered<T>(tile, source, sourceRect, destinationRect, *table);
}

// Reflects an index about the edge pixel without repeating that pixel: for size 4, -1 becomes 1
// and 4 becomes 2. One reflection per side is not enough when the window is much larger than the
// image, so the clamp catches the rest: for size 1, index 3 becomes -3 and then 0.
int Mirrored(int index, int size)
{
    if (index < 0)
        index = -index;
    if (index > size - 1)
        index = 2 * (size - 1) - index;
    return std::clamp(index, 0, size - 1);
}

// The separable filter written out per output pixel, in double precision and without
// any row cache: what the ring of cached rows must reproduce.
template <int Taps, typename T>
double DirectValue(const Image<T>& source, const std::vector<float>& table, float range, double scaleX, double scaleY,
                   int x, int y, int s)
{
    float wx[Taps];
    float wy[Taps];
    // The position is the output coordinate times the scale, with no half-pixel shift and without
    // the source rectangle's origin. The weights of each axis are computed once, and the function
    // returns the source index that the first weight belongs to.
    const int firstX = FilterTapWeights<Taps>(static_cast<float>(x * scaleX), table.data(), 9999, range, wx);
    const int firstY = FilterTapWeights<Taps>(static_cast<float>(y * scaleY), table.data(), 9999, range, wy);
    const IntRect& b = source.Bounds();
    double sum = 0.0;
    for (int m = 0; m < Taps; ++m) {
        const int row = b.top + Mirrored(firstY + m - b.top, b.Height());
        for (int n = 0; n < Taps; ++n) {
            // Mirroring works on indices counted from 0, so the source's left edge is taken off
            // first and added back afterwards. With bounds starting at 5, tap column 3 becomes -2,
            // then 2, and reads column 7.
            const int column = b.left + Mirrored(firstX + n - b.left, b.Width());
            sum += static_cast<double>(wy[m]) * wx[n] * source.PixelAddress(column, row)[s];
        }
    }
    // Clamped like the kernel's output but not rounded, which is why the tolerances for integer
    // samples start at 0.5.
    return std::clamp(sum, 0.0, FullScale<T>());
}

struct MappingCase
{
    const char* name;
    int method;
    IntRect sourceBounds;
    IntRect sourceRect;
    IntRect destinationRect;
    // In destination coordinates: a tile starting at x = 9 samples from 9 * scale on, as the same
    // pixels would in a full resize.
    IntRect tile;
    int channels;
};

// At 9x the windows start 9 rows apart but span only 8, so no cached row can be reused and one
// source row between windows is never read. At 3.7x with 4 taps neighbouring windows still touch
// or overlap, and when magnifying, several output rows share a window.
const MappingCase MappingCases[] = {
    {"magnify 2.5x, tent", ResizeMethod::Tent, {0, 0, 40, 30}, {0, 0, 40, 30}, {0, 0, 100, 75}, {0, 0, 100, 75}, 3},
    {"reduce 3.7x, cubic", ResizeMethod::Cubic, {0, 0, 111, 74}, {0, 0, 111, 74}, {0, 0, 30, 20}, {0, 0, 30, 20}, 4},
    {"reduce 9x, lobe: windows skip rows", ResizeMethod::LanczosLobe, {0, 0, 270, 180}, {0, 0, 270, 180},
     {0, 0, 30, 20}, {0, 0, 30, 20}, 3},
    {"reduce in x, magnify in y, fixed lobe", ResizeMethod::LanczosLobeNarrow, {0, 0, 90, 12}, {0, 0, 90, 12},
     {0, 0, 25, 41}, {0, 0, 25, 41}, 1},
    {"a tile in the middle, tent", ResizeMethod::Tent, {0, 0, 64, 64}, {0, 0, 64, 64}, {0, 0, 37, 29},
     {9, 5, 31, 23}, 3},
    {"source not at the origin, lobe", ResizeMethod::LanczosLobe, {5, 7, 65, 47}, {5, 7, 65, 47}, {0, 0, 23, 17},
     {0, 0, 23, 17}, 4},
};

template <typename T>
void ExpectMatchesDirectEvaluation(const MappingCase& c, double tolerance)
{
    SCOPED_TRACE(c.name);
    const auto source = PatternImage<T>(c.sourceBounds, c.channels, 7);
    Image<T> tile(LayoutWithChannels(c.channels), c.tile);
    RunKernel<T>(c.method, tile, *source, c.sourceRect, c.destinationRect);

    const auto table = FilterTable(c.method, ResizeFilterWidth(c.sourceRect, c.destinationRect));
    const double scaleX = static_cast<double>(c.sourceRect.Width()) / c.destinationRect.Width();
    const double scaleY = static_cast<double>(c.sourceRect.Height()) / c.destinationRect.Height();
    // Only the largest error is kept, so a failing case gives one message instead of one per
    // sample.
    double worst = 0.0;
    for (int y = c.tile.top; y < c.tile.bottom; ++y)
        for (int x = c.tile.left; x < c.tile.right; ++x)
            for (int s = 0; s < c.channels; ++s) {
                const double expected = IsWide(c.method)
                                            ? DirectValue<8>(*source, *table, 4.0f, scaleX, scaleY, x, y, s)
                                            : DirectValue<4>(*source, *table, 2.0f, scaleX, scaleY, x, y, s);
                worst = std::max(worst, std::fabs(expected - tile.PixelAddress(x, y)[s]));
            }
    EXPECT_LE(worst, tolerance);
}

TEST(ResampleFilteredTest, RowCacheReproducesTheDirectFilter)
{
    for (const MappingCase& c : MappingCases) {
        // Half a step allows for rounding to an integer; the rest covers float arithmetic, which
        // is coarser in absolute terms for 16-bit samples that reach 32768. Float output is not
        // rounded, so it gets only a small margin.
        ExpectMatchesDirectEvaluation<unsigned char>(c, 0.5 + 1e-3);
        ExpectMatchesDirectEvaluation<unsigned short>(c, 0.5 + 0.1);
        ExpectMatchesDirectEvaluation<float>(c, 1e-5);
    }
}

TEST(ResampleFilteredTest, ScaleOneKeepsEightBitSamples)
{
    // Whole-numbered positions: the neighbours keep a sliver of weight (the tables are
    // read by truncation), too little to move an 8-bit sample.
    const IntRect bounds(0, 0, 23, 17);
    const auto source = PatternImage<unsigned char>(bounds, 3, 3);
    for (int method : {ResizeMethod::Tent, ResizeMethod::Cubic, ResizeMethod::LanczosLobe,
                       ResizeMethod::LanczosLobeNarrow}) {
        Image<unsigned char> tile(LayoutWithChannels(3), bounds);
        RunKernel<unsigned char>(method, tile, *source, bounds, bounds);
        EXPECT_TRUE(SamplesEqual(*source, tile, bounds)) << "method " << method;
    }
}

template <typename T>
void ExpectOvershootClamped(T low, T high)
{
    // A hard step magnified with the cubic rings below and above it; the result must stay
    // a monotonic ramp from the lowest to the highest sample of the type, never wrap.
    Image<T> source(LayoutWithChannels(1), IntRect(0, 0, 8, 1));
    // The step lies between columns 3 and 4. At scale 1/8 those are output positions 24 and 32, so
    // the ringing shows on both sides of that stretch.
    FillImage<T>(source, [=](int x, int, int) { return x < 4 ? low : high; });
    Image<T> tile(LayoutWithChannels(1), IntRect(0, 0, 64, 1));
    RunKernel<T>(ResizeMethod::Cubic, tile, source, IntRect(0, 0, 8, 1), IntRect(0, 0, 64, 1));
    const T* row = tile.Data();
    EXPECT_EQ(*std::min_element(row, row + 64), static_cast<T>(0)) << "sample size " << sizeof(T);
    EXPECT_EQ(*std::max_element(row, row + 64), static_cast<T>(FullScale<T>())) << "sample size " << sizeof(T);
    // Float sums of weights that add up to one only within rounding may wobble by an ulp.
    const double slack = sizeof(T) == 4 ? 1e-6 : 0.0;
    for (int x = 1; x < 64; ++x)
        ASSERT_GE(row[x] + slack, row[x - 1]) << "x " << x << ", sample size " << sizeof(T);
}

TEST(ResampleFilteredTest, OvershootClampsToTheSampleRange)
{
    ExpectOvershootClamped<unsigned char>(0, 255);
    // An unsigned short could hold values above 32768, so overshoot there would not wrap; the
    // maximum check shows that it is cut at full scale all the same.
    ExpectOvershootClamped<unsigned short>(0, 32768);
    ExpectOvershootClamped<float>(0.0f, 1.0f);
    // Float sources outside 0 to 1 are clamped as well.
    ExpectOvershootClamped<float>(-0.5f, 1.5f);
}

TEST(ResampleFilteredTest, EmptyTileWritesNothing)
{
    const auto source = PatternImage<unsigned char>(IntRect(0, 0, 8, 8), 3, 1);
    const auto destination = FilledImage<unsigned char>(IntRect(0, 0, 4, 4), 3, 77);
    // The first rectangle has no width, the second no height. Both lie inside the destination, and
    // the tile is a view of its pixels, so a stray write would show in the comparison below.
    for (const IntRect& empty : {IntRect(2, 0, 2, 4), IntRect(0, 3, 4, 3)}) {
        Image<unsigned char> tile(*destination, empty);
        RunKernel<unsigned char>(ResizeMethod::Tent, tile, *source, source->Bounds(), destination->Bounds());
    }
    const auto untouched = FilledImage<unsigned char>(IntRect(0, 0, 4, 4), 3, 77);
    EXPECT_TRUE(SamplesEqual(*untouched, *destination, destination->Bounds()));
}

} // namespace
