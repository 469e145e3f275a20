#pragma once

// RGB to HSV, every component in 0..1; the hue lies in [0, 1]. Instantiated for float
// and double.
template <typename T>
void RgbToHsv(const T rgb[3], T hsv[3]);
