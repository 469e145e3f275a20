#pragma once

// Limits a rounded sample to the range of the integer sample type: 0 to 255 for 8-bit
// samples, 0 to 32768 for 16-bit samples (full intensity is 2^15, not 65535).
template <typename T>
int ClampToPixelRange(int v);

template <>
inline int ClampToPixelRange<unsigned char>(int v)
{
    if (v >= 255)
        return 255;
    return v < 0 ? 0 : v;
}

template <>
inline int ClampToPixelRange<unsigned short>(int v)
{
    if (v < 0)
        return 0;
    return v >= 32768 ? 32768 : v;
}
