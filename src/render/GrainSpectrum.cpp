#include "render/GrainSpectrum.h"

#include <cstddef>

GrainSpectrum::GrainSpectrum(int tableSize)
    : permutation(PermutationSize, 0), cornerIndex(PermutationSize, 0), tableSize(tableSize),
      gradientX(static_cast<std::size_t>(tableSize), 0.0f), gradientY(static_cast<std::size_t>(tableSize), 0.0f),
      valueOffset(static_cast<std::size_t>(tableSize), 0.0f)
{
}
