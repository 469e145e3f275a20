/*
 * Evaluates fractal noise by turning each coordinate into per-octave axes and letting Fractal sum
 * and clamp the weighted octaves. SetOctaves has to run first, as the sum covers no octave until
 * then.
 */
#include "render/noise/FBMField.h"

void FBMField<float>::SetOctaves(float persistence)
{
    octaveCount = ComputeOctaveWeights(persistence, 0, amplitudes);
}

float FBMField<float>::GetValue(const int* point) const
{
    return Fractal(ColumnAxes(static_cast<float>(point[0])), RowAxes(static_cast<float>(point[1])));
}

float FBMField<float>::GetValue(const float* point) const
{
    return Fractal(ColumnAxes(point[0]), RowAxes(point[1]));
}

void FBMField<float>::GetValues4(const int* x, const int* y, float* values) const
{
    // Axes are worked out afresh for each point, so the four need not share a row.
    for (int i = 0; i < 4; ++i)
        values[i] = Fractal(ColumnAxes(static_cast<float>(x[i])), RowAxes(static_cast<float>(y[i])));
}

void FBMField<float>::GetValues4(const float* x, const float* y, float* values) const
{
    for (int i = 0; i < 4; ++i)
        values[i] = Fractal(ColumnAxes(x[i]), RowAxes(y[i]));
}
