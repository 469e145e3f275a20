#include "render/noise/DustSpectrum.h"

#include <cmath>
#include <cstddef>
#include <utility>

#include "imaging/RandomNumberGenerator.h"

namespace {
constexpr double TwoPi = 6.283185308;
// Lattice values are unit vectors' coordinates scaled by this.
constexpr double ValueScale = 0.6;
// Second level of the hash: entries address the first 256 values.
constexpr int ValueIndexModulus = DustSpectrum::CornerCount;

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
    RandomNumberGenerator random(seed);
    std::vector<float>& values = spectrum.values;
    values.assign(DustSpectrum::ValueCount, 0.0f);
    for (int j = 0; 2 * j + 1 < DustSpectrum::ValueCount; ++j) {
        const double angle = random.NextDouble(1.0) * TwoPi;
        values[static_cast<std::size_t>(2 * j)] = static_cast<float>(std::cos(angle) * ValueScale);
        values[static_cast<std::size_t>(2 * j + 1)] = static_cast<float>(std::sin(angle) * ValueScale);
    }
    for (int j = 0; j < DustSpectrum::ValueCount; ++j) {
        const int k = random.NextInt(DustSpectrum::ValueCount);
        std::swap(values[static_cast<std::size_t>(j)], values[static_cast<std::size_t>(k)]);
    }
}

// The upper half of the hashes slopes down along x, the odd ones down along y.
void BuildCorners(DustSpectrum& spectrum)
{
    for (int h = 0; h < DustSpectrum::CornerCount; ++h) {
        DustSpectrum::Corner& corner = spectrum.corners[h];
        corner.value = spectrum.values[static_cast<std::size_t>(h)];
        corner.signX = 1.0f - 2.0f * static_cast<float>(h >> 7);
        corner.signY = 1.0f - 2.0f * static_cast<float>(h & 1);
        corner.unused = 0.0f;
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
    BuildCorners(spectrum);
    spectrum.sizeX = sizeX / frequencyScale;
    spectrum.sizeY = sizeY / frequencyScale;
    spectrum.frequencyX = 1.0f / spectrum.sizeX;
    spectrum.frequencyY = 1.0f / spectrum.sizeY;
    spectrum.persistence = persistence;
    spectrum.octaveCount = ComputeOctaveWeights(persistence, octaves, spectrum.weights);
}
