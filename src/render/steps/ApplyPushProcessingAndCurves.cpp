#include "render/steps/ApplyPushProcessingAndCurves.h"

#include <algorithm>

#include "parameters/ParameterAccessors.h"
#include "parameters/ParameterCodes.h"
#include "render/curves/BuildToneCurvesFromParameters.h"
#include "render/pixels/ForEachPixel.h"

namespace {
constexpr int MasterChannel = 0;
}

template <typename T>
void ApplyPushProcessingAndCurves(const RenderContext<T>& context, ProgressUpdateSink* progress, Image<float>& work)
{
    const ParameterMap& parameters = *context.parameters;
    ToneCurveSet curves;
    BuildToneCurvesFromParameters(curves, parameters);
    // Push processing is contrast: it only raises the stored master adjustment, which has
    // no derived constants to recompute.
    const double push = GetDoubleParameter(parameters, ParameterCodes::PushProcessing);
    const float contrast = curves.Adjustment(MasterChannel, ToneAdjustment::Contrast) + static_cast<float>(push / 3.0);
    curves.SetAdjustment(MasterChannel, ToneAdjustment::Contrast, std::clamp(contrast, -1.0f, 1.0f));
    const int colourChannels = std::min(work.layout.colourChannels, 3);
    if (!curves.HasEffect() || colourChannels == 0)
        return;
    ForEachPixel(work, context.abortTester, progress, [&curves, colourChannels](float* pixel, int, int) {
        for (int channel = 0; channel < colourChannels; ++channel)
            pixel[channel] = curves.Evaluate(channel + 1, pixel[channel]);
        for (int channel = 0; channel < colourChannels; ++channel)
            pixel[channel] = curves.Evaluate(MasterChannel, pixel[channel]);
    });
}

template void ApplyPushProcessingAndCurves(const RenderContext<unsigned char>&, ProgressUpdateSink*, Image<float>&);
template void ApplyPushProcessingAndCurves(const RenderContext<unsigned short>&, ProgressUpdateSink*, Image<float>&);
template void ApplyPushProcessingAndCurves(const RenderContext<float>&, ProgressUpdateSink*, Image<float>&);
