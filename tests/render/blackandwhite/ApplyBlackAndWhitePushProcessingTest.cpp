/*
 * Checks that push processing acts as a midtones adjustment of the master tone curve. Pushed runs
 * the step on a ramp of eleven greys, and Midtoned works out the expected grey from a separate
 * ToneCurveSet. Push and the midtones stored in the setting's curve add up, and the sum is held to
 * its limit.
 */
#include <gtest/gtest.h>

#include "filters/CreateFilter.h"
#include "parameters/ParameterCodes.h"
#include "render/FilmStepHarness.h"
#include "render/blackandwhite/ApplyBlackAndWhitePushProcessing.h"
#include "render/blackandwhite/ConvertToMonochrome.h"
#include "render/curves/ToneCurveSet.h"
#include "support/RecordingProgressSink.h"

namespace {

using namespace ParameterCodes;

const IntRect Row(0, 0, 11, 2);

// Greys 0, 0.1 ... 1 in each row, pushed with the parameters.
Image<float> Pushed(ParameterMap parameters, RecordingProgressSink* progress = nullptr)
{
    // The context only points to the tester and the parameters, so both must outlive the step;
    // parameters is this function's own copy.
    NeverAborts never;
    const RenderContext<unsigned char> context = MakeStepContext<unsigned char>(Row, parameters, never);
    Image<float> work(MonochromeLayout(RgbLayout), Row);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 11; ++x)
            work.PixelAddress(x, y)[0] = x * 0.1f;
    ApplyBlackAndWhitePushProcessing(context, progress, work);
    return work;
}

// What the master curve with this midtones adjustment alone makes of a grey.
float Midtoned(float midtones, float grey)
{
    // The expected grey comes from the curve code itself, not from recorded numbers, so the
    // comparison can be exact.
    ToneCurveSet curves;
    curves.SetAdjustment(0, ToneAdjustment::Midtones, midtones);
    return curves.Evaluate(0, grey);
}

TEST(ApplyBlackAndWhitePushProcessing, PushBrightensThroughTheMasterMidtones)
{
    struct Case {
        const char* name;
        double push;
        const char* masterCurve; // null: the identity curve
        float midtones;
    };
    // A push of 3 is worth midtones of 1, so 1.5 adds 0.5. Onto a stored 0.8 that makes 1.3, which
    // is held at 1.
    const Case cases[] = {
        {"push 3", 3.0, nullptr, 1.0f},
        {"push 1.5", 1.5, nullptr, 0.5f},
        {"push onto stored midtones, held at 1", 1.5, "RGBCurve: 2 0.8 0 0 0 0 0 1 1", 1.0f},
        {"stored midtones alone", 0.0, "RGBCurve: 2 -0.5 0 0 0 0 0 1 1", -0.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ParameterMap parameters = BlackAndWhiteDefaults({{PushProcessing, c.push}});
        if (c.masterCurve)
            parameters.insert(CurveRgb, QString::fromLatin1(c.masterCurve));
        const Image<float> pushed = Pushed(parameters);
        // This reads the second row, while the other tests read the first, so both rows of the
        // ramp are covered.
        for (int x = 0; x < 11; ++x)
            EXPECT_EQ(pushed.PixelAddress(x, 1)[0], Midtoned(c.midtones, x * 0.1f)) << "grey " << x * 0.1f;
    }
    // The table compares the step with the same curve code, so this fixed bound shows separately
    // that a full push really brightens: 0.5 must rise above 0.7.
    EXPECT_GT(Pushed(BlackAndWhiteDefaults({{PushProcessing, 3.0}})).PixelAddress(5, 0)[0], 0.7f);
}

// Without push and with neutral master curves the grey is not even walked; the colour
// curves have no grey to act on.
TEST(ApplyBlackAndWhitePushProcessing, NeutralMasterCurveChangesNoGrey)
{
    const QString raisedRed = QStringLiteral("RedCurve: 3 0 0 0 0 0 0 0.5 0.9 1 1");
    for (const ParameterMap& parameters : {BlackAndWhiteDefaults(), BlackAndWhiteDefaults({{CurveRed, raisedRed}})}) {
        RecordingProgressSink progress;
        const Image<float> pushed = Pushed(parameters, &progress);
        for (int x = 0; x < 11; ++x)
            EXPECT_EQ(pushed.PixelAddress(x, 0)[0], x * 0.1f);
    }
    // That the step makes no report is asserted for the plain defaults; for the raised red curve
    // only the greys are.
    RecordingProgressSink untouched;
    Pushed(BlackAndWhiteDefaults(), &untouched);
    EXPECT_TRUE(untouched.reports.empty());
}

// A setting file's push beyond the control's 0..3 counts as the end of that range.
TEST(ApplyBlackAndWhitePushProcessing, PushIsHeldToItsDeclaredRange)
{
    CreateFilter(BlackAndWhiteFilterType);
    const Image<float> atMost = Pushed(BlackAndWhiteDefaults({{PushProcessing, 3.0}}));
    // The stored -0.5 tells where the limit acts. A push of 9 held to 3 gives 1 - 0.5 = 0.5; left
    // at 9 it would give 3 - 0.5 = 2.5, held at 1, the same as a full push without the curve.
    const Image<float> beyond = Pushed(BlackAndWhiteDefaults({{PushProcessing, 9.0}, {CurveRgb,
        QStringLiteral("RGBCurve: 2 -0.5 0 0 0 0 0 1 1")}}));
    const Image<float> atMostWithCurve = Pushed(BlackAndWhiteDefaults({{PushProcessing, 3.0}, {CurveRgb,
        QStringLiteral("RGBCurve: 2 -0.5 0 0 0 0 0 1 1")}}));
    EXPECT_TRUE(SameSamples(beyond, atMostWithCurve));
    EXPECT_FALSE(SameSamples(beyond, atMost));
    const Image<float> below = Pushed(BlackAndWhiteDefaults({{PushProcessing, -2.0}}));
    // A push of -2 counts as 0, so the greys come back exactly and are not darkened.
    for (int x = 0; x < 11; ++x)
        EXPECT_EQ(below.PixelAddress(x, 0)[0], x * 0.1f);
}

} // namespace
