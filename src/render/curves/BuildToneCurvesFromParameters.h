#pragma once

#include "parameters/ParameterCodes.h"
#include "parameters/ParameterMap.h"
#include "render/curves/ToneCurveData.h"
#include "render/curves/ToneCurveSet.h"

// The curve text of each channel, in channel order (master, red, green, blue).
constexpr int ToneCurveCodes[ToneCurveData::ChannelCount] = {ParameterCodes::CurveRgb, ParameterCodes::CurveRed,
                                                             ParameterCodes::CurveGreen, ParameterCodes::CurveBlue};

// Fills out with the four tone curves of the parameters: the master RGB curve and the red,
// green and blue curves, each from its curve text. A missing or unreadable text leaves
// its channel the identity curve.
void BuildToneCurvesFromParameters(ToneCurveSet& out, const ParameterMap& parameters);
