#pragma once

#include <algorithm>
#include <cmath>

#include "imaging/model/Image.h"
#include "imaging/model/ProgressUpdateSink.h"
#include "render/framework/RenderContext.h"
#include "render/framework/VectorInstructions.h"

// The dirt's arithmetic, apart from the step so that tests can check it.

// trunc(clamp(x, 0, 1) * 255).
inline unsigned char ClampUnitToByte(float x)
{
    return static_cast<unsigned char>(std::clamp(x, 0.0f, 1.0f) * 255.0f);
}

// A rotation whose sine and cosine are taken once, in double precision, for a whole
// tile of points.
struct PointRotation
{
    explicit PointRotation(float angle)
        : sine(static_cast<float>(std::sin(double(angle)))), cosine(static_cast<float>(std::cos(double(angle))))
    {}
    float sine;
    float cosine;
};

// Replaces (x, y) by (x cos a + y sin a, y cos a - x sin a), for one point (float) or a
// group of points (FloatLanes).
template <typename Floats>
void RotatePoint(Floats point[2], const PointRotation& rotation)
{
    const Floats x = point[0];
    const Floats y = point[1];
    point[0] = x * rotation.cosine + y * rotation.sine;
    point[1] = y * rotation.cosine - x * rotation.sine;
}

inline void RotatePoint(float point[2], float angle)
{
    RotatePoint(point, PointRotation(angle));
}

// Dust specks appear where a fine noise falls below a coarse one by more than a
// threshold; more dust lowers the threshold (1.1 - 0.002 x amount) and steepens the
// specks. Specks finer than a pixel weaken in proportion.
inline float DustSpeckThreshold(float amount)
{
    return amount * 0.01f * -0.2f + 1.1f;
}

inline float DustSpeckGain(float amount, float fineSize)
{
    // 0.004 one single-precision step low, the factor the look was tuned with.
    constexpr float SteepeningPerAmount = 0.0039999997f;
    return (SteepeningPerAmount * amount + 0.5f) * 3.0f * std::min(fineSize, 1.0f);
}

// Lengths (x) and widths (y) of the three scratch streaks in pixels, drawn from seed: at
// "Scratch Length" 0 every streak is 7 widths long, at 100 between 10 and 49 widths.
struct ScratchShapes
{
    float length[3];
    float width[3];
};

ScratchShapes ShapeScratches(int seed, float width, float lengthShare);

// How a light strength (specks and scratches) and a dark strength (specks), both 0..1,
// change one sample of the tile's own type: light screens the sample toward full scale,
// dark subtracts.
template <typename T>
struct DustSampleRule;

template <>
struct DustSampleRule<unsigned char>
{
    static unsigned char Lighten(unsigned char v, float light)
    {
        const float sample = v;
        return static_cast<unsigned char>(static_cast<float>(ClampUnitToByte(light)) + sample - sample * light);
    }
    static unsigned char Darken(unsigned char v, float dark)
    {
        return static_cast<unsigned char>(std::clamp(int(v) - int(ClampUnitToByte(dark)), 0, 255));
    }
};

template <>
struct DustSampleRule<unsigned short>
{
    static int FullScale(float x) { return static_cast<int>(std::clamp(x, 0.0f, 1.0f) * 32768.0f); }
    static unsigned short Lighten(unsigned short v, float light)
    {
        const float sample = v;
        return static_cast<unsigned short>(static_cast<float>(FullScale(light)) + sample - sample * light);
    }
    static unsigned short Darken(unsigned short v, float dark)
    {
        return static_cast<unsigned short>(std::clamp(int(v) - FullScale(dark), 0, 32768));
    }
};

template <>
struct DustSampleRule<float>
{
    static float Lighten(float v, float light) { return light + v - v * light; }
    static float Darken(float v, float dark) { return std::clamp(v - dark, 0.0f, 1.0f); }
};

// ApplyDustAndScratches with the given instructions, which the processor must have: tests
// run every version the processor has and hold them to the same samples.
template <typename T>
void ApplyDustAndScratchesWith(VectorInstructions instructions, const RenderContext<T>& context,
                               ProgressUpdateSink* progress, Image<T>& tile);
