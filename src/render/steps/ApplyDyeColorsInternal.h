#pragma once

#include <algorithm>

// The dye model, apart from the step so that tests can check it.

// The six hue components a colour splits into, in hue order.
enum DyeComponent { DyeRed, DyeYellow, DyeGreen, DyeCyan, DyeBlue, DyeMagenta, DyeComponentCount };

constexpr int DyeStripCount = 3;

// What the step derives from its parameters once per call.
struct DyeStrips
{
    // loss[component][strip] = 1 - filter amount / 100: the share of that component a
    // strip's filter holds back.
    float loss[DyeComponentCount][DyeStripCount];
    // dye[strip][channel]: the dye colour (additive) or its complement (subtractive).
    float dye[DyeStripCount][3];
    bool additive;
};

// Derives the strips from the filter amounts (percent, used unclamped) and the dye
// colours as 8-bit RGB.
inline DyeStrips MakeDyeStrips(const int amounts[DyeComponentCount][DyeStripCount],
                               const unsigned char dyeColours[DyeStripCount][3], bool additive)
{
    DyeStrips strips;
    for (int component = 0; component < DyeComponentCount; ++component)
        for (int strip = 0; strip < DyeStripCount; ++strip)
            strips.loss[component][strip] = 1.0f - static_cast<float>(amounts[component][strip]) * 0.01f;
    for (int strip = 0; strip < DyeStripCount; ++strip)
        for (int channel = 0; channel < 3; ++channel) {
            const float level = static_cast<float>(dyeColours[strip][channel]) / 255.0f;
            strips.dye[strip][channel] = additive ? level : 1.0f - level;
        }
    strips.additive = additive;
    return strips;
}

// Splits an RGB colour into its six hue component weights (all zero but two) and returns
// the largest sample. The colour equals its smallest sample as white plus the two weights
// times their primary and secondary colours.
inline float SplitIntoDyeComponents(float r, float g, float b, float weights[DyeComponentCount])
{
    const float largest = std::max(r, std::max(g, b));
    const float chroma = largest - std::min(r, std::min(g, b));
    float hue = 0.0f;
    if (chroma > 1e-7f) {
        if (r == largest)
            hue = (g - b) / chroma;
        else if (g == largest)
            hue = (b - r) / chroma + 2.0f;
        else
            hue = (r - g) / chroma + 4.0f;
        hue = hue / 6.0f;
        if (hue < 0.0f)
            hue = hue + 1.0f;
    }
    std::fill(weights, weights + DyeComponentCount, 0.0f);
    if (hue < 1.0f / 6.0f) {
        weights[DyeRed] = r - g;
        weights[DyeYellow] = g - b;
    } else if (hue < 1.0f / 3.0f) {
        weights[DyeYellow] = r - b;
        weights[DyeGreen] = g - r;
    } else if (hue < 0.5f) {
        weights[DyeGreen] = g - b;
        weights[DyeCyan] = b - r;
    } else if (hue < 2.0f / 3.0f) {
        weights[DyeCyan] = g - r;
        weights[DyeBlue] = b - g;
    } else if (hue < 5.0f / 6.0f) {
        weights[DyeBlue] = b - r;
        weights[DyeMagenta] = r - g;
    } else {
        weights[DyeMagenta] = b - g;
        weights[DyeRed] = r - b;
    }
    return largest;
}

// Records the pixel through the strips and prints it back; rgb is changed in place.
inline void PrintThroughDyeStrips(const DyeStrips& strips, float* rgb)
{
    float weights[DyeComponentCount];
    const float largest = SplitIntoDyeComponents(rgb[0], rgb[1], rgb[2], weights);
    float reading[DyeStripCount];
    for (int strip = 0; strip < DyeStripCount; ++strip) {
        float held = 0.0f;
        for (int component = 0; component < DyeComponentCount; ++component)
            held += weights[component] * strips.loss[component][strip];
        reading[strip] = std::clamp(largest - held, 0.0f, 1.0f);
    }
    for (int channel = 0; channel < 3; ++channel) {
        if (strips.additive) {
            float light = 0.0f;
            for (int strip = 0; strip < DyeStripCount; ++strip)
                light += strips.dye[strip][channel] * reading[strip];
            rgb[channel] = std::clamp(light, 0.0f, 1.0f);
        } else {
            float transmitted = 1.0f;
            for (int strip = 0; strip < DyeStripCount; ++strip)
                transmitted *= 1.0f - strips.dye[strip][channel] * (1.0f - reading[strip]);
            rgb[channel] = transmitted;
        }
    }
}
