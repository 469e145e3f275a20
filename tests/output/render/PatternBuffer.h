#pragma once

#include <boost/make_shared.hpp>
#include <boost/shared_ptr.hpp>

#include "imaging/model/BVImageBuffer.h"
#include "imaging/model/IntRect.h"

// Full intensity of a sample type: 255 for 8-bit, 32768 for 16-bit samples.
template <typename T>
constexpr int FullScale = sizeof(T) == 1 ? 255 : 32768;

// A sample that differs between channels and neighbours, so that shifted, swapped or
// missing pixels show.
template <typename T>
T Pattern(int x, int y, int c)
{
    return static_cast<T>((x * 7 + y * 13 + c * 101) % (FullScale<T> + 1));
}

// A three-channel buffer over rect filled with Pattern.
template <typename T>
boost::shared_ptr<BVImageBuffer> PatternBuffer(const IntRect& rect)
{
    auto buffer = boost::make_shared<BVImageBuffer>(rect.left, rect.top, rect.right, rect.bottom, int(sizeof(T)), 3);
    for (int y = rect.top; y < rect.bottom; ++y)
        for (int x = rect.left; x < rect.right; ++x)
            for (int c = 0; c < 3; ++c)
                reinterpret_cast<T*>(buffer->PixelAddress(x, y))[c] = Pattern<T>(x, y, c);
    return buffer;
}
