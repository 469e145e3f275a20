#pragma once

#include <algorithm>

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
