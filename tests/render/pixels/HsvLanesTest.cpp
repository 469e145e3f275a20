#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include "imaging/color/HsvToRgb.h"
#include "imaging/color/RgbToHsv.h"
#include "render/pixels/HsvLanes.h"

namespace {

const float NaN = std::numeric_limits<float>::quiet_NaN();

std::uint32_t Bits(float v)
{
    std::uint32_t bits;
    std::memcpy(&bits, &v, sizeof(bits));
    return bits;
}

// Runs a table of three-component entries through a lane conversion, LaneCount entries
// at a time, and expects each lane to hold the scalar conversion's bits. The lanes start
// from start's components, which a conversion may keep.
template <typename LaneConversion, typename ScalarConversion>
void ExpectLanesMatchScalar(const std::vector<std::array<float, 3>>& entries, const float start[3],
                            LaneConversion lanes, ScalarConversion scalar)
{
    for (std::size_t first = 0; first < entries.size(); first += LaneCount) {
        FloatLanes in[3];
        FloatLanes out[3];
        for (int channel = 0; channel < 3; ++channel) {
            out[channel] = Splat<FloatLanes>(start[channel]);
            for (int lane = 0; lane < LaneCount; ++lane)
                in[channel][lane] = entries[(first + static_cast<std::size_t>(lane)) % entries.size()][channel];
        }
        lanes(in, out);
        for (int lane = 0; lane < LaneCount; ++lane) {
            const std::array<float, 3>& entry = entries[(first + static_cast<std::size_t>(lane)) % entries.size()];
            float expected[3] = {start[0], start[1], start[2]};
            scalar(entry.data(), expected);
            for (int channel = 0; channel < 3; ++channel)
                EXPECT_EQ(Bits(out[channel][lane]), Bits(expected[channel]))
                    << entry[0] << ", " << entry[1] << ", " << entry[2] << " channel " << channel << " lane " << lane;
        }
    }
}

TEST(HsvLanes, RgbToHsvGivesEachLaneTheScalarBits)
{
    // Each channel the largest, ties between them (the first largest channel picks the
    // formula), grey, black and just above the black threshold, colours beyond 0..1, a
    // negative zero that only the red formula keeps, and not-a-numbers.
    const std::vector<std::array<float, 3>> colours = {
        {0.9f, 0.2f, 0.4f},  {0.9f, 0.4f, 0.2f},  {0.2f, 0.8f, 0.1f}, {0.1f, 0.3f, 0.7f},    {0.5f, 0.5f, 0.1f},
        {0.1f, 0.6f, 0.6f},  {0.6f, 0.1f, 0.6f},  {0.4f, 0.4f, 0.4f}, {0.0f, 0.0f, 0.0f},    {2e-7f, 0.0f, 0.0f},
        {5e-8f, 0.0f, 1e-8f}, {1.3f, -0.2f, 0.5f}, {-0.3f, -0.1f, -0.6f}, {0.3f, 0.3f, 0.30000001f},
        {0.7f, -0.0f, 0.0f}, {NaN, 0.2f, 0.3f},   {0.2f, NaN, 0.3f},  {0.2f, 0.3f, NaN},     {1.0f, 1.0f, 1.0f},
    };
    const float start[3] = {0.0f, 0.0f, 0.0f};
    ExpectLanesMatchScalar(colours, start, RgbToHsvLanes, RgbToHsv<float>);
}

TEST(HsvLanes, HsvToRgbGivesEachLaneTheScalarBitsAndKeepsRgbForHuesOutside)
{
    // Every sector and its edges, a hue of exactly 1 (hue 0) and the float just below it,
    // the one hue whose single-precision sixfold product rounds up into the next sector
    // (just below 5/6), negative zero, and hues outside 0..1 or not a number, which leave
    // the pixel as it was.
    const std::vector<std::array<float, 3>> colours = {
        {0.0f, 0.5f, 0.8f},        {0.1f, 0.5f, 0.8f},  {1.0f / 6.0f, 0.7f, 0.6f}, {0.3f, 0.5f, 0.8f},
        {0.5f, 1.0f, 1.0f},        {0.6f, 0.2f, 0.9f},  {0.75f, 0.5f, 0.4f},       {0.9f, 0.5f, 0.8f},
        {1.0f, 0.5f, 0.8f},        {0.99999994f, 0.5f, 0.8f}, {0x1.aaaaaap-1f, 0.5f, 0.8f}, {-0.0f, 0.3f, 0.5f},
        {0.4f, 0.0f, 0.5f},
        {-0.1f, 0.5f, 0.8f},       {1.5f, 0.5f, 0.8f},  {NaN, 0.5f, 0.8f},         {0.2f, 0.5f, NaN},
    };
    const float start[3] = {0.25f, 0.5f, 0.75f};
    ExpectLanesMatchScalar(colours, start, HsvToRgbLanes, HsvToRgb<float>);
}

} // namespace
