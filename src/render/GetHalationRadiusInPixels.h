#pragma once

#include "filters/ParameterMap.h"
#include "imaging/IntRect.h"

// The halation glow's radius in full-resolution pixels, at least 1 while the halation
// opacity is positive, else 0.
float GetHalationRadiusInPixels(const ParameterMap& parameters, const IntRect& imageRect);
