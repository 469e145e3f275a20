#pragma once

#include "render/GrainSpectrum.h"
#include "render/LatticeCell.h"

// The grain noise at pixel (x, y) of the whole picture: three independent values (hue,
// saturation and brightness grain), each within [-amplitude, amplitude]; for one pixel
// (Floats = float) or a group of pixels (FloatLanes), with the same bits either way. Only
// reads the spectrum; inline because the grain step calls it for every pixel.
template <typename Floats>
void EvaluateGrainNoise(const GrainSpectrum& spectrum, Floats x, Floats y, Floats noise[3])
{
    using Ints = typename LatticeCell<Floats>::Ints;
    constexpr int Mask = GrainSpectrum::PermutationSize - 1;
    const int* permutation = spectrum.permutation.data();
    const int* cornerIndex = spectrum.cornerIndex.data();
    const float* tx = spectrum.gradientX.data();
    const float* ty = spectrum.gradientY.data();
    const float* tc = spectrum.valueOffset.data();
    const Floats scaledX = x * spectrum.inverseCellWidth;
    const Floats scaledY = y * spectrum.inverseCellHeight;
    Floats sums[3] = {Splat<Floats>(0.0f), Splat<Floats>(0.0f), Splat<Floats>(0.0f)};
    float octaveFactor = 1.0f;
    for (int o = 0; o < spectrum.octaveCount; ++o) {
        const LatticeCell<Floats> cell = LatticeCell<Floats>::At(scaledX * octaveFactor + spectrum.octaveOffsets[o][0],
                                                                 scaledY * octaveFactor + spectrum.octaveOffsets[o][1]);
        octaveFactor *= 2.0f;
        const Ints a = Gather(permutation, cell.i & Mask);
        const Ints b = Gather(permutation, (cell.i + 1) & Mask);
        const Ints j0 = cell.j & Mask;
        const Ints j1 = (cell.j + 1) & Mask;
        const Ints h00 = Gather(cornerIndex, a ^ j0);
        const Ints h10 = Gather(cornerIndex, b ^ j0);
        const Ints h01 = Gather(cornerIndex, a ^ j1);
        const Ints h11 = Gather(cornerIndex, b ^ j1);
        const Floats dx = cell.dx;
        const Floats dy = cell.dy;
        const Floats dx1 = dx - 1.0f;
        const Floats dy1 = dy - 1.0f;
        const Floats w00 = (1.0f - cell.fx) * (1.0f - cell.fy);
        const Floats w10 = cell.fx * (1.0f - cell.fy);
        const Floats w01 = (1.0f - cell.fx) * cell.fy;
        const Floats w11 = cell.fx * cell.fy;
        for (int m = 0; m < 3; ++m) {
            const Floats c00 = Gather(tx + m, h00) * dx + Gather(tc + m, h00) + Gather(ty + m, h00) * dy;
            const Floats c10 = Gather(tx + m, h10) * dx1 + Gather(tc + m, h10) + Gather(ty + m, h10) * dy;
            const Floats c01 = Gather(tx + m, h01) * dx + Gather(tc + m, h01) + Gather(ty + m, h01) * dy1;
            const Floats c11 = Gather(tx + m, h11) * dx1 + Gather(tc + m, h11) + Gather(ty + m, h11) * dy1;
            const Floats value = w00 * c00 + w10 * c10 + w01 * c01 + w11 * c11;
            sums[m] += spectrum.octaveWeights[o] * value;
        }
    }
    const float a = spectrum.amplitude;
    for (int m = 0; m < 3; ++m)
        noise[m] = Clamp(sums[m], -a, a);
}
