// Tone-curve evaluation as the render uses it: every colour sample through its own
// channel and then the master curve. Reports evaluations per second.
#include "measuring/Measurement.h"

#include <vector>

#include "render/curves/ToneCurveData.h"
#include "render/curves/ToneCurveSet.h"

namespace {

// Samples spread over 0..1 the way a photo's values are, without a pattern the branch
// predictor could learn.
std::vector<float> MakeSamples()
{
    std::vector<float> samples(4096);
    unsigned state = 12345u;
    for (float& sample : samples) {
        state = state * 1664525u + 1013904223u;
        sample = static_cast<float>(state >> 8) / 16777216.0f;
    }
    return samples;
}

void FillSet(ToneCurveSet& set, int pointsPerChannel, bool adjusted)
{
    ToneCurveData data;
    for (int channel = 0; channel < ToneCurveData::ChannelCount; ++channel) {
        data.count[channel] = pointsPerChannel;
        for (int i = 0; i < pointsPerChannel; ++i) {
            const float input = static_cast<float>(i) / static_cast<float>(pointsPerChannel - 1);
            data.points[channel][i][0] = input;
            data.points[channel][i][1] = input * input * (3.0f - 2.0f * input);
        }
        if (adjusted) {
            data.midtones[channel] = 0.2f;
            data.contrast[channel] = 0.3f;
            data.shadows[channel] = -0.25f;
            data.highlights[channel] = 0.25f;
        }
    }
    set.SetData(data, ToneCurveSet::AllChannels);
}

void BM_ToneCurveEvaluate(benchmark::State& state)
{
    ToneCurveSet set;
    FillSet(set, static_cast<int>(state.range(0)), state.range(1) != 0);
    const std::vector<float> samples = MakeSamples();
    for (auto _ : state) {
        float sum = 0.0f;
        for (float sample : samples)
            sum += set.Evaluate(0, set.Evaluate(1, sample));
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(samples.size()) * 2);
}
// Points per channel, adjustments on or off.
MEASURE(BM_ToneCurveEvaluate)->Args({2, 0})->Args({5, 1})->Args({25, 1});

// The editor refits all four channels at every mouse step while a point is dragged.
void BM_ToneCurveRefit(benchmark::State& state)
{
    ToneCurveSet set;
    FillSet(set, static_cast<int>(state.range(0)), false);
    float output = 0.4f;
    for (auto _ : state) {
        output = output > 0.6f ? 0.4f : output + 0.01f;
        set.SetPoint(0, 0.5f, output);
        benchmark::DoNotOptimize(set.EvaluateCurve(0, 0.5f));
    }
    state.SetItemsProcessed(state.iterations());
}
MEASURE(BM_ToneCurveRefit)->Arg(5)->Arg(25);

} // namespace

MEASUREMENTS_MAIN()
