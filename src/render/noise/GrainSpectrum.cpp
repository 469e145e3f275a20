/*
 * Fills the tables and scales that the grain evaluation reads. One builder shuffles the hash
 * tables, the other draws the lattice values and sets the cell size and octaves. Each seeds its
 * own generator and leaves the other's tables alone, so they can run in either order, but both
 * must run before the noise is evaluated.
 */
#include "render/noise/GrainSpectrum.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <utility>

#include "imaging/model/RandomNumberGenerator.h"

// tableSize is declared ahead of the value tables, so it is already raised when they take their
// length from it: a request for 100 entries gives 515.
GrainSpectrum::GrainSpectrum(int requestedTableSize)
    : permutation(PermutationSize, 0), cornerIndex(PermutationSize, 0),
      tableSize(std::max(requestedTableSize, SmallestTableSize)),
      gradientX(static_cast<std::size_t>(tableSize), 0.0f), gradientY(static_cast<std::size_t>(tableSize), 0.0f),
      valueOffset(static_cast<std::size_t>(tableSize), 0.0f)
{
}

void BuildGrainPermutation(GrainSpectrum& spectrum, int seed)
{
    for (int i = 0; i < GrainSpectrum::PermutationSize; ++i) {
        spectrum.permutation[static_cast<std::size_t>(i)] = i;
        // Each corner index occurs 16 times (8192 / 512), and the largest, 511, fits the two-byte
        // entry.
        spectrum.cornerIndex[static_cast<std::size_t>(i)] = static_cast<std::uint16_t>(i % GrainSpectrum::CornerCount);
    }
    RandomNumberGenerator random(seed);
    for (int j = 0; j < GrainSpectrum::PermutationSize; ++j) {
        const int d = random.NextInt(GrainSpectrum::PermutationSize);
        std::swap(spectrum.permutation[static_cast<std::size_t>(j)], spectrum.permutation[static_cast<std::size_t>(d)]);
        std::swap(spectrum.cornerIndex[static_cast<std::size_t>(j)], spectrum.cornerIndex[static_cast<std::size_t>(d)]);
    }
}

namespace {
// A whole turn as the double nearest 2 pi. The dust noise's shorter 6.283185308 would
// round about one angle per table to the neighbouring float.
constexpr double TwoPi = 6.283185307179586;

float DrawAngle(RandomNumberGenerator& random)
{
    // The draw is rounded to float before it is scaled in double, then the product is rounded
    // again. Leaving out the first rounding could change an angle's last bits and with them the
    // grain of a seed.
    const float u = static_cast<float>(random.NextDouble(1.0));
    return static_cast<float>(static_cast<double>(u) * TwoPi);
}

void DrawValues(GrainSpectrum& spectrum, RandomNumberGenerator& random)
{
    const float amplitude = spectrum.amplitude;
    // Each pass fills two neighbouring entries per table. With an odd size such as 515, 257 passes
    // fill entries 0 to 513 and the last keeps the value it had, 0 after construction.
    for (int i = 0; i < spectrum.tableSize / 2; ++i) {
        const std::size_t even = static_cast<std::size_t>(2 * i);
        // The three angles come from one generator, so their order is part of what a seed means.
        const float gx = DrawAngle(random);
        spectrum.gradientX[even] = std::cos(gx) * amplitude;
        spectrum.gradientX[even + 1] = std::sin(gx) * amplitude;
        const float gy = DrawAngle(random);
        spectrum.gradientY[even] = std::cos(gy) * amplitude;
        spectrum.gradientY[even + 1] = std::sin(gy) * amplitude;
        const float offset = DrawAngle(random);
        // Offsets reach only half the amplitude, while gradient components reach all of it.
        spectrum.valueOffset[even] = std::cos(offset) * amplitude * 0.5f;
        spectrum.valueOffset[even + 1] = std::sin(offset) * amplitude * 0.5f;
    }
    // Shuffled entry by entry, so a cosine and the sine of its angle part company.
    for (int i = 0; i < spectrum.tableSize; ++i) {
        // Each table draws its own partner, so entries at one index no longer stem from the same
        // pass.
        std::swap(spectrum.gradientX[static_cast<std::size_t>(i)],
                  spectrum.gradientX[static_cast<std::size_t>(random.NextInt(spectrum.tableSize - 1))]);
        std::swap(spectrum.gradientY[static_cast<std::size_t>(i)],
                  spectrum.gradientY[static_cast<std::size_t>(random.NextInt(spectrum.tableSize - 1))]);
        std::swap(spectrum.valueOffset[static_cast<std::size_t>(i)],
                  spectrum.valueOffset[static_cast<std::size_t>(random.NextInt(spectrum.tableSize - 1))]);
    }
}
}

void BuildGrainSpectrum(GrainSpectrum& spectrum, float cellWidth, float cellHeight, float amplitude, int seed,
                        float persistence, float cellDivisor, int octaveOverride)
{
    RandomNumberGenerator random(seed);
    // DrawValues scales by the stored amplitude, so this has to come before it.
    spectrum.amplitude = amplitude;
    DrawValues(spectrum, random);
    // A cell width of 8 with a divisor of 2 gives cells of 4 and an inverse of 0.25; neither the
    // sizes nor the divisor may be zero.
    spectrum.cellWidth = cellWidth / cellDivisor;
    spectrum.cellHeight = cellHeight / cellDivisor;
    spectrum.inverseCellWidth = 1.0f / spectrum.cellWidth;
    spectrum.inverseCellHeight = 1.0f / spectrum.cellHeight;
    spectrum.persistence = persistence;
    spectrum.octaveCount = ComputeOctaveWeights(persistence, octaveOverride, spectrum.octaveWeights);
    // Offsets are copied for all octaves, though evaluation stops at octaveCount.
    for (int o = 0; o < MaximumOctaves; ++o) {
        spectrum.octaveOffsets[o][0] = OctaveOffsets[o][0];
        spectrum.octaveOffsets[o][1] = OctaveOffsets[o][1];
    }
}
