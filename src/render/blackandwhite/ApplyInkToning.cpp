#include "render/blackandwhite/ApplyInkToning.h"

#include <algorithm>

#include "imaging/color/BVColor.h"
#include "imaging/color/ColorModel.h"
#include "imaging/model/Pixel.h"
#include "parameters/ParameterAccessors.h"
#include "parameters/ParameterCodes.h"
#include "render/blackandwhite/ApplyInkToningInternal.h"
#include "render/pixels/BlendWorkingImageIntoTile.h"
#include "render/pixels/ConvertToFloat.h"
#include "render/pixels/ForEachPixel.h"
#include "render/pixels/ViewWithin.h"

namespace {

// The inks tint at most the first three colour channels.
constexpr int TintedChannels = 3;
// Below this total ink weight a pixel keeps its grey.
constexpr float LeastInkWeight = 0.0001f;
// At white an ink's tint has moved this far towards white.
constexpr double PalingAtWhite = 0.8;

// One ink: its colour in the tile's colour model (0..1 per channel), how strongly it
// tints and the grey level where it is strongest.
struct Ink
{
    Ink(const ParameterMap& parameters, int colourCode, int strengthCode, int positionCode,
        const PixelLayout& colourLayout)
        : colour(colourLayout),
          strength(static_cast<float>(GetDoubleParameterInRange(parameters, strengthCode)) * 0.01f),
          position(static_cast<float>(GetDoubleParameterInRange(parameters, positionCode)) * 0.01f)
    {
        // A text that names no colour model leaves the colour's default.
        BVColor stored;
        stored.FromString(GetStringParameter(parameters, colourCode));
        stored.ToFloats(colour);
    }

    // The ink's colour moved towards white by the grey: 80 % of the way at grey 1.
    float Tint(int channel, float grey) const
    {
        const float ink = colour[channel];
        return static_cast<float>(ink + static_cast<double>(1.0f - ink) * (static_cast<double>(grey) * PalingAtWhite));
    }

    Pixel<float> colour;
    float strength;
    float position;
};

// What the toning reads of the parameters, once per call.
struct InkToningSettings
{
    template <typename T>
    InkToningSettings(const RenderContext<T>& context, const PixelLayout& colourLayout)
        : first(*context.parameters, ParameterCodes::Ink1Color, ParameterCodes::Ink1Strength,
                ParameterCodes::Ink1Position, colourLayout),
          second(*context.parameters, ParameterCodes::Ink2Color, ParameterCodes::Ink2Strength,
                 ParameterCodes::Ink2Position, colourLayout),
          intensity(OutputStrength(context))
    {
    }

    Ink first;
    Ink second;
    float intensity;
};

// The tile's layout without its alpha: the inks' colours are colours alone.
PixelLayout ColourLayoutOf(const PixelLayout& layout)
{
    PixelLayout colour = layout;
    colour.hasAlpha = false;
    return colour.Consistent();
}

template <typename T>
T Blended(T photo, float toned, float intensity)
{
    // At full intensity the toned value itself: o + (x - o) is not always exactly x, and
    // the channels of a grey pixel would come out a step apart.
    if (intensity == 1.0f)
        return FromFloat<T>(toned);
    const float original = ToWorkingValue<T>(photo);
    return FromFloat<T>(original + (toned - original) * intensity);
}

} // namespace

template <typename T>
void ApplyInkToning(const RenderContext<T>& context, ProgressUpdateSink* progress, const Image<float>& working,
                    Image<T>& tile)
{
    const PixelLayout colourLayout = ColourLayoutOf(tile.layout);
    const InkToningSettings settings(context, colourLayout);
    const float intensity = settings.intensity;
    const Ink& first = settings.first;
    const Ink& second = settings.second;
    const bool grey = tile.layout.colourModel == GrayModel;
    const int channels = std::min(tile.layout.colourChannels, TintedChannels);

    const IntRect bounds = working.Bounds().Intersected(tile.Bounds());
    if (bounds.IsEmpty())
        return;
    Image<T> covered(tile, bounds);
    ForEachRow(covered, context.abortTester, progress, [&](T* pixel, int y) {
        const float* value = working.PixelAddress(bounds.left, y);
        for (int x = bounds.left; x < bounds.right; ++x, value += working.pixelStride, pixel += covered.pixelStride) {
            const float v = value[0];
            if (grey) {
                pixel[0] = Blended(pixel[0], v, intensity);
                continue;
            }
            const float weight1 = InkBandWeight(v, first.position) * first.strength;
            const float total = InkBandWeight(v, second.position) * second.strength + weight1;
            // The first ink's share of the tint; only used where some ink acts.
            const float share = weight1 / total;
            const float cover = total < 1.0f ? total : 1.0f;
            for (int c = 0; c < channels; ++c) {
                float tinted = v;
                if (cover >= LeastInkWeight) {
                    const float tint1 = first.Tint(c, v);
                    const float tint2 = second.Tint(c, v);
                    tinted = v + ((tint2 - v) + (tint1 - tint2) * share) * cover;
                }
                pixel[c] = Blended(pixel[c], tinted, intensity);
            }
        }
    });
}

template void ApplyInkToning(const RenderContext<unsigned char>&, ProgressUpdateSink*, const Image<float>&,
                             Image<unsigned char>&);
template void ApplyInkToning(const RenderContext<unsigned short>&, ProgressUpdateSink*, const Image<float>&,
                             Image<unsigned short>&);
template void ApplyInkToning(const RenderContext<float>&, ProgressUpdateSink*, const Image<float>&, Image<float>&);
