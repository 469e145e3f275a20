#pragma once

#include <cstddef>
#include <cstdint>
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

// One octave's row part spread over a vector, for the pixels of a row to share.
struct GrainRowOctave
{
    int j0;
    int j1;
    FloatLanes dy;
    FloatLanes dy1;
    FloatLanes fy;
    FloatLanes oneMinusFy;
    FloatLanes weight;

    GrainRowOctave(const GrainSpectrum& spectrum, const GrainRowAxis& row, int o)
        : j0(row.j0[o]), j1(row.j1[o]), dy(Splat<FloatLanes>(row.dy[o])), dy1(Splat<FloatLanes>(row.dy1[o])),
          fy(Splat<FloatLanes>(row.fy[o])), oneMinusFy(Splat<FloatLanes>(row.oneMinusFy[o])),
          weight(Splat<FloatLanes>(spectrum.octaveWeights[o]))
    {
    }
};

// Octave o of a pixel's grain noise before its weight: its lattice cell's four corners
// blended, the three channels side by side in the lanes of one vector, each lane with
// exactly the operations of its channel alone (every lane of a spread value holds the
// same product a single float would).
__attribute__((always_inline)) inline FloatLanes GrainOctave(const GrainSpectrum& spectrum,
                                                             const GrainColumnAxis& column, int o,
                                                             const GrainRowOctave& row)
{
    const std::uint16_t* cornerIndex = spectrum.cornerIndex.data();
    const int a = column.left[o];
    const int b = column.right[o];
    const int h[4] = {cornerIndex[a ^ row.j0], cornerIndex[b ^ row.j0], cornerIndex[a ^ row.j1],
                      cornerIndex[b ^ row.j1]};
    const FloatLanes one = Splat<FloatLanes>(1.0f);
    const FloatLanes dx = Splat<FloatLanes>(column.dx[o]);
    const FloatLanes fx = Splat<FloatLanes>(column.fx[o]);
    const FloatLanes dx1 = dx - one;
    // The corners' offsets from the pixel, in the order of h.
    const FloatLanes ex[4] = {dx, dx1, dx, dx1};
    const FloatLanes ey[4] = {row.dy, row.dy, row.dy1, row.dy1};
    const FloatLanes weights[4] = {(one - fx) * row.oneMinusFy, fx * row.oneMinusFy, (one - fx) * row.fy,
                                   fx * row.fy};
    const auto corner = [&](int k) {
        return GrainChannels(spectrum.gradientX, h[k]) * ex[k] + GrainChannels(spectrum.valueOffset, h[k])
               + GrainChannels(spectrum.gradientY, h[k]) * ey[k];
    };
    // Summed in the corners' order, as every build must to give the same grain.
    FloatLanes value = weights[0] * corner(0);
    for (int k = 1; k < 4; ++k)
        value = value + weights[k] * corner(k);
    return value;
}

// The grain noise of Pixels pixels of one row, given as their columns' axes and the row's
// axis: per pixel three independent values (hue, saturation and brightness grain) in the
// first three lanes of a vector, each within [-amplitude, amplitude]; the fourth lane is
// computed along and holds no channel. Only reads the spectrum; inline because the grain
// step calls it for every pixel. The pixels go through each octave together, so they
// share its row part.
template <int Pixels>
__attribute__((always_inline)) inline void GrainNoiseOfPixels(const GrainSpectrum& spectrum,
                                                              const GrainColumnAxis* columns,
                                                              const GrainRowAxis& row, FloatLanes noise[Pixels])
{
    FloatLanes sums[Pixels];
    for (int pixel = 0; pixel < Pixels; ++pixel)
        sums[pixel] = Splat<FloatLanes>(0.0f);
    for (int o = 0; o < spectrum.octaveCount; ++o) {
        const GrainRowOctave rowOctave(spectrum, row, o);
        for (int pixel = 0; pixel < Pixels; ++pixel)
            sums[pixel] += rowOctave.weight * GrainOctave(spectrum, columns[pixel], o, rowOctave);
    }
    for (int pixel = 0; pixel < Pixels; ++pixel)
        noise[pixel] = Clamp(sums[pixel], -spectrum.amplitude, spectrum.amplitude);
}

// The grain noise at pixel (x, y) of the whole picture, y's part given as its row's axis.
inline void EvaluateGrainNoise(const GrainSpectrum& spectrum, float x, const GrainRowAxis& row, float noise[3])
{
    const GrainColumnAxis column = GrainColumn(spectrum, x);
    FloatLanes clamped;
    GrainNoiseOfPixels<1>(spectrum, &column, row, &clamped);
    for (int m = 0; m < 3; ++m)
        noise[m] = clamped[m];
}

// The grain noise at pixel (x, y) of the whole picture.
inline void EvaluateGrainNoise(const GrainSpectrum& spectrum, float x, float y, float noise[3])
{
    EvaluateGrainNoise(spectrum, x, GrainRow(spectrum, y), noise);
}
