#pragma once

// HSV to RGB, every component in 0..1; a hue of exactly 1 is the hue 0. For a hue outside
// [0, 1] (or NaN) rgb is left as it was, so a caller converting a pixel in place keeps it.
// Instantiated for float and double.
template <typename T>
void HsvToRgb(const T hsv[3], T rgb[3]);
