#pragma once

#include <cstring>

#include "render/noise/GrainSpectrum.h"
#include "render/noise/LatticeCell.h"

// The entries index .. index + 3 of a value table: one per channel (hue, saturation,
// brightness) and a fourth that is computed along and dropped.
inline FloatLanes GrainChannels(const std::vector<float>& table, int index)
{
    static_assert(LaneCount >= 3, "the three channels share one vector");
    FloatLanes channels;
    std::memcpy(&channels, table.data() + index, sizeof(channels));
    return channels;
}

// The grain noise at pixel (x, y) of the whole picture: three independent values (hue,
// saturation and brightness grain), each within [-amplitude, amplitude]. Only reads the
// spectrum; inline because the grain step calls it for every pixel. The three channels
// run side by side in the lanes of one vector, each lane with exactly the operations of
// its channel alone.
inline void EvaluateGrainNoise(const GrainSpectrum& spectrum, float x, float y, float noise[3])
{
    constexpr int Mask = GrainSpectrum::PermutationSize - 1;
    const int* permutation = spectrum.permutation.data();
    const int* cornerIndex = spectrum.cornerIndex.data();
    const float scaledX = x * spectrum.inverseCellWidth;
    const float scaledY = y * spectrum.inverseCellHeight;
    FloatLanes sums = Splat<FloatLanes>(0.0f);
    float octaveFactor = 1.0f;
    for (int o = 0; o < spectrum.octaveCount; ++o) {
        const LatticeCell<float> cell = LatticeCell<float>::At(scaledX * octaveFactor + spectrum.octaveOffsets[o][0],
                                                               scaledY * octaveFactor + spectrum.octaveOffsets[o][1]);
        octaveFactor *= 2.0f;
        const int a = permutation[cell.i & Mask];
        const int b = permutation[(cell.i + 1) & Mask];
        const int j0 = cell.j & Mask;
        const int j1 = (cell.j + 1) & Mask;
        const int h[4] = {cornerIndex[a ^ j0], cornerIndex[b ^ j0], cornerIndex[a ^ j1], cornerIndex[b ^ j1]};
        const float dx = cell.dx;
        const float dy = cell.dy;
        const float dx1 = dx - 1.0f;
        const float dy1 = dy - 1.0f;
        // The corners' offsets from the pixel, in the order of h.
        const float ex[4] = {dx, dx1, dx, dx1};
        const float ey[4] = {dy, dy, dy1, dy1};
        const float weights[4] = {(1.0f - cell.fx) * (1.0f - cell.fy), cell.fx * (1.0f - cell.fy),
                                  (1.0f - cell.fx) * cell.fy, cell.fx * cell.fy};
        FloatLanes value;
        for (int k = 0; k < 4; ++k) {
            const FloatLanes corner = GrainChannels(spectrum.gradientX, h[k]) * ex[k]
                                      + GrainChannels(spectrum.valueOffset, h[k])
                                      + GrainChannels(spectrum.gradientY, h[k]) * ey[k];
            value = k == 0 ? weights[0] * corner : value + weights[k] * corner;
        }
        sums += spectrum.octaveWeights[o] * value;
    }
    const float a = spectrum.amplitude;
    const FloatLanes clamped = Clamp(sums, -a, a);
    for (int m = 0; m < 3; ++m)
        noise[m] = clamped[m];
}
