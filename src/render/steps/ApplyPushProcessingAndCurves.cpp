#include "render/steps/ApplyPushProcessingAndCurves.h"

#include <algorithm>
#include <cstddef>
#include <vector>

#include "parameters/ParameterAccessors.h"
#include "parameters/ParameterCodes.h"
#include "render/curves/BuildToneCurvesFromParameters.h"
#include "render/curves/ToneCurveLanes.h"
#include "render/framework/VectorInstructions.h"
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
    // Each sample goes through its channel's curve and then the master curve, LaneCount
    // pixels side by side; the pixels left at a row's end fill a group of their own, whose
    // spare lanes are worked out and dropped.
    const ToneCurveLanes master(curves, MasterChannel);
    std::vector<ToneCurveLanes> ownCurves;
    for (int channel = 0; channel < colourChannels; ++channel)
        ownCurves.emplace_back(curves, channel + 1);
    const int width = work.Bounds().Width();
    const int stride = work.pixelStride;
    RunWithVectorInstructions(WidestVectorInstructions(), [&] {
        ForEachRow(work, context.abortTester, progress, [&](float* row, int) {
            for (int x = 0; x < width; x += LaneCount) {
                const int lanes = std::min(LaneCount, width - x);
                float* pixels = row + x * stride;
                for (int channel = 0; channel < colourChannels; ++channel) {
                    FloatLanes samples = Splat<FloatLanes>(0.0f);
                    for (int lane = 0; lane < lanes; ++lane)
                        samples[lane] = pixels[lane * stride + channel];
                    samples = master.Evaluate(ownCurves[static_cast<std::size_t>(channel)].Evaluate(samples));
                    for (int lane = 0; lane < lanes; ++lane)
                        pixels[lane * stride + channel] = samples[lane];
                }
            }
        });
    });
}

template void ApplyPushProcessingAndCurves(const RenderContext<unsigned char>&, ProgressUpdateSink*, Image<float>&);
template void ApplyPushProcessingAndCurves(const RenderContext<unsigned short>&, ProgressUpdateSink*, Image<float>&);
template void ApplyPushProcessingAndCurves(const RenderContext<float>&, ProgressUpdateSink*, Image<float>&);
