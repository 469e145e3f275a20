#pragma once

#include <vector>

#include "imaging/PositiveModulo.h"
#include "render/FloorToInt.h"
#include "render/NewField.h"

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

    // The non-virtual evaluation behind the four operations, for per-pixel loops.
    float Raw(float x, float y) const;
    float Clamped(float x, float y) const
    {
        const float n = Raw(x, y);
        return n < -amplitude ? -amplitude : (amplitude < n ? amplitude : n);
    }

    float Amplitude() const { return amplitude; }
    float CellWidth() const { return cellWidth; }
    float CellHeight() const { return cellHeight; }
    int PeriodX() const { return periodX; }
    int PeriodY() const { return periodY; }
    const std::vector<float>& Gradients() const { return gradients; }

private:
    bool wrap;
    int wrapWidth;
    int wrapHeight;
    int gradientCount;
    int permutation[HashSize];
    int gradientIndex[HashSize];
    float amplitude = 0.0f;
    float cellWidth = 1.0f;
    float cellHeight = 1.0f;
    float frequencyX = 1.0f;
    float frequencyY = 1.0f;
    int periodX = 1;
    int periodY = 1;
    int gradientLength;
    bool quintic = false;
    std::vector<float> gradients;
};

inline float NoiseField<float>::Raw(float x, float y) const
{
    const float X = x * frequencyX;
    const float Y = y * frequencyY;
    int x0 = FloorToInt(X);
    int y0 = FloorToInt(Y);
    int x1 = x0 + 1;
    int y1 = y0 + 1;
    // Fractions come from the unwrapped lattice, so wrapping only changes the hash.
    const float dx0 = X - static_cast<float>(x0);
    const float dy0 = Y - static_cast<float>(y0);
    const float dx1 = X - static_cast<float>(x1);
    const float dy1 = Y - static_cast<float>(y1);
    float u;
    float v;
    if (quintic) {
        u = dx0 * dx0 * dx0 * ((6.0f * dx0 - 15.0f) * dx0 + 10.0f);
        v = dy0 * dy0 * dy0 * ((6.0f * dy0 - 15.0f) * dy0 + 10.0f);
    } else {
        u = dx0 * dx0 * (3.0f - 2.0f * dx0);
        v = dy0 * dy0 * (3.0f - 2.0f * dy0);
    }
    if (wrap) {
        x0 = PositiveModulo(x0, periodX);
        x1 = PositiveModulo(x1, periodX);
        y0 = PositiveModulo(y0, periodY);
        y1 = PositiveModulo(y1, periodY);
    }
    // The masks keep negative lattice coordinates inside the tables.
    const int a = permutation[x0 & (HashSize - 1)];
    const int b = permutation[x1 & (HashSize - 1)];
    const int h00 = gradientIndex[a ^ (y0 & (HashSize - 1))];
    const int h10 = gradientIndex[b ^ (y0 & (HashSize - 1))];
    const int h01 = gradientIndex[a ^ (y1 & (HashSize - 1))];
    const int h11 = gradientIndex[b ^ (y1 & (HashSize - 1))];
    const float* g = gradients.data();
    // A corner's value is half its first entry, its gradient the next two.
    const float c00 = 0.5f * g[h00] + dx0 * g[h00 + 1] + dy0 * g[h00 + 2];
    const float c10 = 0.5f * g[h10] + dx1 * g[h10 + 1] + dy0 * g[h10 + 2];
    const float c01 = 0.5f * g[h01] + dx0 * g[h01 + 1] + dy1 * g[h01 + 2];
    const float c11 = 0.5f * g[h11] + dx1 * g[h11 + 1] + dy1 * g[h11 + 2];
    return (1.0f - u) * (1.0f - v) * c00 + u * (1.0f - v) * c10 + (1.0f - u) * v * c01 + u * v * c11;
}
