#pragma once

#include <cmath>

#include "render/GrainSpectrum.h"

// The grain noise at pixel (x, y) of the whole picture: three independent values (hue,
// saturation and brightness grain), each within [-amplitude, amplitude]. Only reads the
// spectrum; inline because the grain step calls it for every pixel.
inline void EvaluateGrainNoise(const GrainSpectrum& spectrum, float x, float y, float noise[3])
{
    constexpr int Mask = GrainSpectrum::PermutationSize - 1;
    const int* permutation = spectrum.permutation.data();
    const int* cornerIndex = spectrum.cornerIndex.data();
    const float* tx = spectrum.gradientX.data();
    const float* ty = spectrum.gradientY.data();
    const float* tc = spectrum.valueOffset.data();
    const float scaledX = x * spectrum.inverseCellWidth;
    const float scaledY = y * spectrum.inverseCellHeight;
    float sums[3] = {0.0f, 0.0f, 0.0f};
    float octaveFactor = 1.0f;
    for (int o = 0; o < spectrum.octaveCount; ++o) {
        const float X = scaledX * octaveFactor + spectrum.octaveOffsets[o][0];
        const float Y = scaledY * octaveFactor + spectrum.octaveOffsets[o][1];
        octaveFactor *= 2.0f;
        const int i = static_cast<int>(std::floor(X));
        const int j = static_cast<int>(std::floor(Y));
        const float dx = X - static_cast<float>(i);
        const float dy = Y - static_cast<float>(j);
        const float fx = dx * dx * (3.0f - 2.0f * dx);
        const float fy = dy * dy * (3.0f - 2.0f * dy);
        const int a = permutation[i & Mask];
        const int b = permutation[(i + 1) & Mask];
        const int h00 = cornerIndex[a ^ (j & Mask)];
        const int h10 = cornerIndex[b ^ (j & Mask)];
        const int h01 = cornerIndex[a ^ ((j + 1) & Mask)];
        const int h11 = cornerIndex[b ^ ((j + 1) & Mask)];
        const float dx1 = dx - 1.0f;
        const float dy1 = dy - 1.0f;
        const float w00 = (1.0f - fx) * (1.0f - fy);
        const float w10 = fx * (1.0f - fy);
        const float w01 = (1.0f - fx) * fy;
        const float w11 = fx * fy;
        for (int m = 0; m < 3; ++m) {
            const float c00 = tx[h00 + m] * dx + tc[h00 + m] + ty[h00 + m] * dy;
            const float c10 = tx[h10 + m] * dx1 + tc[h10 + m] + ty[h10 + m] * dy;
            const float c01 = tx[h01 + m] * dx + tc[h01 + m] + ty[h01 + m] * dy1;
            const float c11 = tx[h11 + m] * dx1 + tc[h11 + m] + ty[h11 + m] * dy1;
            const float value = w00 * c00 + w10 * c10 + w01 * c01 + w11 * c11;
            sums[m] += spectrum.octaveWeights[o] * value;
        }
    }
    const float a = spectrum.amplitude;
    for (int m = 0; m < 3; ++m)
        noise[m] = sums[m] < -a ? -a : (a < sums[m] ? a : sums[m]);
}
