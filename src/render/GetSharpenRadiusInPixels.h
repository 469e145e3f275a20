#pragma once

#include "filters/ParameterMap.h"
#include "imaging/IntRect.h"

// The sharpening radius in full-resolution pixels; 0 while the sharpen amount is not
// positive.
float GetSharpenRadiusInPixels(const ParameterMap& parameters, const IntRect& imageRect);

// The sharpening's least Gaussian sigma in rendered pixels (see SmallestBlurSigma).
constexpr double SmallestSharpenSigma = 0.4;
