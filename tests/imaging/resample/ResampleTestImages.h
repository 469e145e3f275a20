/*
 * Builds the images that the resampling tests feed to the kernels and compares the results sample
 * by sample. Everything rests on one fill routine that visits each sample in the image's own
 * coordinates. Contents depend only on the arguments, so a test can build the same image again as
 * its expected value.
 */
#pragma once

#include <cstdint>
#include <functional>

#include <gtest/gtest.h>

#include <boost/make_shared.hpp>
#include <boost/shared_ptr.hpp>

#include "imaging/model/Image.h"
#include "imaging/model/IntRect.h"

// Images for the resampling tests: layouts by channel count, full scale per sample type,
// deterministic patterns, and comparisons that name the first differing sample.

inline PixelLayout LayoutWithChannels(int channels)
{
    // Counts other than 1 and 4 give the three-channel layout, so asking for 2 yields 3 channels.
    switch (channels) {
    case 1:
        return {PixelLayout::AnyColourModel, 1, false, 1, 1, 1};
    case 4:
        return {0, 3, true, 1, 1, 4};
    default:
        return {0, 3, false, 1, 1, 3};
    }
}

template <typename T>
constexpr double FullScale()
{
    // Chosen by sample size, not by type. Full scale for 16-bit samples is 32768, not 65535.
    return sizeof(T) == 1 ? 255.0 : sizeof(T) == 2 ? 32768.0 : 1.0;
}

// A sample in [0, FullScale] that looks random but depends only on (x, y, s, seed).
template <typename T>
T PatternSample(int x, int y, int s, unsigned seed)
{
    // The casts to unsigned make negative coordinates and overflow wrap in a defined way.
    std::uint32_t h = static_cast<std::uint32_t>(x) * 73856093u ^ static_cast<std::uint32_t>(y) * 19349663u
                      ^ static_cast<std::uint32_t>(s) * 83492791u ^ seed * 2654435761u;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    h ^= h >> 15;
    const double unit = static_cast<double>(h % 10001u) / 10000.0;
    // Both ends of the range can occur. Adding 0.5 before truncation rounds integer samples: unit
    // 1 gives 255.5 and so 255, unit 0.5 gives 128.
    return static_cast<T>(sizeof(T) == 4 ? unit : unit * FullScale<T>() + 0.5);
}

// Callers name T explicitly, since it cannot be deduced from a lambda passed as a std::function.
template <typename T>
void FillImage(Image<T>& image, const std::function<T(int x, int y, int s)>& sample)
{
    const IntRect& b = image.Bounds();
    for (int y = b.top; y < b.bottom; ++y)
        for (int x = b.left; x < b.right; ++x)
            for (int s = 0; s < image.layout.totalChannels; ++s)
                image.PixelAddress(x, y)[s] = sample(x, y, s);
}

template <typename T>
boost::shared_ptr<Image<T>> PatternImage(const IntRect& bounds, int channels, unsigned seed)
{
    auto image = boost::make_shared<Image<T>>(LayoutWithChannels(channels), bounds);
    FillImage<T>(*image, [seed](int x, int y, int s) { return PatternSample<T>(x, y, s, seed); });
    return image;
}

template <typename T>
boost::shared_ptr<Image<T>> FilledImage(const IntRect& bounds, int channels, T value)
{
    auto image = boost::make_shared<Image<T>>(LayoutWithChannels(channels), bounds);
    FillImage<T>(*image, [value](int, int, int) { return value; });
    return image;
}

// Byte-for-byte equality of the samples over `region` (inside both images).
template <typename T>
::testing::AssertionResult SamplesEqual(const Image<T>& expected, const Image<T>& actual, const IntRect& region)
{
    // An empty region counts as equal. The channel count comes from `expected`, so `actual` needs
    // at least as many.
    for (int y = region.top; y < region.bottom; ++y)
        for (int x = region.left; x < region.right; ++x)
            for (int s = 0; s < expected.layout.totalChannels; ++s)
                if (expected.PixelAddress(x, y)[s] != actual.PixelAddress(x, y)[s])
                    return ::testing::AssertionFailure()
                           << "sample " << s << " of (" << x << ", " << y << "): expected "
                           << +expected.PixelAddress(x, y)[s] << ", got " << +actual.PixelAddress(x, y)[s];
    return ::testing::AssertionSuccess();
}
