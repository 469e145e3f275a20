#pragma once

// floor(v) as an int, for values well inside the int range (lattice coordinates). The
// library floor is a function call on processors without a rounding instruction, and
// the noise kernels need several per pixel.
inline int FloorToInt(float v)
{
    const int truncated = static_cast<int>(v);
    return static_cast<float>(truncated) > v ? truncated - 1 : truncated;
}
