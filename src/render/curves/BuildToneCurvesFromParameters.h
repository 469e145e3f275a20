#pragma once

#include "parameters/ParameterMap.h"
#include "render/curves/ToneCurveSet.h"

// Fills out with the four tone curves of the parameters: the master RGB curve and the red,
// green and blue curves, each from its curve text. A missing or unreadable text leaves
// its channel the identity curve.
void BuildToneCurvesFromParameters(ToneCurveSet& out, const ParameterMap& parameters);
