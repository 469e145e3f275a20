/*
 * Maps each grey through the master tone curve after push processing has been folded into that
 * curve's midtones. The curves are built from the parameters, adjusted, and only then tested for
 * an effect, so the image is walked once with a single combined curve.
 */
#include "render/blackandwhite/ApplyBlackAndWhitePushProcessing.h"

#include <algorithm>

#include "parameters/ParameterAccessors.h"
#include "parameters/ParameterCodes.h"
#include "render/curves/BuildToneCurvesFromParameters.h"
#include "render/pixels/ForEachPixel.h"

namespace {
constexpr int MasterChannel = 0;
}

template <typename T>
void ApplyBlackAndWhitePushProcessing(const RenderContext<T>& context, ProgressUpdateSink* progress,
                                      Image<float>& work)
{
    const ParameterMap& parameters = *context.parameters;
    // A local set, rebuilt on each call: the push is added to the stored midtones once and never
    // accumulates from tile to tile.
    ToneCurveSet curves;
    BuildToneCurvesFromParameters(curves, parameters);
    const double push = GetDoubleParameterInRange(parameters, ParameterCodes::PushProcessing);
    // Stored midtones of 0.2 and a push of 1.5 give 0.7; from 0.8 the sum is 1.3, which the clamp
    // below brings to 1.
    const float midtones = curves.Adjustment(MasterChannel, ToneAdjustment::Midtones) + static_cast<float>(push / 3.0);
    // Setting the adjustment derives its bias curve anew.
    curves.SetAdjustment(MasterChannel, ToneAdjustment::Midtones, std::clamp(midtones, -1.0f, 1.0f));
    // Tested after the push is added, because testing earlier would miss a push applied to
    // otherwise neutral curves.
    if (!curves.HasEffect())
        return;
    ForEachPixel(work, context.abortTester, progress,
                 [&curves](float* grey, int, int) { grey[0] = curves.Evaluate(MasterChannel, grey[0]); });
}

template void ApplyBlackAndWhitePushProcessing(const RenderContext<unsigned char>&, ProgressUpdateSink*,
                                               Image<float>&);
template void ApplyBlackAndWhitePushProcessing(const RenderContext<unsigned short>&, ProgressUpdateSink*,
                                               Image<float>&);
template void ApplyBlackAndWhitePushProcessing(const RenderContext<float>&, ProgressUpdateSink*, Image<float>&);
