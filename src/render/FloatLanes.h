#pragma once

#include "render/FloorToInt.h"

// Several neighbouring pixels worked on side by side, one per lane of a GCC vector. Every
// lane goes through exactly the operations, in the same order and precision, that one
// pixel goes through alone (element-wise IEEE arithmetic, never contracted), so a kernel
// written once over the sample type Floats gives the same bits for float and for
// FloatLanes; only the number of pixels per instruction changes.
constexpr int LaneCount = 4;
typedef float FloatLanes __attribute__((vector_size(LaneCount * sizeof(float))));
typedef int IntLanes __attribute__((vector_size(LaneCount * sizeof(int))));

// floor, lane by lane, with FloorToInt's arithmetic: truncate, and step down where the
// truncation lies above the value (a true comparison is -1 in its lane).
inline IntLanes FloorToInt(FloatLanes v)
{
    const IntLanes truncated = __builtin_convertvector(v, IntLanes);
    return truncated + (__builtin_convertvector(truncated, FloatLanes) > v);
}

inline float ToFloat(int v)
{
    return static_cast<float>(v);
}

inline FloatLanes ToFloat(IntLanes v)
{
    return __builtin_convertvector(v, FloatLanes);
}

// The same value in every lane.
template <typename Floats>
Floats Splat(float v);

template <>
inline float Splat<float>(float v)
{
    return v;
}

template <>
inline FloatLanes Splat<FloatLanes>(float v)
{
    FloatLanes lanes;
    for (int k = 0; k < LaneCount; ++k)
        lanes[k] = v;
    return lanes;
}

// Table look-ups at one index per lane.
template <typename Value>
Value Gather(const Value* table, int index)
{
    return table[index];
}

inline IntLanes Gather(const int* table, IntLanes index)
{
    IntLanes values;
    for (int k = 0; k < LaneCount; ++k)
        values[k] = table[index[k]];
    return values;
}

inline FloatLanes Gather(const float* table, IntLanes index)
{
    FloatLanes values;
    for (int k = 0; k < LaneCount; ++k)
        values[k] = table[index[k]];
    return values;
}

// std::clamp's choice, lane by lane: lo below lo, hi above hi, else the value itself (so a
// not-a-number passes through as it does with std::clamp).
inline float Clamp(float v, float lo, float hi)
{
    return v < lo ? lo : (hi < v ? hi : v);
}

inline FloatLanes Clamp(FloatLanes v, float lo, float hi)
{
    const FloatLanes low = Splat<FloatLanes>(lo);
    const FloatLanes high = Splat<FloatLanes>(hi);
    return v < low ? low : (high < v ? high : v);
}

// Whether any lane's comparison holds.
inline bool AnyLane(bool condition)
{
    return condition;
}

inline bool AnyLane(IntLanes condition)
{
    int any = 0;
    for (int k = 0; k < LaneCount; ++k)
        any |= condition[k];
    return any != 0;
}

// Whether every lane's comparison holds.
inline bool AllLanes(IntLanes condition)
{
    int all = -1;
    for (int k = 0; k < LaneCount; ++k)
        all &= condition[k];
    return all != 0;
}

// Whether every lane holds the same value.
inline bool IsUniform(IntLanes v)
{
    bool uniform = true;
    for (int k = 1; k < LaneCount; ++k)
        uniform = uniform && v[k] == v[0];
    return uniform;
}
