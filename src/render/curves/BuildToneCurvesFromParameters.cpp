/*
 * Parses the four channel texts into one ToneCurveData, then hands them to the curve set in a
 * single call.
 */
#include "render/curves/BuildToneCurvesFromParameters.h"

#include "parameters/ParameterAccessors.h"

void BuildToneCurvesFromParameters(ToneCurveSet& out, const ParameterMap& parameters)
{
    ToneCurveData data;
    for (int channel = 0; channel < ToneCurveData::ChannelCount; ++channel)
        data.ChannelFromString(channel, GetStringParameter(parameters, ToneCurveCodes[channel]));
    out.SetData(data, ToneCurveSet::AllChannels);
}
