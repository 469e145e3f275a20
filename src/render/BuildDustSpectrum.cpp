/*
 * Fills the tables and scale factors that the dust noise reads for each pixel. The seed fixes the
 * hash and the lattice values, so equal arguments give an equal spectrum.
 */
#include "render/BuildDustSpectrum.h"

#include <cstddef>
#include <cmath>
#include <utility>

#include "imaging/RandomNumberGenerator.h"

namespace {
constexpr double TwoPi = 6.283185308;
// Lattice values are unit vectors' coordinates scaled by this.
constexpr double ValueScale = 0.6;
// Second level of the hash: entries address the first 256 values.
constexpr int ValueIndexModulus = 256;

// Both tables go through the same swaps, so valueIndex[i] stays permutation[i] % 256: an entry of
// 300 would sit beside 44.
void BuildHash(DustSpectrum& spectrum, int seed)
{
    for (int i = 0; i < DustSpectrum::HashSize; ++i) {
        spectrum.permutation[i] = i;
        spectrum.valueIndex[i] = i % ValueIndexModulus;
    }
    RandomNumberGenerator random(seed);
    for (int i = 0; i < DustSpectrum::HashSize; ++i) {
        const int j = random.NextInt(DustSpectrum::HashSize);
        std::swap(spectrum.permutation[i], spectrum.permutation[j]);
        std::swap(spectrum.valueIndex[i], spectrum.valueIndex[j]);
    }
}

void BuildValues(DustSpectrum& spectrum, int seed)
{
    // Restarting from the seed makes the values independent of how many numbers the hash drew.
    RandomNumberGenerator random(seed);
    std::vector<float>& values = spectrum.values;
    values.assign(DustSpectrum::ValueCount, 0.0f);
    // The condition needs room for a whole pair; with an odd count the last value would stay 0.
    // Angle 0 gives the pair 0.6 and 0.
    for (int j = 0; 2 * j + 1 < DustSpectrum::ValueCount; ++j) {
        const double angle = random.NextDouble(1.0) * TwoPi;
        values[static_cast<std::size_t>(2 * j)] = static_cast<float>(std::cos(angle) * ValueScale);
        values[static_cast<std::size_t>(2 * j + 1)] = static_cast<float>(std::sin(angle) * ValueScale);
    }
    // Shuffling single values breaks up the cosine and sine pairs.
    for (int j = 0; j < DustSpectrum::ValueCount; ++j) {
        const int k = random.NextInt(DustSpectrum::ValueCount);
        std::swap(values[static_cast<std::size_t>(j)], values[static_cast<std::size_t>(k)]);
    }
}
}

void BuildDustSpectrum(DustSpectrum& spectrum, float sizeX, float sizeY, float amplitude, int seed,
                       float persistence, float frequencyScale, int octaves)
{
    BuildHash(spectrum, seed);
    spectrum.amplitude = amplitude;
    spectrum.octaveScale = 0.75f * amplitude;
    BuildValues(spectrum, seed);
    // A size of 8 with frequencyScale 2 gives cells of 4 pixels and a frequency of 0.25; sizes and
    // scale must not be zero.
    spectrum.sizeX = sizeX / frequencyScale;
    spectrum.sizeY = sizeY / frequencyScale;
    spectrum.frequencyX = 1.0f / spectrum.sizeX;
    spectrum.frequencyY = 1.0f / spectrum.sizeY;
    spectrum.persistence = persistence;
    spectrum.octaveCount = ComputeOctaveWeights(persistence, octaves, spectrum.weights);
}
