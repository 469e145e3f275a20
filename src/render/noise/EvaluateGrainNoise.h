#pragma once

#include <cstddef>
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

// What the grain noise works out from a pixel's row alone, per octave: the lattice rows
// around it, the offsets from them and their fade. A row's pixels share it, so a caller
// walking a row works it out once (GrainRow) instead of once per pixel.
struct GrainRowAxis
{
    int j0[MaximumOctaves];
    int j1[MaximumOctaves];
    float dy[MaximumOctaves];
    float dy1[MaximumOctaves];
    float fy[MaximumOctaves];
    float oneMinusFy[MaximumOctaves];
};

inline GrainRowAxis GrainRow(const GrainSpectrum& spectrum, float y)
{
    constexpr int Mask = GrainSpectrum::PermutationSize - 1;
    GrainRowAxis row{};
    const float scaledY = y * spectrum.inverseCellHeight;
    float octaveFactor = 1.0f;
    for (int o = 0; o < spectrum.octaveCount; ++o) {
        const LatticeAxis<float> down = LatticeAxis<float>::At(scaledY * octaveFactor + spectrum.octaveOffsets[o][1]);
        octaveFactor *= 2.0f;
        row.j0[o] = down.cell & Mask;
        row.j1[o] = (down.cell + 1) & Mask;
        row.dy[o] = down.offset;
        row.dy1[o] = down.offset - 1.0f;
        row.fy[o] = down.fade;
        row.oneMinusFy[o] = 1.0f - down.fade;
    }
    return row;
}

// What the grain noise works out from a pixel's column alone, per octave: the hashes of
// the lattice columns on either side, the offset from the left one and its fade. A band's
// rows cross the same columns, so a caller walking a band works it out once per column
// (GrainColumn) instead of once per pixel.
struct GrainColumnAxis
{
    int left[MaximumOctaves];
    int right[MaximumOctaves];
    float dx[MaximumOctaves];
    float fx[MaximumOctaves];
};

inline GrainColumnAxis GrainColumn(const GrainSpectrum& spectrum, float x)
{
    constexpr int Mask = GrainSpectrum::PermutationSize - 1;
    GrainColumnAxis column{};
    const float scaledX = x * spectrum.inverseCellWidth;
    float octaveFactor = 1.0f;
    for (int o = 0; o < spectrum.octaveCount; ++o) {
        const LatticeAxis<float> across = LatticeAxis<float>::At(scaledX * octaveFactor + spectrum.octaveOffsets[o][0]);
        octaveFactor *= 2.0f;
        column.left[o] = spectrum.permutation[static_cast<std::size_t>(across.cell & Mask)];
        column.right[o] = spectrum.permutation[static_cast<std::size_t>((across.cell + 1) & Mask)];
        column.dx[o] = across.offset;
        column.fx[o] = across.fade;
    }
    return column;
}

// The grain noise at pixel (x, y) of the whole picture, given as its column's and its
// row's axes: three independent values (hue, saturation and brightness grain), each
// within [-amplitude, amplitude]. Only reads the spectrum; inline because the grain step
// calls it for every pixel. The three channels run side by side in the lanes of one
// vector, each lane with exactly the operations of its channel alone; the fourth lane is
// computed along and holds no channel.
inline FloatLanes GrainNoiseLanes(const GrainSpectrum& spectrum, const GrainColumnAxis& column, const GrainRowAxis& row)
{
    const int* cornerIndex = spectrum.cornerIndex.data();
    FloatLanes sums = Splat<FloatLanes>(0.0f);
    for (int o = 0; o < spectrum.octaveCount; ++o) {
        const int a = column.left[o];
        const int b = column.right[o];
        const int j0 = row.j0[o];
        const int j1 = row.j1[o];
        const int h[4] = {cornerIndex[a ^ j0], cornerIndex[b ^ j0], cornerIndex[a ^ j1], cornerIndex[b ^ j1]};
        const float dx = column.dx[o];
        const float fx = column.fx[o];
        const float dx1 = dx - 1.0f;
        const float dy = row.dy[o];
        const float dy1 = row.dy1[o];
        // The corners' offsets from the pixel, in the order of h.
        const float ex[4] = {dx, dx1, dx, dx1};
        const float ey[4] = {dy, dy, dy1, dy1};
        const float fy = row.fy[o];
        const float oneMinusFy = row.oneMinusFy[o];
        const float weights[4] = {(1.0f - fx) * oneMinusFy, fx * oneMinusFy, (1.0f - fx) * fy, fx * fy};
        FloatLanes value;
        for (int k = 0; k < 4; ++k) {
            const FloatLanes corner = GrainChannels(spectrum.gradientX, h[k]) * ex[k]
                                      + GrainChannels(spectrum.valueOffset, h[k])
                                      + GrainChannels(spectrum.gradientY, h[k]) * ey[k];
            value = k == 0 ? weights[0] * corner : value + weights[k] * corner;
        }
        sums += spectrum.octaveWeights[o] * value;
    }
    return Clamp(sums, -spectrum.amplitude, spectrum.amplitude);
}

// The grain noise at pixel (x, y) of the whole picture, y's part given as its row's axis.
inline void EvaluateGrainNoise(const GrainSpectrum& spectrum, float x, const GrainRowAxis& row, float noise[3])
{
    const FloatLanes clamped = GrainNoiseLanes(spectrum, GrainColumn(spectrum, x), row);
    for (int m = 0; m < 3; ++m)
        noise[m] = clamped[m];
}

// The grain noise at pixel (x, y) of the whole picture.
inline void EvaluateGrainNoise(const GrainSpectrum& spectrum, float x, float y, float noise[3])
{
    EvaluateGrainNoise(spectrum, x, GrainRow(spectrum, y), noise);
}
