#pragma once

#include "imaging/Image.h"
#include "imaging/ProgressUpdateSink.h"
#include "render/framework/AbortTester.h"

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
