/*
 * Counts the limits held of each kind in one array shared by all threads: a limit's constructor
 * raises its kind's count, its destructor lowers it, and Widest reads the counts.
 */
#include "render/framework/VectorInstructionsLimit.h"

#include <atomic>

namespace {

constexpr int Kinds = static_cast<int>(VectorInstructions::Avx512) + 1;

// How many limits of each kind are held.
std::atomic<int> holders[Kinds];

int Index(VectorInstructions instructions)
{
    return static_cast<int>(instructions);
}

} // namespace

VectorInstructionsLimit::VectorInstructionsLimit(VectorInstructions widest) : widest(widest)
{
    ++holders[Index(widest)];
}

VectorInstructionsLimit::~VectorInstructionsLimit()
{
    --holders[Index(widest)];
}

VectorInstructions VectorInstructionsLimit::Widest()
{
    // Kinds run narrowest first, so with Avx2 and Avx512 both held the scan stops at Avx2.
    for (int kind = 0; kind < Kinds; ++kind)
        if (holders[kind].load(std::memory_order_relaxed) > 0)
            return static_cast<VectorInstructions>(kind);
    return VectorInstructions::Avx512;
}
