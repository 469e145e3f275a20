#pragma once

#include <vector>

#include "imaging/model/PositiveModulo.h"
#include "render/pixels/FloatLanes.h"

// Base of the two-dimensional scalar fields the render steps evaluate per pixel.
class NewField
{
public:
    virtual ~NewField() = default;
};

template <typename T>
class NoiseField;

// A smooth, seeded two-dimensional lattice noise: every lattice point carries a value and
// a gradient taken from a shuffled table, blended across the cell with a fade polynomial.
// Built, initialised once, then only read; several threads may evaluate one field.
template <>
class NoiseField<float> : public NewField
{
public:
    static constexpr int HashSize = 4096;

    // Builds the two hash tables from seed; the gradient values come with Initialize.
    NoiseField(bool wrap, int wrapWidth, int wrapHeight, int gradientCount, int seed);

    // Fills the gradient values and sets the lattice spacing: cell sizes are in
    // full-resolution pixels and divided by scale (full-resolution pixels per pixel).
    void Initialize(float cellWidth, float cellHeight, float amplitude, int seed, float scale, bool quintic);

    // Noise at a point (x, y), held within [-amplitude, amplitude].
    virtual float GetValue(const int* point) const;
    virtual float GetValue(const float* point) const;
    // The same without the bound: the gradient table reaches 1.2 times the amplitude.
    virtual float GetRawValue(const int* point) const;
    virtual float GetRawValue(const float* point) const;

    // What an evaluation works out from one coordinate alone: the two lattice lines
    // around it (wrapped when the field wraps), the offsets from them and the fade.
    // Callers walking a grid work a column's out once per column and a row's once per row.
    struct Axis
    {
        int line0;
        int line1;
        float offset0;
        float offset1;
        float fade;
    };
    Axis ColumnAxis(float x) const { return AxisAt(x * frequencyX, periodX); }
    Axis RowAxis(float y) const { return AxisAt(y * frequencyY, periodY); }

    // The gradient entries of the four corners of the cell between column's and row's
    // lattice lines, (x0, y0), (x1, y0), (x0, y1) and (x1, y1): each a value doubled, then
    // the gradient's two components.
    struct Corners
    {
        const float* c00;
        const float* c10;
        const float* c01;
        const float* c11;
    };
    Corners CornersOf(const Axis& column, const Axis& row) const;

    // The noise in a cell from its corners, the column's offsets and fade and the row's.
    // Floats is float for one point, or FloatLanes for points of one row that share a cell
    // (one column per lane, the same operations in each).
    template <typename Floats>
    static Floats Blend(const Corners& corners, Floats offset0, Floats offset1, Floats fade, const Axis& row);

    // The non-virtual evaluation behind the four operations, for per-pixel loops.
    float Raw(const Axis& column, const Axis& row) const;
    float Raw(float x, float y) const { return Raw(ColumnAxis(x), RowAxis(y)); }
    float Clamped(const Axis& column, const Axis& row) const
    {
        const float n = Raw(column, row);
        return n < -amplitude ? -amplitude : (amplitude < n ? amplitude : n);
    }
    float Clamped(float x, float y) const { return Clamped(ColumnAxis(x), RowAxis(y)); }

    float Amplitude() const { return amplitude; }
    float CellWidth() const { return cellWidth; }
    float CellHeight() const { return cellHeight; }
    int PeriodX() const { return periodX; }
    int PeriodY() const { return periodY; }
    const std::vector<float>& Gradients() const { return gradients; }

protected:
    // The axis of a coordinate already in lattice units, for a lattice of this period.
    Axis AxisAt(float scaled, int period) const;

    float frequencyX = 1.0f;
    float frequencyY = 1.0f;
    int periodX = 1;
    int periodY = 1;

private:
    bool wrap;
    int wrapWidth;
    int wrapHeight;
    int permutation[HashSize];
    int gradientIndex[HashSize];
    float amplitude = 0.0f;
    float cellWidth = 1.0f;
    float cellHeight = 1.0f;
    int gradientLength;
    bool quintic = false;
    std::vector<float> gradients;
};

inline NoiseField<float>::Axis NoiseField<float>::AxisAt(float scaled, int period) const
{
    Axis axis;
    axis.line0 = FloorToInt(scaled);
    axis.line1 = axis.line0 + 1;
    // Offsets come from the unwrapped lattice, so wrapping only changes the hash.
    axis.offset0 = scaled - static_cast<float>(axis.line0);
    axis.offset1 = scaled - static_cast<float>(axis.line1);
    const float t = axis.offset0;
    axis.fade = quintic ? t * t * t * ((6.0f * t - 15.0f) * t + 10.0f) : t * t * (3.0f - 2.0f * t);
    if (wrap) {
        axis.line0 = PositiveModulo(axis.line0, period);
        axis.line1 = PositiveModulo(axis.line1, period);
    }
    return axis;
}

inline NoiseField<float>::Corners NoiseField<float>::CornersOf(const Axis& column, const Axis& row) const
{
    // The masks keep negative lattice coordinates inside the tables.
    const int a = permutation[column.line0 & (HashSize - 1)];
    const int b = permutation[column.line1 & (HashSize - 1)];
    const int y0 = row.line0 & (HashSize - 1);
    const int y1 = row.line1 & (HashSize - 1);
    const float* g = gradients.data();
    return {g + gradientIndex[a ^ y0], g + gradientIndex[b ^ y0], g + gradientIndex[a ^ y1],
            g + gradientIndex[b ^ y1]};
}

template <typename Floats>
Floats NoiseField<float>::Blend(const Corners& corners, Floats offset0, Floats offset1, Floats fade, const Axis& row)
{
    const Floats dx0 = offset0;
    const Floats dx1 = offset1;
    const float dy0 = row.offset0;
    const float dy1 = row.offset1;
    const Floats u = fade;
    const float v = row.fade;
    // A corner's value is half its first entry, its gradient the next two.
    const Floats c00 = 0.5f * corners.c00[0] + dx0 * corners.c00[1] + dy0 * corners.c00[2];
    const Floats c10 = 0.5f * corners.c10[0] + dx1 * corners.c10[1] + dy0 * corners.c10[2];
    const Floats c01 = 0.5f * corners.c01[0] + dx0 * corners.c01[1] + dy1 * corners.c01[2];
    const Floats c11 = 0.5f * corners.c11[0] + dx1 * corners.c11[1] + dy1 * corners.c11[2];
    return (1.0f - u) * (1.0f - v) * c00 + u * (1.0f - v) * c10 + (1.0f - u) * v * c01 + u * v * c11;
}

inline float NoiseField<float>::Raw(const Axis& column, const Axis& row) const
{
    return Blend(CornersOf(column, row), column.offset0, column.offset1, column.fade, row);
}
