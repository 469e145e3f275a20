#pragma once

#include "render/pixels/FloatLanes.h"

// RgbToHsv and HsvToRgb (imaging/) for a group of pixels, one per lane, every component
// a vector of LaneCount samples. Each lane goes through its pixel's exact scalar
// arithmetic; the scalar versions' branches become selects, so the lanes need no
// branch on the colour (whose outcome a photo's noise makes unpredictable).

// As RgbToHsv<float>, lane by lane.
inline void RgbToHsvLanes(const FloatLanes rgb[3], FloatLanes hsv[3])
{
    const FloatLanes tiny = Splat<FloatLanes>(1e-7f);
    const FloatLanes zero = Splat<FloatLanes>(0.0f);
    const FloatLanes red = rgb[0];
    const FloatLanes green = rgb[1];
    const FloatLanes blue = rgb[2];
    // std::max and std::min's choices, including where a comparison fails (a NaN).
    const FloatLanes greenBlueLargest = green < blue ? blue : green;
    const FloatLanes largest = red < greenBlueLargest ? greenBlueLargest : red;
    const FloatLanes greenBlueSmallest = blue < green ? blue : green;
    const FloatLanes smallest = greenBlueSmallest < red ? greenBlueSmallest : red;
    const FloatLanes spread = largest - smallest;

    // The first channel equal to the largest picks the hue's formula, as the scalar
    // version's chain of tests does.
    const IntLanes redLargest = red == largest;
    const IntLanes greenLargest = ~redLargest & (green == largest);
    const FloatLanes difference = redLargest ? green - blue : (greenLargest ? blue - red : red - green);
    const FloatLanes ratio = difference / spread;
    // The red formula adds nothing, not even a zero (which would turn -0 into +0).
    FloatLanes hue = redLargest ? ratio : ratio + (greenLargest ? Splat<FloatLanes>(2.0f) : Splat<FloatLanes>(4.0f));
    hue /= Splat<FloatLanes>(6.0f);
    hue = hue < zero ? hue + Splat<FloatLanes>(1.0f) : hue;
    hsv[0] = spread < tiny ? zero : hue;
    hsv[1] = largest > tiny ? spread / largest : zero;
    hsv[2] = largest;
}

// As HsvToRgb<float>, lane by lane: a lane whose hue lies outside [0, 1] (or is NaN)
// keeps its rgb.
inline void HsvToRgbLanes(const FloatLanes hsv[3], FloatLanes rgb[3])
{
    typedef double DoubleLanes __attribute__((vector_size(LaneCount * sizeof(double))));
    typedef long long LongLanes __attribute__((vector_size(LaneCount * sizeof(long long))));
    const FloatLanes one = Splat<FloatLanes>(1.0f);
    const FloatLanes hue = hsv[0] == one ? Splat<FloatLanes>(0.0f) : hsv[0];
    const FloatLanes saturation = hsv[1];
    const FloatLanes value = hsv[2];
    // The sector from the double product, as the scalar version takes it.
    const DoubleLanes scaledHue = DoubleLanes{6.0, 6.0, 6.0, 6.0} * __builtin_convertvector(hue, DoubleLanes);
    const LongLanes inRange = (scaledHue >= 0.0) & (scaledHue < 6.0);
    const IntLanes valid = __builtin_convertvector(inRange, IntLanes);
    // Lanes out of range convert a harmless 0 and keep their rgb below.
    const IntLanes sector = __builtin_convertvector(inRange ? scaledHue : DoubleLanes{}, IntLanes);
    const FloatLanes fraction = Splat<FloatLanes>(6.0f) * hue - ToFloat(sector);
    const FloatLanes p = (one - saturation) * value;
    const FloatLanes q = (one - saturation * fraction) * value;
    const FloatLanes t = (one - saturation * (one - fraction)) * value;
    // The sectors' rows {value, t, p}, {q, value, p}, {p, value, t}, {p, q, value},
    // {t, p, value}, {value, p, q}, one column per channel.
    const IntLanes s0 = sector == 0;
    const IntLanes s1 = sector == 1;
    const IntLanes s2 = sector == 2;
    const IntLanes s3 = sector == 3;
    const IntLanes s4 = sector == 4;
    const FloatLanes red = (s0 | (sector == 5)) ? value : (s1 ? q : (s4 ? t : p));
    const FloatLanes green = s0 ? t : ((s1 | s2) ? value : (s3 ? q : p));
    const FloatLanes blue = (s0 | s1) ? p : (s2 ? t : ((s3 | s4) ? value : q));
    rgb[0] = valid ? red : rgb[0];
    rgb[1] = valid ? green : rgb[1];
    rgb[2] = valid ? blue : rgb[2];
}
