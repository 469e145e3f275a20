#pragma once

// HSV to RGB, every component in 0..1; a hue of exactly 1 is the hue 0. For a hue outside
// [0, 1] (or NaN) rgb is left as it was, so a caller converting a pixel in place keeps it.
// For float and double; inline, because the grain converts every pixel.
template <typename T>
inline void HsvToRgb(const T hsv[3], T rgb[3])
{
    const T hue = hsv[0] == T(1) ? T(0) : hsv[0];
    const T saturation = hsv[1];
    const T value = hsv[2];
    // The sector is taken from a double product so that the float and double versions
    // agree on which sector a hue falls in.
    const double scaledHue = 6.0 * static_cast<double>(hue);
    if (!(scaledHue >= 0.0 && scaledHue < 6.0))
        return;
    const int sector = static_cast<int>(scaledHue);
    const T fraction = T(6) * hue - T(sector);
    const T p = (T(1) - saturation) * value;
    const T q = (T(1) - saturation * fraction) * value;
    const T t = (T(1) - saturation * (T(1) - fraction)) * value;
    const T sectors[6][3] = {{value, t, p}, {q, value, p}, {p, value, t}, {p, q, value}, {t, p, value}, {value, p, q}};
    for (int channel = 0; channel < 3; ++channel)
        rgb[channel] = sectors[sector][channel];
}
