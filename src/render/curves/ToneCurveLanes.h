#pragma once

#include <utility>
#include <vector>

#include "render/curves/BiasCurve.h"
#include "render/curves/ToneCurveSegment.h"
#include "render/curves/ToneCurveSet.h"
#include "render/pixels/FloatLanes.h"

// One channel of a tone-curve set, ready to evaluate LaneCount samples side by side: each
// lane gets exactly what ToneCurveSet::Evaluate gives its sample (the same operations in
// the same order; where Evaluate branches, both ways are worked out and each lane keeps
// its own). A copy of the channel as it stood when made: later changes to the set do not
// reach it. Only reads, so threads may share one.
class ToneCurveLanes
{
public:
    // Fits the set's splines first if a point changed.
    ToneCurveLanes(ToneCurveSet& curves, int channel);

    FloatLanes Evaluate(FloatLanes x) const
    {
        FloatLanes r = Curve(x);
        if (contrast != 0.0f)
            r = Contrast(r);
        if (shadows != 0.0f)
            r = r < Splat<FloatLanes>(0.5f) ? Shadows(r) : r;
        if (midtones != 0.0f && !midtonesBias.identity)
            r = midtonesBias.Apply(r);
        if (highlights != 0.0f)
            r = r > Splat<FloatLanes>(0.5f) ? Highlights(r) : r;
        return r;
    }

private:
    static FloatLanes Clamp01(FloatLanes v)
    {
        const FloatLanes zero = Splat<FloatLanes>(0.0f);
        const FloatLanes one = Splat<FloatLanes>(1.0f);
        return v < zero ? zero : (v < one ? v : one);
    }

    // Flat outside the points' range, the first segment that holds x within it, 0 for a
    // NaN, which no comparison holds.
    FloatLanes Curve(FloatLanes x) const
    {
        FloatLanes r = Splat<FloatLanes>(0.0f);
        IntLanes found = (x <= Splat<FloatLanes>(first.first)) | (x >= Splat<FloatLanes>(last.first));
        for (const ToneCurveSegment& segment : segments) {
            if (AllLanes(found))
                break;
            const IntLanes within = ~found & (Splat<FloatLanes>(segment.x0) <= x) & (x <= Splat<FloatLanes>(segment.x1));
            r = within ? Clamp01(((segment.c3 * x + segment.c2) * x + segment.c1) * x + segment.c0) : r;
            found |= within;
        }
        r = x >= Splat<FloatLanes>(last.first) ? Splat<FloatLanes>(last.second) : r;
        return x <= Splat<FloatLanes>(first.first) ? Splat<FloatLanes>(first.second) : r;
    }

    FloatLanes Contrast(FloatLanes r) const
    {
        FloatLanes low;
        FloatLanes high;
        if (contrast > 0.0f) {
            low = r + (2.0f * r * r - r) * contrast;
            high = r + (1.0f - 2.0f * (r - 1.0f) * (r - 1.0f) - r) * contrast;
        } else {
            // Each way takes the root of what the other way's samples may make negative: a
            // NaN there is never kept.
            low = r + (SquareRoot(0.5f * r) - r) * -contrast;
            high = r + (1.0f - SquareRoot(0.5f * (1.0f - r)) - r) * -contrast;
        }
        return Clamp01(r < Splat<FloatLanes>(0.5f) ? low : high);
    }

    // The smooth fade from 0 at low to 1 at low + 0.5.
    static FloatLanes SmoothWeight(FloatLanes value, float low)
    {
        const FloatLanes t = (value - low) / 0.5f;
        const FloatLanes fade = t * t * (3.0f - 2.0f * t);
        const FloatLanes rising = value > Splat<FloatLanes>(low + 0.5f) ? Splat<FloatLanes>(1.0f) : fade;
        return value < Splat<FloatLanes>(low) ? Splat<FloatLanes>(0.0f) : rising;
    }

    FloatLanes Shadows(FloatLanes r) const
    {
        const FloatLanes lifted = 0.5f * shadowsBias.Apply(2.0f * r);
        return Clamp01(r + (lifted - r) * (1.0f - SmoothWeight(r, 0.0f)));
    }

    FloatLanes Highlights(FloatLanes r) const
    {
        const FloatLanes lifted = 0.5f * highlightsBias.Apply(2.0f * (r - 0.5f)) + 0.5f;
        return Clamp01(r + (lifted - r) * SmoothWeight(r, 0.5f));
    }

    std::vector<ToneCurveSegment> segments;
    std::pair<float, float> first;
    std::pair<float, float> last;
    float contrast;
    float shadows;
    float midtones;
    float highlights;
    BiasCurve shadowsBias;
    BiasCurve midtonesBias;
    BiasCurve highlightsBias;
};
