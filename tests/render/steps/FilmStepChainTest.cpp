/*
 * Runs the film steps one after another, as a tile task does, and checks two promises of the whole
 * chain. Splitting a picture into tiles must not change the result, which holds only if each tile
 * is given a margin as deep as the steps read. Each step that has work to do must also end with an
 * exception once the abort tester reports an abort. Both tests take their parameters from one map
 * with every float step switched on, since a step left idle would prove nothing.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "parameters/ParameterCodes.h"
#include "render/FilmStepHarness.h"
#include "render/framework/RenderException.h"
#include "render/steps/ApplyBlurSharpenAndHalation.h"
#include "render/steps/ApplyColorFilter.h"
#include "render/steps/ApplyDustAndScratches.h"
#include "render/steps/ApplyDyeColors.h"
#include "render/steps/ApplyGrain.h"
#include "render/steps/ApplyImageResize.h"
#include "render/steps/ApplyPushProcessingAndCurves.h"
#include "render/steps/ApplyVignette.h"
#include "render/steps/EffectSizes.h"

namespace {

using namespace ParameterCodes;

// Every float step in the tile task's order, each switched on.
ParameterMap EverythingOn(double resize)
{
    // The fixed seed makes vignette distortion and grain repeat from run to run, so a difference
    // between two results can only come from the tiling. Only the resize factor varies, because it
    // changes the margin the most.
    return FilmDefaults({
        {VignetteAmount, 70}, {VignetteDistortionAmount, 40}, {RandomSeed, 9}, {EnableStrip1, true},
        {ColorSystem, ColorSystemSubtractive}, {DyeColor1, QStringLiteral("RGB: 0 255 255 ")},
        {DyeColor2, QStringLiteral("RGB: 255 0 255 ")}, {DyeColor3, QStringLiteral("RGB: 255 255 0 ")},
        {RedFilter1, 100}, {GreenFilter2, 100}, {BlueFilter3, 100}, {YellowFilter1, 50}, {CyanFilter2, 50},
        {MagentaFilter3, 50}, {CurveRgb, QStringLiteral("RGBCurve: 3 0 0.1 0 0 0 0 0.5 0.55 1 1")},
        {PushProcessing, 0.9}, {FilterDensity, 30}, {CoolingWarming, -20}, {MasterSaturation, 15},
        {BlurOpacity, 40}, {BlurRadius, 4.0}, {BlurLens, 30}, {SharpenAmount, 30.0}, {HalationOpacity, 30},
        {ImageResize, resize}, {GrainStrength, 70.0}, {GrainRoughness, 60},
        // Colour grain gives exactly grey pixels, such as the black surround of a reduced
        // picture, a random hue that depends on the tiling; brightness grain alone does not.
        {GrainColorVariation, 0},
    });
}

// Brings the three colour channels into 0..1 between the blur and the resize, in place and over
// the image's whole bounds, margin included. A fourth channel would be left alone.
void ClampColours(Image<float>& work)
{
    const IntRect bounds = work.Bounds();
    for (int y = bounds.top; y < bounds.bottom; ++y)
        for (int x = bounds.left; x < bounds.right; ++x)
            for (int channel = 0; channel < 3; ++channel) {
                float& v = work.PixelAddress(x, y)[channel];
                // The argument order matters for NaN: it fails v < 0, and std::min(1.0f, v) then
                // returns its first argument, so NaN becomes 1.
                v = v < 0.0f ? 0.0f : std::min(1.0f, v);
            }
}

TEST(FilmStepChain, OneTaskAndManyTasksGiveTheSamePicture)
{
    const IntRect picture(0, 0, 240, 180);
    // Reducing, leaving and enlarging take different margins. For 0.6 the resize part is 120 * 0.4
    // + 13 = 61 pixels, for 1.0 it is 12.
    for (double resize : {0.6, 1.0, 1.4}) {
        ParameterMap parameters = EverythingOn(resize);
        NeverAborts never;
        const RenderContext<unsigned char> context = MakeStepContext<unsigned char>(picture, parameters, never);
        // The radii are added because one margin has to serve all three filters. The sum is
        // multiplied by 4 and rounded up, so radii of 1.1 in total would ask for 5 pixels.
        const float radii = GetBlurRadiusInPixels(parameters, picture) + GetSharpenRadiusInPixels(parameters, picture)
                            + GetHalationRadiusInPixels(parameters, picture);
        // The tile task's working margin.
        const int margin = 2 + GetImageResizeMargin(parameters, picture) + static_cast<int>(std::ceil(radii * 4.0f));
        // The order is part of the test, as each step reads what the one before it wrote. The
        // lambda holds the context by reference, so it must not outlive this pass of the loop.
        const FloatStep chain = [&](Image<float>& work) {
            ApplyVignette(context, nullptr, work);
            ApplyDyeColors(context, nullptr, work);
            ApplyPushProcessingAndCurves(context, nullptr, work);
            ApplyColorFilter(context, nullptr, work);
            ApplyBlurSharpenAndHalation(context, nullptr, nullptr, work, true);
            ClampColours(work);
            ApplyImageResize(context, work);
            ApplyGrain(context, nullptr, work);
        };
        const Image<float> source = MakeTestPicture(picture);
        // A single tile has no inner borders and serves as the reference for the split runs, which
        // use the same source, margin and chain.
        const Image<float> whole = RunInTiles(source, 1, margin, chain);
        for (unsigned tiles : {4u, 12u}) {
            EXPECT_TRUE(SameSamples(RunInTiles(source, tiles, margin, chain), whole))
                << "resize " << resize << ", " << tiles << " tiles";
        }
    }
}

// Reports the abort both ways, since a step may either poll IsAborted and throw by itself or call
// ThrowIfAborted.
class AlwaysAborts : public AbortTester
{
public:
    bool IsAborted() override { return true; }
    void ThrowIfAborted() override { throw RenderAbortException(); }
};

TEST(FilmStepChain, EveryStepWithWorkToDoStopsWhenAborted)
{
    const IntRect picture(0, 0, 64, 48);
    ParameterMap parameters = EverythingOn(1.0);
    // The shared map leaves dust and scratches out, so they are switched on here, before the
    // context is built from the map.
    parameters[DustAmount] = 50;
    parameters[ScratchAmount] = 50;
    AlwaysAborts aborting;
    const RenderContext<unsigned char> context = MakeStepContext<unsigned char>(picture, parameters, aborting);
    // The resize is not listed: at factor 1.0 it has nothing to do.
    const struct
    {
        const char* name;
        FloatStep step;
    } steps[] = {
        {"vignette", [&](Image<float>& work) { ApplyVignette(context, nullptr, work); }},
        {"dye", [&](Image<float>& work) { ApplyDyeColors(context, nullptr, work); }},
        {"curves", [&](Image<float>& work) { ApplyPushProcessingAndCurves(context, nullptr, work); }},
        {"colour filter", [&](Image<float>& work) { ApplyColorFilter(context, nullptr, work); }},
        {"blur, sharpen and halation", [&](Image<float>& work) { ApplyBlurSharpenAndHalation(context, nullptr, nullptr, work, true); }},
        {"grain", [&](Image<float>& work) { ApplyGrain(context, nullptr, work); }},
    };
    for (const auto& s : steps) {
        // Each step gets a fresh picture, because an aborted step may leave its image half
        // changed.
        Image<float> work = MakeTestPicture(picture);
        EXPECT_THROW(s.step(work), RenderAbortException) << s.name;
    }
    // Dust and scratches work on the picture's own sample type instead of float, so they do not
    // fit the FloatStep table and are checked apart.
    Image<unsigned char> tile = MakeTestPictureOf<unsigned char>(picture);
    EXPECT_THROW(ApplyDustAndScratches(context, nullptr, tile), RenderAbortException) << "dust and scratches";
}

} // namespace
