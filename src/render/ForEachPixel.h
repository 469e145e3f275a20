#pragma once

#include "imaging/Image.h"
#include "imaging/ProgressUpdateSink.h"
#include "render/AbortTester.h"

// Walks every pixel of image, rows top to bottom, each row left to right, calling
// apply(colourSamples, x, y) with a pointer to the pixel's first colour sample and its
// place in the whole picture. The abort tester (when given) is asked at the start of every
// row, and progress (when given) hears the fraction of rows done at the end of every row.
template <typename T, typename PixelFunction>
void ForEachPixel(Image<T>& image, AbortTester* abortTester, ProgressUpdateSink* progress, PixelFunction&& apply)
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
        for (int x = bounds.left; x < bounds.right; ++x, pixel += image.pixelStride)
            apply(pixel, x, y);
        if (progress)
            progress->Update((y - bounds.top + 1) / rows);
    }
}
