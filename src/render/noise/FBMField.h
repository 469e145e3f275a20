#pragma once

#include "render/noise/NoiseField.h"
#include "render/noise/OctaveWeights.h"

template <typename T>
class FBMField;

// Fractal noise: up to five octaves of the gradient noise, each on a lattice twice as fine
// as the one before and shifted so that the lattices never line up, weighted by falling
// amplitudes. The value at a point depends on the seed and the point alone, so every tile
// of a picture evaluates the same field. Built and set up once, then only read; several
// threads may evaluate one field.
template <>
class FBMField<float> : public NoiseField<float>
{
public:
    // The lattice tables from seed, as NoiseField builds them; the gradient values and
    // the cell size come with Initialize, the octaves with SetOctaves.
    FBMField(bool wrap, int wrapWidth, int wrapHeight, int gradientCount, int seed)
        : NoiseField<float>(wrap, wrapWidth, wrapHeight, gradientCount, seed)
    {
    }

    // Octave k weighs persistence^k before the weights are normalised; octaves whose
    // share would not show are left out (ComputeOctaveWeights).
    void SetOctaves(float persistence);

    // The fractal value at (x, y), held within [-amplitude, amplitude]. An integer point
    // gives the value of the same point as floats.
    float GetValue(const int* point) const override;
    float GetValue(const float* point) const override;
    // The four values GetValue gives at (x[i], y[i]), into values[0..3].
    virtual void GetValues4(const int* x, const int* y, float* values) const;
    virtual void GetValues4(const float* x, const float* y, float* values) const;

    int OctaveCount() const { return octaveCount; }
    const float* OctaveAmplitudes() const { return amplitudes; }

    // What an evaluation works out from one coordinate alone, for every octave. Callers
    // walking a grid work a column's out once per column and a row's once per row.
    struct OctaveAxes
    {
        Axis octave[MaximumOctaves];
    };
    OctaveAxes ColumnAxes(float x) const;
    OctaveAxes RowAxes(float y) const;
    // The non-virtual evaluation behind GetValue, for per-pixel loops.
    float Fractal(const OctaveAxes& column, const OctaveAxes& row) const;

private:
    OctaveAxes AxesAt(float scaled, int period, int offsetAxis) const;

    int octaveCount = 0;
    float amplitudes[MaximumOctaves] = {};
};

inline FBMField<float>::OctaveAxes FBMField<float>::AxesAt(float scaled, int period, int offsetAxis) const
{
    OctaveAxes axes;
    for (int k = 0; k < octaveCount; ++k) {
        // Doubling is exact, so the k-th octave sees the coordinate times 2^k.
        axes.octave[k] = AxisAt(scaled + OctaveOffsets[k][offsetAxis], period);
        scaled *= 2.0f;
        period *= 2;
    }
    return axes;
}

inline FBMField<float>::OctaveAxes FBMField<float>::ColumnAxes(float x) const
{
    return AxesAt(x * frequencyX, periodX, 0);
}

inline FBMField<float>::OctaveAxes FBMField<float>::RowAxes(float y) const
{
    return AxesAt(y * frequencyY, periodY, 1);
}

inline float FBMField<float>::Fractal(const OctaveAxes& column, const OctaveAxes& row) const
{
    float sum = 0.0f;
    for (int k = 0; k < octaveCount; ++k)
        sum += Raw(column.octave[k], row.octave[k]) * amplitudes[k];
    const float limit = Amplitude();
    return sum < -limit ? -limit : (limit < sum ? limit : sum);
}
