#pragma once

#include "render/DustSpectrum.h"
#include "render/LatticeCell.h"

// The dust noise at (x, y) in pixels, within [-amplitude, amplitude]. Only reads the
// spectrum, so one spectrum serves every thread; inline because the dust step calls it
// for every pixel.
inline float EvaluateDustNoise(const DustSpectrum& spectrum, const float* point)
{
    constexpr int Mask = DustSpectrum::HashSize - 1;
    const float x0 = point[0] * spectrum.frequencyX;
    const float y0 = point[1] * spectrum.frequencyY;
    const int* permutation = spectrum.permutation;
    const int* valueIndex = spectrum.valueIndex;
    const float* values = spectrum.values.data();
    // The lattice value plus a fixed gradient whose signs the index picks: the upper half
    // of the indices slopes down along x, the odd ones down along y. The signs are
    // multiplied in (exact for +-1) because branches on random indices mispredict.
    auto corner = [values](int h, float ex, float ey) {
        const float signX = 1.0f - 2.0f * static_cast<float>(h >> 7);
        const float signY = 1.0f - 2.0f * static_cast<float>(h & 1);
        return values[h] + ex * signX + ey * signY;
    };
    float sum = 0.0f;
    float octaveFactor = 1.0f;
    for (int o = 0; o < spectrum.octaveCount; ++o) {
        const LatticeCell cell =
            LatticeCell::At(x0 * octaveFactor + OctaveOffsets[o][0], y0 * octaveFactor + OctaveOffsets[o][1]);
        octaveFactor *= 2.0f;
        const int a = permutation[cell.i & Mask];
        const int b = permutation[(cell.i + 1) & Mask];
        const int j0 = cell.j & Mask;
        const int j1 = (cell.j + 1) & Mask;
        const float c00 = corner(valueIndex[a ^ j0], cell.dx, cell.dy);
        const float c10 = corner(valueIndex[b ^ j0], cell.dx - 1.0f, cell.dy);
        const float c01 = corner(valueIndex[a ^ j1], cell.dx, cell.dy - 1.0f);
        const float c11 = corner(valueIndex[b ^ j1], cell.dx - 1.0f, cell.dy - 1.0f);
        const float top = c00 + cell.fx * (c10 - c00);
        const float bottom = c01 + cell.fx * (c11 - c01);
        sum = sum + spectrum.weights[o] * spectrum.octaveScale * (top + cell.fy * (bottom - top));
    }
    const float a = spectrum.amplitude;
    return sum < -a ? -a : (a < sum ? a : sum);
}
