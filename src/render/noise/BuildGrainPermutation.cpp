/*
 * Fills both tables in order, then shuffles them in step, so cornerIndex[i] stays permutation[i] %
 * CornerCount; with 512 corners, entry 513 keeps corner 1 wherever it lands.
 */
#include "render/noise/BuildGrainPermutation.h"

#include <cstddef>
#include <utility>

#include "imaging/RandomNumberGenerator.h"

void BuildGrainPermutation(GrainSpectrum& spectrum, int seed)
{
    for (int i = 0; i < GrainSpectrum::PermutationSize; ++i) {
        spectrum.permutation[static_cast<std::size_t>(i)] = i;
        spectrum.cornerIndex[static_cast<std::size_t>(i)] = i % GrainSpectrum::CornerCount;
    }
    RandomNumberGenerator random(seed);
    for (int j = 0; j < GrainSpectrum::PermutationSize; ++j) {
        // One draw serves both swaps; drawing separately would break the pairing, and another draw
        // order would change a seed's tables.
        const int d = random.NextInt(GrainSpectrum::PermutationSize);
        std::swap(spectrum.permutation[static_cast<std::size_t>(j)], spectrum.permutation[static_cast<std::size_t>(d)]);
        std::swap(spectrum.cornerIndex[static_cast<std::size_t>(j)], spectrum.cornerIndex[static_cast<std::size_t>(d)]);
    }
}
