#include "render/curves/BiasCurve.h"

#include <cmath>

namespace {
// Closer than this the curve would divide by almost nothing; it is the identity anyway.
constexpr float IdentityDistance = 1e-5f;
}

void BiasCurve::PassThrough(float lo, float hi)
{
    const float spread = hi - lo;
    if (std::fabs(spread) < IdentityDistance) {
        identity = true;
        return;
    }
    identity = false;
    k = hi * (1.0f - lo) / spread;
    a = k * (k - 1.0f);
}

BiasCurve BiasCurve::ThroughMidpoint(float midpointOutput)
{
    BiasCurve curve;
    curve.PassThrough(0.5f, midpointOutput);
    return curve;
}
