#include "render/steps/ApplyGrain.h"
#include "render/steps/ApplyGrainInternal.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "parameters/ParameterAccessors.h"
#include "parameters/ParameterCodes.h"
#include "render/noise/EvaluateGrainNoise.h"
#include "render/noise/GrainSpectrum.h"
#include "render/pixels/FloatLanes.h"
#include "render/pixels/ForEachPixel.h"
#include "render/pixels/HsvLanes.h"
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

// fmod(value, 1), lane by lane: value less its whole part. Below 2^23 both are floats and
// so is their difference, exactly as fmod gives it (but for the sign of a zero, which the
// hue's next steps never tell apart); beyond, and for values that are not numbers, fmod
// itself.
FloatLanes FractionOf(FloatLanes value)
{
    const FloatLanes largestFraction = Splat<FloatLanes>(8388608.0f);
    const IntLanes small = (value < largestFraction) & (value > -largestFraction);
    // Lanes beyond convert a harmless 0 and take fmod's answer below.
    const IntLanes whole = __builtin_convertvector(small ? value : Splat<FloatLanes>(0.0f), IntLanes);
    FloatLanes fraction = value - ToFloat(whole);
    if (!AllLanes(small)) {
        for (int lane = 0; lane < LaneCount; ++lane)
            if (!small[lane])
                fraction[lane] = std::fmod(value[lane], 1.0f);
    }
    return fraction;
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

// The colour grain of a group of pixels, one per lane: each pixel's hue, saturation and
// brightness move by its noise, weighted by its tone.
class GrainColours
{
public:
    GrainColours(const GrainSettings& settings, int seed)
        : shadows(settings.tones.shadows), midtones(settings.tones.midtones), highlights(settings.tones.highlights),
          brightnessScale(GrainBrightnessScale(settings.tones.roughness)),
          hueScale(static_cast<float>(0.4 * settings.colourVariation)),
          saturationScale(static_cast<float>(0.8 * settings.colourVariation)), roughen(settings.tones.roughness),
          greyHueSeed(seed + GreyHueSeedOffset)
    {
    }

    // rgb holds the pixels (x .. x + LaneCount - 1, y), noise their hue, saturation and
    // brightness noise.
    __attribute__((always_inline)) void Apply(FloatLanes rgb[3], const FloatLanes noise[3], int x, int y) const
    {
        FloatLanes hsv[3];
        RgbToHsvLanes(rgb, hsv);
        const FloatLanes weight = GrainToneWeight(shadows, midtones, highlights, hsv[2]);
        const FloatLanes hueShift = hueScale * weight * noise[0];
        const FloatLanes saturationShift = weight * saturationScale * noise[1];
        const FloatLanes valueShift = weight * brightnessScale * roughen(noise[2]);
        GiveGreyPixelsAHue(hsv, x, y);
        const FloatLanes hue = FractionOf(hsv[0] + hueShift);
        hsv[0] = hue < Splat<FloatLanes>(0.0f) ? hue + 1.0f : hue;
        hsv[1] = Clamp(hsv[1] + saturationShift, 0.0f, 1.0f);
        hsv[2] = Clamp(hsv[2] + valueShift, 0.0f, 1.0f);
        HsvToRgbLanes(hsv, rgb);
    }

private:
    // A grey pixel has no hue of its own; give it one so colour grain can act on it.
    void GiveGreyPixelsAHue(FloatLanes hsv[3], int x, int y) const
    {
        const IntLanes grey = hsv[1] == Splat<FloatLanes>(0.0f);
        if (!AnyLane(grey))
            return;
        for (int lane = 0; lane < LaneCount; ++lane)
            if (grey[lane])
                hsv[0][lane] = GreyPixelHue(greyHueSeed, x + lane, y);
    }

    float shadows;
    float midtones;
    float highlights;
    float brightnessScale;
    float hueScale;
    float saturationScale;
    GrainRoughnessCurve roughen;
    int greyHueSeed;
};

// The noise of the pixels in columns[0 .. LaneCount - 1] of a row, one vector per channel
// (hue, saturation, brightness) with one lane per pixel.
__attribute__((always_inline)) inline void GroupNoise(const GrainSpectrum& spectrum, const GrainColumnAxis* columns,
                                                     const GrainRowAxis& row, FloatLanes noise[3])
{
    static_assert(LaneCount == 4, "one pixel's channels per vector, as many pixels as channels and one");
    FloatLanes pixels[LaneCount];
    GrainNoiseOfPixels<LaneCount>(spectrum, columns, row, pixels);
    for (int channel = 0; channel < 3; ++channel)
        noise[channel] = FloatLanes{pixels[0][channel], pixels[1][channel], pixels[2][channel], pixels[3][channel]};
}

// What every row of a band shares: the noise, the colour change and the table of the
// band's columns (whole groups of pixels; the last group's lanes past the edge are
// computed and dropped).
struct GrainBand
{
    const GrainSpectrum& spectrum;
    const GrainColours& colours;
    const std::vector<GrainColumnAxis>& columns;
    IntRect bounds;
    int pixelStride;
};

__attribute__((always_inline)) inline void GrainRowOf(const GrainBand& band, float* pixel, int y)
{
    const GrainRowAxis row = GrainRow(band.spectrum, static_cast<float>(y));
    const int stride = band.pixelStride;
    for (int x = band.bounds.left; x < band.bounds.right; x += LaneCount) {
        const int lanes = std::min(LaneCount, band.bounds.right - x);
        FloatLanes noise[3];
        GroupNoise(band.spectrum, &band.columns[static_cast<std::size_t>(x - band.bounds.left)], row, noise);
        FloatLanes rgb[3] = {};
        for (int lane = 0; lane < lanes; ++lane)
            for (int channel = 0; channel < 3; ++channel)
                rgb[channel][lane] = pixel[lane * stride + channel];
        band.colours.Apply(rgb, noise, x, y);
        for (int lane = 0; lane < lanes; ++lane)
            for (int channel = 0; channel < 3; ++channel)
                pixel[lane * stride + channel] = rgb[channel][lane];
        pixel += lanes * stride;
    }
}

// The row for each kind of processor; all give the same samples. The newer vector
// instructions do the same lane-wise arithmetic, but spread a lattice value over a vector
// straight from memory, name three registers per instruction and have twice the
// registers, so fewer instructions run.
void GrainRows(VectorInstructions instructions, Image<float>& work, const GrainBand& band, AbortTester* abortTester,
               ProgressUpdateSink* progress)
{
    RunWithVectorInstructions(instructions, [&] {
        ForEachRow(work, abortTester, progress, [&](float* pixel, int y) { GrainRowOf(band, pixel, y); });
    });
}

} // namespace

template <typename T>
void ApplyGrainWith(VectorInstructions instructions, const RenderContext<T>& context, ProgressUpdateSink* progress,
                    Image<float>& work)
{
    const GrainSettings settings(context);
    if (!settings.tones.Any() || work.layout.colourChannels < 3)
        return;

    const float grainSize = settings.tones.grainSize;
    const int seed = context.randomSeed;
    GrainSpectrum spectrum;
    BuildGrainPermutation(spectrum, seed + LatticeSeedOffset);
    BuildGrainSpectrum(spectrum, grainSize, grainSize, 1.0f, seed + LatticeSeedOffset, 0.5f, 1.0f, 0);
    const GrainColours colours(settings, seed);

    // Every row crosses the same columns: their lattice hashes and offsets are worked out once.
    const IntRect bounds = work.Bounds();
    const int groups = (bounds.Width() + LaneCount - 1) / LaneCount;
    std::vector<GrainColumnAxis> columns(static_cast<std::size_t>(groups * LaneCount));
    for (std::size_t i = 0; i < columns.size(); ++i)
        columns[i] = GrainColumn(spectrum, static_cast<float>(bounds.left + static_cast<int>(i)));

    const GrainBand band{spectrum, colours, columns, bounds, work.pixelStride};
    GrainRows(instructions, work, band, context.abortTester, progress);
}

template <typename T>
void ApplyGrain(const RenderContext<T>& context, ProgressUpdateSink* progress, Image<float>& work)
{
    ApplyGrainWith(WidestVectorInstructions(), context, progress, work);
}

template void ApplyGrain(const RenderContext<unsigned char>&, ProgressUpdateSink*, Image<float>&);
template void ApplyGrain(const RenderContext<unsigned short>&, ProgressUpdateSink*, Image<float>&);
template void ApplyGrain(const RenderContext<float>&, ProgressUpdateSink*, Image<float>&);
template void ApplyGrainWith(VectorInstructions, const RenderContext<unsigned char>&, ProgressUpdateSink*, Image<float>&);
