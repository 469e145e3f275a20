#pragma once

#include "imaging/model/PixelLayout.h"

// A window on one pixel's samples: while an iterator runs it points into the image; as a
// free-standing value (a small colour) it points at its own storage of up to six samples.
// Copying a free-standing value copies its samples; copying a window stays on the image.
template <typename T>
struct Pixel
{
    static constexpr int MaximumSamples = 6;

    PixelLayout layout;
    T storage[MaximumSamples] = {};
    T* samples = storage;

    Pixel() = default;
    explicit Pixel(const PixelLayout& pixelLayout) : layout(pixelLayout) {}
    // A window on samples held elsewhere.
    Pixel(const PixelLayout& pixelLayout, T* windowSamples) : layout(pixelLayout), samples(windowSamples) {}
    Pixel(const Pixel& other) : layout(other.layout) { CopyFrom(other); }
    Pixel& operator=(const Pixel& other)
    {
        layout = other.layout;
        CopyFrom(other);
        return *this;
    }

    T& operator[](int index) { return samples[index]; }
    const T& operator[](int index) const { return samples[index]; }

private:
    void CopyFrom(const Pixel& other)
    {
        for (int i = 0; i < MaximumSamples; ++i)
            storage[i] = other.storage[i];
        samples = other.samples == other.storage ? storage : other.samples;
    }
};
