#pragma once

#include <algorithm>

// RGB to HSV, every component in 0..1; the hue lies in [0, 1]. For float and double;
// inline, because the grain and the colour filter convert every pixel.
template <typename T>
inline void RgbToHsv(const T rgb[3], T hsv[3])
{
    // Below this a colour counts as black (no saturation) or grey (no hue).
    const T tiny = T(1e-7);
    const T red = rgb[0];
    const T green = rgb[1];
    const T blue = rgb[2];
    const T largest = std::max(red, std::max(green, blue));
    const T smallest = std::min(red, std::min(green, blue));
    const T spread = largest - smallest;

    T hue = T(0);
    if (!(spread < tiny)) {
        if (red == largest)
            hue = (green - blue) / spread;
        else if (green == largest)
            hue = (blue - red) / spread + T(2);
        else
            hue = (red - green) / spread + T(4);
        hue /= T(6);
        if (hue < T(0))
            hue += T(1);
    }
    hsv[0] = hue;
    hsv[1] = largest > tiny ? spread / largest : T(0);
    hsv[2] = largest;
}
