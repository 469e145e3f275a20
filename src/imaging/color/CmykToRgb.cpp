/*
 * Mixes black into each ink, then inverts: ink 0.5 with black 0.5 gives 0.75, so 0.25.
 */
#include "imaging/color/CmykToRgb.h"

#include <algorithm>

void CmykToRgb(const double cmyk[4], double rgb[3])
{
    const double black = cmyk[3];
    for (int channel = 0; channel < 3; ++channel) {
        const double ink = cmyk[channel] * (1.0 - black) + black;
        rgb[channel] = 1.0 - std::clamp(ink, 0.0, 1.0);
    }
}
