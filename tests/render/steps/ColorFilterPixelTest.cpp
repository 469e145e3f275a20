#include <gtest/gtest.h>

#include "render/steps/ApplyColorFilter.h"
#include "render/steps/ApplyColorFilterInternal.h"

namespace {

struct FilterCase
{
    const char* name;
    float filter[3];
    bool preserveBrightness;
    float in[3];
    float out[3];
    float tolerance;
};

const FilterCase FilterCases[] = {
    {"red filter without preserve removes green and blue", {1, 0, 0}, false, {0.5f, 0.5f, 0.5f}, {0.5f, 0, 0}, 0},
    // q = (0.5, 0, 0), l = 0.5 so t = 1.5; u = 0.5, w = 0.1495, E = 3.34 > t;
    // k = 1 - (1/3) * 0.5 / 0.3505 = 0.5245 and the pixel becomes t * (q + (p - q) k).
    {"red filter on mid-grey with preserve", {1, 0, 0}, true, {0.5f, 0.5f, 0.5f}, {0.75f, 0.39337f, 0.39337f}, 2e-5f},
    // A mild filter: the luma gain stays within the limit and the filtered colour is
    // scaled back to the former luma exactly.
    {"mild filter restores the luma", {1.0f, 0.9f, 0.8f}, true, {0.4f, 0.4f, 0.4f},
     {0.4f * 0.4f / (0.299f * 0.4f + 0.587f * 0.36f + 0.114f * 0.32f), 0.36f * 0.4f / (0.299f * 0.4f + 0.587f * 0.36f + 0.114f * 0.32f),
      0.32f * 0.4f / (0.299f * 0.4f + 0.587f * 0.36f + 0.114f * 0.32f)},
     1e-6f},
    {"clear filter keeps the pixel", {1, 1, 1}, true, {0.2f, 0.6f, 0.9f}, {0.2f, 0.6f, 0.9f}, 1e-6f},
    // Black has no luma to keep: the gain is 0 and the pixel stays black.
    {"black stays black", {1, 0, 0}, true, {0, 0, 0}, {0, 0, 0}, 0},
    // Pure blue through a red filter loses everything; u - w is above 0.001 but the
    // mix back is limited to the gain: k = clamp(1 - (1/3) * 1, 0, 1) = 2/3 of blue, times 1.5.
    {"blue through red with preserve", {1, 0, 0}, true, {0, 0, 1}, {0, 0, 1}, 1e-6f},
};

TEST(ColorFilterPixel, FiltersWorkedPixels)
{
    for (const FilterCase& c : FilterCases) {
        float pixel[3] = {c.in[0], c.in[1], c.in[2]};
        FilterPixel(c.filter, c.preserveBrightness, pixel);
        for (int channel = 0; channel < 3; ++channel)
            EXPECT_NEAR(pixel[channel], c.out[channel], c.tolerance) << c.name << ", channel " << channel;
    }
}

TEST(ColorFilterPixel, PreservedBrightnessKeepsLumaWithinTheGainLimit)
{
    const float filter[3] = {1.0f, 0.55f, 0.2f};
    const float pixels[][3] = {{0.5f, 0.5f, 0.5f}, {0.1f, 0.3f, 0.2f}, {0.3f, 0.2f, 0.25f}};
    for (const auto& in : pixels) {
        float pixel[3] = {in[0], in[1], in[2]};
        FilterPixel(filter, true, pixel);
        EXPECT_NEAR(ColorFilterLuma(pixel), ColorFilterLuma(in), 1e-5f) << in[0] << ", " << in[1] << ", " << in[2];
    }
}

TEST(ColorFilterPixel, StacksFilterColoursByStrength)
{
    struct StackCase
    {
        float colour[3];
        float strength;
        float out[3];
    };
    const StackCase cases[] = {
        {{1, 0, 0}, 1.0f, {1, 0, 0}},
        {{1, 0, 0}, 0.0f, {1, 1, 1}},
        {{0.75f, 0.95f, 1.0f}, 0.3f, {1 - 0.3f * 0.25f, 1 - 0.3f * 0.05f, 1}},
        // Strengths beyond 100 % are held at the full filter colour.
        {{0.5f, 0.5f, 0.5f}, 2.0f, {0.5f, 0.5f, 0.5f}},
    };
    for (const StackCase& c : cases) {
        float filter[3] = {1, 1, 1};
        StackLensFilter(filter, c.colour, c.strength);
        for (int channel = 0; channel < 3; ++channel)
            EXPECT_NEAR(filter[channel], c.out[channel], 1e-6f) << "strength " << c.strength << ", channel " << channel;
    }
}

TEST(ColorFilterPixel, SaturationFactorFollowsHue)
{
    const SaturationFactors redPlusFifty{1.5f, 1.0f, 1.0f, 1.0f};
    struct HueCase
    {
        float hue;
        float factor;
    };
    const HueCase cases[] = {
        {0.0f, 1.5f}, {1.0f / 6.0f, 1.25f}, {1.0f / 3.0f, 1.0f}, {0.5f, 1.0f},
        {2.0f / 3.0f, 1.0f}, {5.0f / 6.0f, 1.25f}, {0.99999f, 1.5f},
    };
    for (const HueCase& c : cases)
        EXPECT_NEAR(SaturationFactorForHue(c.hue, redPlusFifty), c.factor, 2e-4f) << "hue " << c.hue;

    EXPECT_EQ(SaturationFactorForHue(0.3f, SaturationFactors{1, 1, 1, 0}), 0.0f);
    EXPECT_EQ(SaturationFactorForHue(0.3f, SaturationFactors{-2, -2, -2, 1}), 0.0f) << "never negative";
}

TEST(ColorFilterPixel, SaturatesAroundTheMeanWithinRange)
{
    struct SaturateCase
    {
        const char* name;
        float factor;
        float in[3];
        float out[3];
    };
    const SaturateCase cases[] = {
        {"zero factor gives the mean grey", 0.0f, {0.2f, 0.5f, 0.8f}, {0.5f, 0.5f, 0.5f}},
        {"factor 1 keeps the pixel", 1.0f, {0.2f, 0.5f, 0.8f}, {0.2f, 0.5f, 0.8f}},
        {"factor 1.5", 1.5f, {0.3f, 0.5f, 0.7f}, {0.2f, 0.5f, 0.8f}},
        // Factor 10 would push the channels to -2.5 and 3.5: it is limited to 5/3, where
        // the top channel just reaches 1 and the bottom one 0.
        {"large factor limited by the extreme channel", 10.0f, {0.2f, 0.5f, 0.8f}, {0.0f, 0.5f, 1.0f}},
        {"limited by the upper bound first", 10.0f, {0.6f, 0.7f, 0.8f}, {0.4f, 0.7f, 1.0f}},
    };
    for (const SaturateCase& c : cases) {
        float pixel[3] = {c.in[0], c.in[1], c.in[2]};
        SaturateAroundMean(c.factor, pixel);
        for (int channel = 0; channel < 3; ++channel)
            EXPECT_NEAR(pixel[channel], c.out[channel], 1e-6f) << c.name << ", channel " << channel;
    }
}

} // namespace
