/*
 * Derives a filter width from the stronger reduction of the two axes, held between 1 and 2.
 */
#include "imaging/resample/ResizeFilterWidth.h"

#include <algorithm>

namespace {

float Reduction(int sourceSize, int destinationSize)
{
    // The floor of 1 keeps a one-pixel destination from dividing by zero.
    return static_cast<float>(std::max(sourceSize - 1, 1)) / static_cast<float>(std::max(destinationSize - 1, 1));
}

} // namespace

float ResizeFilterWidth(const IntRect& sourceRect, const IntRect& destinationRect)
{
    const float reduction = std::max(Reduction(sourceRect.Width(), destinationRect.Width()),
                                     Reduction(sourceRect.Height(), destinationRect.Height()));
    // 151 pixels to 101 reduce by 1.5, giving 1.35.
    const float width = 0.9f * reduction;
    if (width < 1.0f)
        return 1.0f;
    return std::min(2.0f, width);
}
