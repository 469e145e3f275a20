#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstring>
#include <limits>
#include <vector>

#include "render/curves/ToneCurveLanes.h"
#include "render/curves/ToneCurveSet.h"

namespace {

// Inputs across and beyond 0..1 in steps finer than a 10-bit sample, the points and halves
// where the curves branch, and the values no curve should see but a render may hand it.
std::vector<float> Inputs()
{
    std::vector<float> inputs;
    for (int i = -300; i <= 1324; ++i)
        inputs.push_back(static_cast<float>(i) / 1024.0f);
    for (float v : {0.5f, std::nextafter(0.5f, 0.0f), std::nextafter(0.5f, 1.0f), 0.2f, 0.8f, -0.0f, 1.0f,
                    std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
                    std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::denorm_min()})
        inputs.push_back(v);
    return inputs;
}

struct CurveCase
{
    const char* name;
    std::vector<std::pair<float, float>> points;
    float contrast, shadows, midtones, highlights;
};

const CurveCase Cases[] = {
    {"identity with push", {{0.0f, 0.0f}, {1.0f, 1.0f}}, 0.4f, 0.0f, 0.0f, 0.0f},
    {"S-curve", {{0.0f, 0.0f}, {0.25f, 0.18f}, {0.75f, 0.84f}, {1.0f, 1.0f}}, 0.0f, 0.0f, 0.0f, 0.0f},
    // Points inside 0..1 leave the curve flat beyond them.
    {"lifted ends, every adjustment", {{0.1f, 0.2f}, {0.5f, 0.45f}, {0.9f, 0.85f}}, 0.6f, 0.5f, -0.3f, 0.4f},
    {"inverse contrast, darkened ends", {{0.0f, 0.1f}, {0.6f, 0.7f}, {1.0f, 0.9f}}, -0.7f, -0.4f, 0.6f, -0.5f},
    {"one point", {{0.4f, 0.6f}}, 0.0f, 0.3f, 0.0f, 0.3f},
    // A curve far above 1 between its points is clamped there.
    {"overshooting spline", {{0.0f, 0.0f}, {0.3f, 1.0f}, {0.35f, 0.0f}, {1.0f, 1.0f}}, -1.0f, 1.0f, 1.0f, 1.0f},
};

// Every lane, side by side with other inputs, gives the bits the one-sample evaluation
// gives, for every channel of curve sets that take each branch of the evaluation.
TEST(ToneCurveLanes, EveryLaneGivesTheSingleSampleBits)
{
    const std::vector<float> inputs = Inputs();
    for (const CurveCase& c : Cases) {
        ToneCurveSet set;
        for (int channel = 0; channel < ToneCurveSet::ChannelCount; ++channel) {
            set.Reset(channel);
            float pairs[4][2] = {};
            for (std::size_t i = 0; i < c.points.size(); ++i) {
                pairs[i][0] = c.points[i].first;
                pairs[i][1] = c.points[i].second;
            }
            set.SetChannelPoints(channel, pairs, static_cast<int>(c.points.size()));
            // Each channel its own strengths, so that no two channels share a branch pattern.
            const float scale = 1.0f - 0.2f * static_cast<float>(channel);
            set.SetAdjustment(channel, ToneAdjustment::Contrast, c.contrast * scale);
            set.SetAdjustment(channel, ToneAdjustment::Shadows, c.shadows * scale);
            set.SetAdjustment(channel, ToneAdjustment::Midtones, c.midtones * scale);
            set.SetAdjustment(channel, ToneAdjustment::Highlights, c.highlights * scale);
        }
        for (int channel = 0; channel < ToneCurveSet::ChannelCount; ++channel) {
            const ToneCurveLanes lanes(set, channel);
            int differing = 0;
            // Groups start at every offset, so each input meets every lane and other neighbours.
            for (std::size_t start = 0; start + LaneCount <= inputs.size(); ++start) {
                FloatLanes group;
                for (int lane = 0; lane < LaneCount; ++lane)
                    group[lane] = inputs[start + static_cast<std::size_t>(lane)];
                const FloatLanes evaluated = lanes.Evaluate(group);
                for (int lane = 0; lane < LaneCount; ++lane) {
                    const float expected = set.Evaluate(channel, group[lane]);
                    const float got = evaluated[lane];
                    if (std::memcmp(&expected, &got, sizeof(float)) != 0 && ++differing <= 3)
                        ADD_FAILURE() << c.name << ", channel " << channel << ": at " << group[lane] << " the lane gives "
                                      << got << ", one sample " << expected;
                }
            }
            EXPECT_EQ(differing, 0) << c.name << ", channel " << channel;
        }
    }
}

} // namespace
