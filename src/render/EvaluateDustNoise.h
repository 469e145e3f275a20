#pragma once

#include <cmath>

#include "render/DustSpectrum.h"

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
    // The lattice value plus a fixed gradient whose signs the index picks.
    auto corner = [values](int h, float ex, float ey) {
        return values[h] + (h < 128 ? ex : -ex) + ((h & 1) != 0 ? -ey : ey);
    };
    float sum = 0.0f;
    float octaveFactor = 1.0f;
    for (int o = 0; o < spectrum.octaveCount; ++o) {
        const float x = x0 * octaveFactor + OctaveOffsets[o][0];
        const float y = y0 * octaveFactor + OctaveOffsets[o][1];
        octaveFactor *= 2.0f;
        const int i = static_cast<int>(std::floor(x));
        const int j = static_cast<int>(std::floor(y));
        const float dx = x - static_cast<float>(i);
        const float dy = y - static_cast<float>(j);
        const float fx = dx * dx * (3.0f - 2.0f * dx);
        const float fy = dy * dy * (3.0f - 2.0f * dy);
        const int a = permutation[i & Mask];
        const int b = permutation[(i + 1) & Mask];
        const float c00 = corner(valueIndex[a ^ (j & Mask)], dx, dy);
        const float c10 = corner(valueIndex[b ^ (j & Mask)], dx - 1.0f, dy);
        const float c01 = corner(valueIndex[a ^ ((j + 1) & Mask)], dx, dy - 1.0f);
        const float c11 = corner(valueIndex[b ^ ((j + 1) & Mask)], dx - 1.0f, dy - 1.0f);
        const float top = c00 + fx * (c10 - c00);
        const float bottom = c01 + fx * (c11 - c01);
        sum = sum + spectrum.weights[o] * spectrum.octaveScale * (top + fy * (bottom - top));
    }
    const float a = spectrum.amplitude;
    return sum < -a ? -a : (a < sum ? a : sum);
}
