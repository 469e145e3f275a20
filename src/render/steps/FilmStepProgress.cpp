/*
 * Cuts the span from 0 to 1 into adjoining ranges, one per step in enum order, all reporting to
 * the same sink.
 */
#include "render/steps/FilmStepProgress.h"

#include <algorithm>
#include <array>

#include "parameters/ParameterAccessors.h"
#include "parameters/ParameterCodes.h"
#include "render/steps/EffectSizes.h"

FilmStepProgress::FilmStepProgress(ProgressUpdateSink* sink, const ParameterMap& parameters)
{
    if (!sink)
        sink = &unheard;
    const bool blur = GetBlurStrength(parameters) > 0.0f;
    const bool sharpen = GetDoubleParameter(parameters, ParameterCodes::SharpenAmount) > 0.0;
    const bool dust = GetDoubleParameter(parameters, ParameterCodes::DustAmount) != 0.0
                      || GetDoubleParameter(parameters, ParameterCodes::ScratchAmount) != 0.0;
    // The entries must keep the order of the Step enum, since the ranges are indexed by it.
    const std::array<bool, StepCount> runs{true, true, true, true, blur, sharpen, true, dust};
    const double share = 1.0 / std::max(5 + int(blur) + int(sharpen) + int(dust), 1);
    ranges.reserve(StepCount);
    double start = 0.0;
    for (int step = 0; step < StepCount; ++step) {
        // A step that is off gets an empty range, so later indexes stay right. With only blur on,
        // each running step gets 1/6.
        const double end = runs[step] ? start + share : start;
        ranges.emplace_back(sink, start, end);
        start = end;
    }
}
