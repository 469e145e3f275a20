#pragma once

#include <cmath>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <xmmintrin.h>
#endif

// Several neighbouring pixels worked on side by side, one per lane of a GCC vector. Every
// lane goes through exactly the operations, in the same order and precision, that one
// pixel goes through alone (element-wise IEEE arithmetic, never contracted), so a kernel
// written once over the sample type Floats gives the same bits for float and for
// FloatLanes; only the number of pixels per instruction changes.
constexpr int LaneCount = 4;
typedef float FloatLanes __attribute__((vector_size(LaneCount * sizeof(float))));
typedef int IntLanes __attribute__((vector_size(LaneCount * sizeof(int))));

// floor(v) as an int, for values well inside the int range (lattice coordinates). The
// library floor is a function call on processors without a rounding instruction, and
// the noise kernels need several per pixel.
inline int FloorToInt(float v)
{
    const int truncated = static_cast<int>(v);
    return static_cast<float>(truncated) > v ? truncated - 1 : truncated;
}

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
    static_assert(LaneCount == 4, "one value per lane");
    // Written as a whole vector, so that it compiles to one broadcast.
    return FloatLanes{v, v, v, v};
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

// The lanes as two 64-bit halves, for testing every lane's comparison at once.
typedef long long LaneHalves __attribute__((vector_size(sizeof(IntLanes))));
static_assert(sizeof(IntLanes) == 2 * sizeof(long long), "two halves per vector");

// Whether any lane's comparison holds.
inline bool AnyLane(IntLanes condition)
{
    const LaneHalves halves = reinterpret_cast<LaneHalves>(condition);
    return (halves[0] | halves[1]) != 0;
}

// Whether every lane's comparison holds (a true comparison is all ones in its lane).
inline bool AllLanes(IntLanes condition)
{
    const LaneHalves halves = reinterpret_cast<LaneHalves>(condition);
    return (halves[0] & halves[1]) == -1;
}

// Whether every lane of a holds the same value, and every lane of b too.
inline bool AreUniform(IntLanes a, IntLanes b)
{
    return AllLanes((a == a[0]) & (b == b[0]));
}

inline float SquareRoot(float v)
{
    return std::sqrt(v);
}

// The square root, correctly rounded as the scalar std::sqrt is, lane by lane.
inline FloatLanes SquareRoot(FloatLanes v)
{
#if defined(__x86_64__) || defined(__i386__)
    static_assert(LaneCount == 4, "one SSE register");
    return reinterpret_cast<FloatLanes>(_mm_sqrt_ps(reinterpret_cast<__m128>(v)));
#else
    for (int k = 0; k < LaneCount; ++k)
        v[k] = __builtin_sqrtf(v[k]);
    return v;
#endif
}

// Loading and storing samples one at a time (a float) or LaneCount at a time, from
// anywhere in memory; the second argument only picks which.
inline float LoadLanes(const float* samples, float)
{
    return *samples;
}

inline FloatLanes LoadLanes(const float* samples, FloatLanes)
{
    FloatLanes lanes;
    std::memcpy(&lanes, samples, sizeof(lanes));
    return lanes;
}

inline void StoreLanes(float* samples, float value)
{
    *samples = value;
}

inline void StoreLanes(float* samples, FloatLanes lanes)
{
    std::memcpy(samples, &lanes, sizeof(lanes));
}

// Calls apply(i, lanes) along a run of count samples: LaneCount at a time with lanes a
// FloatLanes, the rest one by one with lanes a float.
template <typename Apply>
void AlongRun(int count, Apply&& apply)
{
    int i = 0;
    for (; i + LaneCount <= count; i += LaneCount)
        apply(i, FloatLanes{});
    for (; i < count; ++i)
        apply(i, 0.0f);
}
