#pragma once

#include <algorithm>

#include "render/pixels/FloatLanes.h"
#include "render/pixels/ForEachRow.h"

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
