#pragma once

// The render's lane code shuffles vectors with GCC's __builtin_shuffle, which clang does not
// have. The fuzz build (clang only) includes this first in every file: the same shuffle,
// element by element, with GCC's rule that mask indices wrap around the lanes.
#if defined(__clang__) && !defined(__builtin_shuffle)

template <typename Vector, typename Mask>
inline Vector OmbrelGccShuffle(Vector a, Mask mask)
{
    constexpr int lanes = sizeof(Vector) / sizeof(a[0]);
    Vector result = a;
    for (int i = 0; i < lanes; ++i)
        result[i] = a[mask[i] & (lanes - 1)];
    return result;
}

template <typename Vector, typename Mask>
inline Vector OmbrelGccShuffle(Vector a, Vector b, Mask mask)
{
    constexpr int lanes = sizeof(Vector) / sizeof(a[0]);
    Vector result = a;
    for (int i = 0; i < lanes; ++i) {
        const int index = mask[i] & (2 * lanes - 1);
        result[i] = index < lanes ? a[index] : b[index - lanes];
    }
    return result;
}

#define __builtin_shuffle(...) OmbrelGccShuffle(__VA_ARGS__)

#endif
