#pragma once

#include <cstdint>

// What a piece of work on a photo takes at its peak, in the two kinds the limits count: an
// address-space limit counts every mapping, reserved or touched, while a control group and
// the system's free memory count only the pages the work touches.
struct MemoryNeed
{
    // The growth of the address space (against `ulimit -v`, and its private part against
    // `ulimit -d`).
    std::uint64_t mapped = 0;
    // The growth of resident memory (against a control group and the system's available
    // memory).
    std::uint64_t resident = 0;
    // Of both, what the parts the work reads once it has started hold (a render's textures):
    // the judgement that lets the work start grants it too, as the share those reads draw on
    // (WorkShare).
    std::uint64_t readLater = 0;
};
