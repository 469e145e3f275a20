#pragma once

#include <algorithm>

#include "imaging/model/Image.h"
#include "imaging/model/ProgressUpdateSink.h"
#include "render/framework/AbortTester.h"
#include "render/pixels/FloatLanes.h"

// Walks the rows of image top to bottom, calling apply(firstColourSample, y) with a
// pointer to the first colour sample of row y's leftmost pixel. The abort tester (when
// given) is asked at the start of every row, and progress (when given) hears the fraction
// of rows done at the end of every row.
template <typename T, typename RowFunction>
void ForEachRow(Image<T>& image, AbortTester* abortTester, ProgressUpdateSink* progress, RowFunction&& apply)
{
    const IntRect bounds = image.Bounds();
    if (bounds.IsEmpty())
        return;
    const int colourOffset = image.layout.FirstColourIndex();
    const double rows = bounds.Height();
    for (int y = bounds.top; y < bounds.bottom; ++y) {
        if (abortTester)
            abortTester->ThrowIfAborted();
        apply(image.PixelAddress(bounds.left, y) + colourOffset, y);
        if (progress)
            progress->Update((y - bounds.top + 1) / rows);
    }
}

// Walks every pixel of image, rows top to bottom, each row left to right, calling
// apply(colourSamples, x, y) with a pointer to the pixel's first colour sample and its
// place in the whole picture. Abort and progress once per row, as in ForEachRow.
template <typename T, typename PixelFunction>
void ForEachPixel(Image<T>& image, AbortTester* abortTester, ProgressUpdateSink* progress, PixelFunction&& apply)
{
    const int left = image.Bounds().left;
    const int right = image.Bounds().right;
    ForEachRow(image, abortTester, progress, [&](T* pixel, int y) {
        for (int x = left; x < right; ++x, pixel += image.pixelStride)
            apply(pixel, x, y);
    });
}

// Walks every pixel of image like ForEachPixel, LaneCount pixels of a row at a time:
// compute(x, y) works out whatever the pixels x .. x + LaneCount - 1 of row y need, one
// lane per pixel, and apply(colourSamples, computed, lane) then changes each pixel of the
// group that lies inside the row. Lanes past the row's end are computed and dropped, so
// compute must only read its arguments. Abort and progress once per row, as in ForEachRow.
template <typename T, typename Compute, typename Apply>
void ForEachPixelGroup(Image<T>& image, AbortTester* abortTester, ProgressUpdateSink* progress, Compute&& compute,
                       Apply&& apply)
{
    const int left = image.Bounds().left;
    const int right = image.Bounds().right;
    ForEachRow(image, abortTester, progress, [&](T* pixel, int y) {
        for (int x = left; x < right; x += LaneCount) {
            const auto computed = compute(x, y);
            const int lanes = std::min(LaneCount, right - x);
            for (int lane = 0; lane < lanes; ++lane, pixel += image.pixelStride)
                apply(pixel, computed, lane);
        }
    });
}

// The x coordinates of a group of pixels starting at x, as floats.
inline FloatLanes GroupColumns(int x)
{
    FloatLanes columns;
    for (int k = 0; k < LaneCount; ++k)
        columns[k] = static_cast<float>(x + k);
    return columns;
}
