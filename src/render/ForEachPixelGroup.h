#pragma once

#include <algorithm>

#include "imaging/Image.h"
#include "imaging/ProgressUpdateSink.h"
#include "render/AbortTester.h"
#include "render/FloatLanes.h"

// Walks every pixel of image like ForEachPixel, LaneCount pixels of a row at a time:
// compute(x, y) works out whatever the pixels x .. x + LaneCount - 1 of row y need, one
// lane per pixel, and apply(colourSamples, computed, lane) then changes each pixel of the
// group that lies inside the row. Lanes past the row's end are computed and dropped, so
// compute must only read its arguments. Abort and progress as in ForEachPixel.
template <typename T, typename Compute, typename Apply>
void ForEachPixelGroup(Image<T>& image, AbortTester* abortTester, ProgressUpdateSink* progress, Compute&& compute,
                       Apply&& apply)
{
    const IntRect bounds = image.Bounds();
    if (bounds.IsEmpty())
        return;
    const int colourOffset = image.layout.FirstColourIndex();
    const double rows = bounds.Height();
    for (int y = bounds.top; y < bounds.bottom; ++y) {
        if (abortTester)
            abortTester->ThrowIfAborted();
        T* pixel = image.PixelAddress(bounds.left, y) + colourOffset;
        for (int x = bounds.left; x < bounds.right; x += LaneCount) {
            const auto computed = compute(x, y);
            const int lanes = std::min(LaneCount, bounds.right - x);
            for (int lane = 0; lane < lanes; ++lane, pixel += image.pixelStride)
                apply(pixel, computed, lane);
        }
        if (progress)
            progress->Update((y - bounds.top + 1) / rows);
    }
}

// The x coordinates of a group of pixels starting at x, as floats.
inline FloatLanes GroupColumns(int x)
{
    FloatLanes columns;
    for (int k = 0; k < LaneCount; ++k)
        columns[k] = static_cast<float>(x + k);
    return columns;
}
