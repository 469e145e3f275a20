#pragma once

// One cubic piece of a tone curve between two neighbouring control points:
// y = c0 + c1*x + c2*x^2 + c3*x^3, with x the input itself (not its distance from x0).
struct ToneCurveSegment
{
    float x0 = 0.0f;
    float x1 = 0.0f;
    float c0 = 0.0f;
    float c1 = 0.0f;
    float c2 = 0.0f;
    float c3 = 0.0f;

    float ValueAt(float x) const { return ((c3 * x + c2) * x + c1) * x + c0; }
};
