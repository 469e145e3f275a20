/*
 * Checks that the step sends each colour through its own curve and then the master curve, after
 * push processing has shifted the master contrast. Each case writes its curves into the parameters
 * as text, runs the step on a test picture and compares the samples with a second curve set that
 * has the expected contrast set directly. The last test shows that curves with nothing to do end
 * the step early.
 */
#include <gtest/gtest.h>

#include "parameters/ParameterCodes.h"
#include "render/curves/ToneCurveData.h"
#include "render/curves/ToneCurveSet.h"
#include "render/FilmStepHarness.h"
#include "render/steps/ApplyPushProcessingAndCurves.h"
#include "support/RecordingProgressSink.h"

namespace {

using namespace ParameterCodes;

const IntRect Picture(0, 0, 40, 30);

// The expected value of one sample: its own channel's curve, then the master curve, both
// with the adjustments the step ends up with.
float ThroughCurves(ToneCurveSet& curves, int channel, float v)
{
    // Curve 0 is the master, so red, green and blue sit one place higher, at 1 to 3.
    return curves.Evaluate(0, curves.Evaluate(channel + 1, v));
}

struct CurvesCase
{
    const char* name;
    double push;
    float storedMasterContrast;
    float expectedMasterContrast;
    // A red curve raising the midpoint to 0.7 and a master curve lowering it to 0.3.
    bool bentCurves;
};

// The expected contrast is the stored one plus push / 3, held within -1 and 1: push 1.5 adds 0.5,
// so a stored 0.8 would reach 1.3 and becomes 1.
const CurvesCase Cases[] = {
    {"push 1.5 on identity curves", 1.5, 0.0f, 0.5f, false},
    {"push 3 saturates", 3.0, 0.0f, 1.0f, false},
    {"push -4 saturates below", -4.0, 0.0f, -1.0f, false},
    {"stored 0.8 plus 1.5 is held at 1", 1.5, 0.8f, 1.0f, false},
    {"red curve first, then master", 0.0, 0.0f, 0.0f, true},
};

TEST(ApplyPushProcessingAndCurves, AppliesChannelThenMasterCurveWithRaisedContrast)
{
    for (const CurvesCase& c : Cases) {
        SCOPED_TRACE(c.name);
        ToneCurveSet stored;
        stored.SetAdjustment(0, ToneAdjustment::Contrast, c.storedMasterContrast);
        if (c.bentCurves) {
            stored.SetPoint(1, 0.5f, 0.7f);
            stored.SetPoint(0, 0.5f, 0.3f);
        }
        ToneCurveData data;
        stored.GetData(data);
        ParameterMap parameters;
        // The order must match the curve numbers, since the index also picks the channel written
        // to text.
        const int codes[] = {CurveRgb, CurveRed, CurveGreen, CurveBlue};
        for (int channel = 0; channel < 4; ++channel)
            parameters[codes[channel]] = data.ChannelToString(channel);
        parameters[PushProcessing] = c.push;

        ToneCurveSet expected;
        expected.SetData(data, ToneCurveSet::AllChannels);
        // Replaces the stored contrast, which came along with the data, by the final sum, so the
        // expected set needs no push arithmetic of its own.
        expected.SetAdjustment(0, ToneAdjustment::Contrast, c.expectedMasterContrast);

        NeverAborts never;
        const RenderContext<unsigned char> context = MakeStepContext<unsigned char>(Picture, parameters, never);
        const Image<float> picture = MakeTestPicture(Picture, RgbaLayout);
        const Image<float> work =
            RunInTiles(picture, 1, 0, [&](Image<float>& tile) { ApplyPushProcessingAndCurves(context, nullptr, tile); });
        for (int y = Picture.top; y < Picture.bottom; y += 3)
            for (int x = Picture.left; x < Picture.right; x += 4) {
                const float* in = picture.PixelAddress(x, y);
                const float* out = work.PixelAddress(x, y);
                for (int channel = 0; channel < 3; ++channel)
                    EXPECT_EQ(out[channel], ThroughCurves(expected, channel, in[channel])) << x << ", " << y;
                EXPECT_EQ(out[3], in[3]);
            }
    }
}

TEST(ApplyPushProcessingAndCurves, NeutralCurvesAreNotEvenWalked)
{
    // Missing texts read as identity curves, like the declared defaults.
    ParameterMap parameters;
    NeverAborts never;
    const RenderContext<unsigned short> context = MakeStepContext<unsigned short>(Picture, parameters, never);
    const Image<float> picture = MakeTestPicture(Picture);
    Image<float> work = CopyOf(picture);
    RecordingProgressSink progress;
    ApplyPushProcessingAndCurves(context, &progress, work);
    EXPECT_TRUE(SameSamples(work, picture));
    // Identity curves would leave the samples alone even if applied; the lack of progress reports
    // shows that the pixels were not walked.
    EXPECT_TRUE(progress.reports.empty());
}

} // namespace
