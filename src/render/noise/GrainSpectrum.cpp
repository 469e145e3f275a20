#include "render/noise/GrainSpectrum.h"

#include <algorithm>
#include <cstddef>

GrainSpectrum::GrainSpectrum(int requestedTableSize)
    : permutation(PermutationSize, 0), cornerIndex(PermutationSize, 0),
      tableSize(std::max(requestedTableSize, SmallestTableSize)),
      gradientX(static_cast<std::size_t>(tableSize), 0.0f), gradientY(static_cast<std::size_t>(tableSize), 0.0f),
      valueOffset(static_cast<std::size_t>(tableSize), 0.0f)
{
}
