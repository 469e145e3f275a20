#pragma once

#include "imaging/Image.h"

// A sample of type T as a working value: s / 255 for 8 bits, s / 32768 for 16 bits (exact),
// unchanged for float. FromFloat takes every value back to the same sample.
template <typename T>
inline float ToWorkingValue(T sample)
{
    return static_cast<float>(sample);
}

template <>
inline float ToWorkingValue<unsigned char>(unsigned char sample)
{
    return static_cast<float>(sample) / 255.0f;
}

template <>
inline float ToWorkingValue<unsigned short>(unsigned short sample)
{
    return static_cast<float>(sample) * (1.0f / 32768.0f);
}

// Fills the working image from source where the two overlap, every sample of a pixel
// (alpha included) as its working value. The rest of the working image stays as it was.
// Both images have the same pixel layout.
template <typename T>
void ConvertToFloat(const Image<T>& source, Image<float>& working);
