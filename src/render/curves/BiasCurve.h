#pragma once

#include "render/pixels/FloatLanes.h"

// A rational tone curve t -> clamp(k + a / (1 - k - t), 0, 1) through (0, 0) and (1, 1),
// bent so that it also passes through one chosen point. The tone-curve adjustments
// (midtones, shadows, highlights) and the black-and-white contrast and grain roughness all
// use it; each user derives the constants once and evaluates many samples.
struct BiasCurve
{
    // True when the curve leaves values unchanged; a and k are then not used.
    bool identity = true;
    float a = 0.0f; // k * (k - 1)
    float k = 0.0f;

    // The curve through (lo, hi). A point this close to the diagonal makes the identity;
    // a and k then keep their previous contents.
    void PassThrough(float lo, float hi);

    // The curve through (0.5, midpointOutput).
    static BiasCurve ThroughMidpoint(float midpointOutput);

    // An identity curve returns t unchanged, also outside 0..1. The lanes' version bends
    // each lane as the float one does.
    float Apply(float t) const { return Bent(t); }
    FloatLanes Apply(FloatLanes t) const { return Bent(t); }

private:
    template <typename Floats>
    Floats Bent(Floats t) const
    {
        if (identity)
            return t;
        const Floats value = k + a / (1.0f - k - t);
        const Floats zero = Splat<Floats>(0.0f);
        const Floats one = Splat<Floats>(1.0f);
        return value < zero ? zero : (value < one ? value : one);
    }
};
