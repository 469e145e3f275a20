#pragma once

#include <algorithm>

// The colour filter's per-pixel arithmetic, apart from the step so that tests can check it.

// Luma weights of an RGB pixel.
inline float ColorFilterLuma(const float* rgb)
{
    return 0.299f * rgb[0] + 0.587f * rgb[1] + 0.114f * rgb[2];
}

// Blends a filter colour toward white by strength (0 leaves the filter clear, 1 makes it
// the colour) and stacks it onto filter, channel by channel.
inline void StackLensFilter(float* filter, const float* colour, float strength)
{
    const float clear = std::clamp(1.0f - strength, 0.0f, 1.0f);
    for (int channel = 0; channel < 3; ++channel)
        filter[channel] =
            filter[channel] * colour[channel] + (filter[channel] - filter[channel] * colour[channel]) * clear;
}

// Filters one pixel in place. With preserveBrightness the filtered colour is brought
// back to the pixel's former luma; where that would need more than the gain limit t,
// the colour is mixed back toward the unfiltered one instead.
inline void FilterPixel(const float* filter, bool preserveBrightness, float* pixel)
{
    if (!preserveBrightness) {
        for (int channel = 0; channel < 3; ++channel)
            pixel[channel] = pixel[channel] * filter[channel];
        return;
    }
    float filtered[3];
    for (int channel = 0; channel < 3; ++channel)
        filtered[channel] = filter[channel] * pixel[channel];
    const float largest = std::max(filtered[0], std::max(filtered[1], filtered[2]));
    const float gainLimit = largest > 0.6666667f ? 1.0f / largest : 1.5f;
    const float before = ColorFilterLuma(pixel);
    const float after = ColorFilterLuma(filtered);
    const float gain = before / std::max(0.001f, after);
    if (gainLimit >= gain) {
        for (int channel = 0; channel < 3; ++channel)
            pixel[channel] = std::clamp(filtered[channel] * gain, 0.0f, 1.0f);
        return;
    }
    if (before - after > 0.001f) {
        const double mix =
            std::clamp(1.0 - (1.0 - 1.0 / double(gainLimit)) * double(before) / double(before - after), 0.0, 1.0);
        const float k = static_cast<float>(mix);
        for (int channel = 0; channel < 3; ++channel) {
            const float mixed = filtered[channel] + (pixel[channel] - filtered[channel]) * k;
            pixel[channel] = std::clamp(gainLimit * mixed, 0.0f, 1.0f);
        }
        return;
    }
    for (int channel = 0; channel < 3; ++channel)
        pixel[channel] = filtered[channel];
}

// Saturation factors of the step: 1 + percent / 100 for red, green, blue and master.
struct SaturationFactors
{
    float red, green, blue, master;
};

// The saturation factor for a hue in [0, 1): red at 0, green at 1/3, blue at 2/3, blended
// with a smooth ramp between them and back to red at 1; times master, never negative.
inline float SaturationFactorForHue(float hue, const SaturationFactors& factors)
{
    auto ramp = [](float v) {
        v = std::clamp(v, 0.0f, 1.0f);
        return v * v * (3.0f - 2.0f * v);
    };
    float factor;
    if (hue < 0.33333f)
        factor = factors.red + ramp(hue / 0.33333f) * (factors.green - factors.red);
    else if (hue < 0.66666f)
        factor = factors.green + ramp((hue - 0.33333f) / 0.33333f) * (factors.blue - factors.green);
    else
        factor = factors.blue + ramp((hue - 0.66666f) / 0.33334f) * (factors.red - factors.blue);
    return std::max(factor * factors.master, 0.0f);
}

// Scales the pixel's distance from its channel mean by factor, limited so that no channel
// leaves 0..1.
inline void SaturateAroundMean(float factor, float* pixel)
{
    const float mean = (pixel[0] + pixel[1] + pixel[2]) / 3.0f;
    for (int channel = 0; channel < 3; ++channel) {
        if (mean < pixel[channel])
            factor = std::min(factor, (1.0f - mean) / (pixel[channel] - mean));
        else if (mean > pixel[channel])
            factor = std::min(factor, (0.0f - mean) / (pixel[channel] - mean));
    }
    for (int channel = 0; channel < 3; ++channel)
        pixel[channel] = std::clamp((pixel[channel] - mean) * factor + mean, 0.0f, 1.0f);
}
