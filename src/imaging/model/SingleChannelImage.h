#pragma once

#include "imaging/model/Image.h"

// A one-sample-per-pixel image, used for selection masks. Algorithms that take a mask
// read it by its rowStride only.
template <typename T>
class SingleChannelImage : public Image<T>
{
public:
    static constexpr PixelLayout Layout{PixelLayout::AnyColourModel, 1, false, 1, 1, 1};

    // An owning mask over rect, not cleared. Throws std::bad_alloc.
    explicit SingleChannelImage(const IntRect& rect) : Image<T>(Layout, rect) {}
};
