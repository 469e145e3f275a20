/*
 * Sums octaves of lattice noise for one pixel. Each octave finds the pixel's cell, hashes its four
 * corners and blends their linear ramps; one hash serves all three values, which differ by reading
 * adjacent table entries.
 */
#pragma once

#include "render/GrainSpectrum.h"
#include "render/LatticeCell.h"

// The grain noise at pixel (x, y) of the whole picture: three independent values (hue,
// saturation and brightness grain), each within [-amplitude, amplitude]. Only reads the
// spectrum; inline because the grain step calls it for every pixel.
inline void EvaluateGrainNoise(const GrainSpectrum& spectrum, float x, float y, float noise[3])
{
    // Masking works as a wrap only if the size is a power of two; it also brings negative cells
    // into range, -1 becoming the last entry.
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
        const LatticeCell cell = LatticeCell::At(scaledX * octaveFactor + spectrum.octaveOffsets[o][0],
                                                 scaledY * octaveFactor + spectrum.octaveOffsets[o][1]);
        // Doubled after use, so the octaves sample at factors 1, 2, 4 and so on.
        octaveFactor *= 2.0f;
        const int a = permutation[cell.i & Mask];
        const int b = permutation[(cell.i + 1) & Mask];
        const int j0 = cell.j & Mask;
        const int j1 = (cell.j + 1) & Mask;
        // The tables are read at this index plus 0, 1 and 2, so each must extend two entries past
        // the largest index.
        const int h00 = cornerIndex[a ^ j0];
        const int h10 = cornerIndex[b ^ j0];
        const int h01 = cornerIndex[a ^ j1];
        const int h11 = cornerIndex[b ^ j1];
        const float dx = cell.dx;
        const float dy = cell.dy;
        // Each ramp is measured from its own corner, hence the offsets less 1 for the right and
        // lower corners.
        const float dx1 = dx - 1.0f;
        const float dy1 = dy - 1.0f;
        // The four weights add up to 1: fx and fy of 0.5 give 0.25 each, and fx of 0 drops both
        // right corners.
        const float w00 = (1.0f - cell.fx) * (1.0f - cell.fy);
        const float w10 = cell.fx * (1.0f - cell.fy);
        const float w01 = (1.0f - cell.fx) * cell.fy;
        const float w11 = cell.fx * cell.fy;
        for (int m = 0; m < 3; ++m) {
            const float c00 = tx[h00 + m] * dx + tc[h00 + m] + ty[h00 + m] * dy;
            const float c10 = tx[h10 + m] * dx1 + tc[h10 + m] + ty[h10 + m] * dy;
            const float c01 = tx[h01 + m] * dx + tc[h01 + m] + ty[h01 + m] * dy1;
            const float c11 = tx[h11 + m] * dx1 + tc[h11 + m] + ty[h11 + m] * dy1;
            const float value = w00 * c00 + w10 * c10 + w01 * c01 + w11 * c11;
            sums[m] += spectrum.octaveWeights[o] * value;
        }
    }
    // Weighted octaves can add up beyond the amplitude, so the clamp is what guarantees the range.
    const float a = spectrum.amplitude;
    for (int m = 0; m < 3; ++m)
        noise[m] = sums[m] < -a ? -a : (a < sums[m] ? a : sums[m]);
}
