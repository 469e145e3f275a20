#include "render/steps/ApplyGrain.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "imaging/HsvToRgb.h"
#include "imaging/RgbToHsv.h"
#include "parameters/ParameterAccessors.h"
#include "parameters/ParameterCodes.h"
#include "render/noise/EvaluateGrainNoise.h"
#include "render/noise/GrainSpectrum.h"
#include "render/pixels/ForEachPixel.h"
#include "render/steps/GrainTones.h"

namespace {

// The grain's own seeds, fixed offsets from the photo's seed: one for the lattice, one
// for the hue of grey pixels.
constexpr int LatticeSeedOffset = 31;
constexpr int GreyHueSeedOffset = 101;

// The hue given to a grey pixel: a hash of the seed and the pixel's place alone, so every
// tiling of the picture, and the preview, give the same grain.
float GreyPixelHue(int seed, int x, int y)
{
    std::uint32_t h = static_cast<std::uint32_t>(seed) * 0x9E3779B9u;
    h ^= static_cast<std::uint32_t>(x) * 0x85EBCA6Bu;
    h ^= static_cast<std::uint32_t>(y) * 0xC2B2AE35u;
    h ^= h >> 16;
    h *= 0x7FEB352Du;
    h ^= h >> 15;
    h *= 0x846CA68Bu;
    h ^= h >> 16;
    // 24 bits: every value is exact in single precision and below 1.
    return static_cast<float>(h >> 8) * (1.0f / 16777216.0f);
}

// fmod(value, 1): value less its whole part. Below 2^23 both are floats and so is their
// difference, exactly as fmod gives it (but for the sign of a zero, which the hue's next
// steps never tell apart); beyond, and for values that are not numbers, fmod itself.
float FractionOf(float value)
{
    constexpr float LargestFraction = 8388608.0f;
    if (std::fabs(value) < LargestFraction)
        return value - static_cast<float>(static_cast<int>(value));
    return std::fmod(value, 1.0f);
}

// What the colour grain reads of the parameters, once per call: the tones both films'
// grains share and how far the grain moves hue and saturation.
struct GrainSettings
{
    template <typename T>
    explicit GrainSettings(const RenderContext<T>& context)
        : tones(context),
          colourVariation(GetIntParameter(*context.parameters, ParameterCodes::GrainColorVariation) * 0.01)
    {
    }

    GrainTones tones;
    // "Color Variation" as a share, 0..1.
    double colourVariation;
};

} // namespace

template <typename T>
void ApplyGrain(const RenderContext<T>& context, ProgressUpdateSink* progress, Image<float>& work)
{
    const GrainSettings settings(context);
    const float shadows = settings.tones.shadows;
    const float midtones = settings.tones.midtones;
    const float highlights = settings.tones.highlights;
    if (!settings.tones.Any() || work.layout.colourChannels < 3)
        return;

    const float roughness = settings.tones.roughness;
    const float brightnessScale = GrainBrightnessScale(roughness);
    const float hueScale = static_cast<float>(0.4 * settings.colourVariation);
    const float saturationScale = static_cast<float>(0.8 * settings.colourVariation);
    const GrainRoughnessCurve roughen(roughness);
    const float grainSize = settings.tones.grainSize;

    const int seed = context.randomSeed;
    GrainSpectrum spectrum;
    BuildGrainPermutation(spectrum, seed + LatticeSeedOffset);
    BuildGrainSpectrum(spectrum, grainSize, grainSize, 1.0f, seed + LatticeSeedOffset, 0.5f, 1.0f, 0);

    GrainRowAxis row{};
    int rowY = work.Bounds().top - 1;
    ForEachPixel(work, context.abortTester, progress, [&](float* rgb, int x, int y) {
        if (y != rowY) {
            row = GrainRow(spectrum, static_cast<float>(y));
            rowY = y;
        }
        float hsv[3];
        RgbToHsv<float>(rgb, hsv);
        const float weight = GrainToneWeight(shadows, midtones, highlights, hsv[2]);
        float noise[3];
        EvaluateGrainNoise(spectrum, static_cast<float>(x), row, noise);
        const float hueShift = hueScale * weight * noise[0];
        const float saturationShift = weight * saturationScale * noise[1];
        const float valueShift = weight * brightnessScale * roughen(noise[2]);
        // A grey pixel has no hue of its own; give it one so colour grain can act on it.
        if (hsv[1] == 0.0f)
            hsv[0] = GreyPixelHue(seed + GreyHueSeedOffset, x, y);
        float hue = FractionOf(hsv[0] + hueShift);
        if (hue < 0.0f)
            hue += 1.0f;
        hsv[0] = hue;
        hsv[1] = std::clamp(hsv[1] + saturationShift, 0.0f, 1.0f);
        hsv[2] = std::clamp(hsv[2] + valueShift, 0.0f, 1.0f);
        HsvToRgb<float>(hsv, rgb);
    });
}

template void ApplyGrain(const RenderContext<unsigned char>&, ProgressUpdateSink*, Image<float>&);
template void ApplyGrain(const RenderContext<unsigned short>&, ProgressUpdateSink*, Image<float>&);
template void ApplyGrain(const RenderContext<float>&, ProgressUpdateSink*, Image<float>&);
