#pragma once

#include "imaging/IntRect.h"
#include "parameters/ParameterMap.h"

// The halation glow's radius in full-resolution pixels, at least 1 while the halation
// opacity is positive, else 0.
float GetHalationRadiusInPixels(const ParameterMap& parameters, const IntRect& imageRect);
