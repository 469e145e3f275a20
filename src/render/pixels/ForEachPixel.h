#pragma once

#include "render/pixels/ForEachRow.h"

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
