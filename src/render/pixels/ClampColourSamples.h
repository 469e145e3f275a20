#pragma once

#include "imaging/model/Image.h"

// Holds every colour sample of the working image to 0..1 (a NaN becomes 0), so the steps
// after the lens effects start from real intensities. Alpha is left alone.
void ClampColourSamples(Image<float>& working);
