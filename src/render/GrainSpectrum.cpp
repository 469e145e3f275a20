#include "render/GrainSpectrum.h"

#include <cstddef>

namespace {
// The evaluation reads each table four entries at a time, one per channel and one more
// it ignores: a zero entry past the end keeps the last read inside the allocation.
std::size_t PaddedSize(int tableSize)
{
    return static_cast<std::size_t>(tableSize) + 1;
}
} // namespace

GrainSpectrum::GrainSpectrum(int tableSize)
    : permutation(PermutationSize, 0), cornerIndex(PermutationSize, 0), tableSize(tableSize),
      gradientX(PaddedSize(tableSize), 0.0f), gradientY(PaddedSize(tableSize), 0.0f),
      valueOffset(PaddedSize(tableSize), 0.0f)
{
}
