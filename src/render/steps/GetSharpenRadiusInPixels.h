#pragma once

#include "imaging/IntRect.h"
#include "parameters/ParameterMap.h"

// The sharpening radius in full-resolution pixels; 0 while the sharpen amount is not
// positive.
float GetSharpenRadiusInPixels(const ParameterMap& parameters, const IntRect& imageRect);
