#pragma once

#include <algorithm>

#include "imaging/model/Image.h"

// A working value (nominally 0 to 1) as a sample of type T. Integer samples are clamped
// and truncated toward zero, never rounded: 0.999 gives 254 in 8 bits. 16-bit samples
// run to 32768, the image-file layer's full scale. Float samples pass unclamped, so a
// float render keeps what the steps produced.
template <typename T>
T FromFloat(float x);

template <>
inline unsigned char FromFloat<unsigned char>(float x)
{
    return static_cast<unsigned char>(std::clamp(x, 0.0f, 1.0f) * 255.0f);
}

template <>
inline unsigned short FromFloat<unsigned short>(float x)
{
    return static_cast<unsigned short>(std::clamp(x, 0.0f, 1.0f) * 32768.0f);
}

template <>
inline float FromFloat<float>(float x)
{
    return x;
}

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
