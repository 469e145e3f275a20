#include "render/curves/BuildToneCurvesFromParameters.h"

#include "parameters/FourCharCode.h"
#include "parameters/ParameterAccessors.h"
#include "render/curves/ToneCurveData.h"

namespace {
// The curve text of each channel, in channel order (master, red, green, blue).
constexpr int CurveCodes[ToneCurveData::ChannelCount] = {FourCharCode("CErg"), FourCharCode("CEre"),
                                                         FourCharCode("CEgr"), FourCharCode("CEbl")};
}

void BuildToneCurvesFromParameters(ToneCurveSet& out, const ParameterMap& parameters)
{
    ToneCurveData data;
    for (int channel = 0; channel < ToneCurveData::ChannelCount; ++channel)
        data.ChannelFromString(channel, GetStringParameter(parameters, CurveCodes[channel]));
    out.SetData(data, ToneCurveSet::AllChannels);
}
