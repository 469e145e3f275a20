// Throughput of each film effect step on a 2000 x 2000 float working tile (the largest
// tile a render cuts at the default speed preference), in megapixels per second. Each
// step runs in place over and over; its parameters switch it on at typical settings.
#include "measuring/Measurement.h"

#include <cmath>

#include "parameters/ParameterCodes.h"
#include "render/framework/AbortTester.h"
#include "render/framework/RunOnStrips.h"
#include "render/framework/VectorInstructionsLimit.h"
#include "render/steps/ApplyBlurSharpenAndHalation.h"
#include "render/steps/ApplyColorFilter.h"
#include "render/steps/ApplyDustAndScratches.h"
#include "render/steps/ApplyDyeColors.h"
#include "render/steps/ApplyGrain.h"
#include "render/steps/ApplyImageResize.h"
#include "render/steps/ApplyPushProcessingAndCurves.h"
#include "render/steps/ApplyVignette.h"

namespace {

using namespace ParameterCodes;

// The same rectangle serves as the pixels a step works on and as all the context's rectangles in
// RunStep, so the picture, the filter area and the tile coincide. One pass over it counts as 2000
// * 2000 / 1e6 = 4 megapixels.
const IntRect Tile(0, 0, 2000, 2000);
const PixelLayout Rgb{0, 3, false, 1, 1, 3};

// Stands in for a render's abort tester, since the contexts below need one to point at. It holds
// no state and gives a constant answer, so an abort can't cut a measured pass short.
class NeverAborts : public AbortTester
{
public:
    bool IsAborted() override { return false; }
    void ThrowIfAborted() override {}
};

// The sine and cosine product lies between -1 and 1, so the samples stay within 0.1 to 0.9, and
// the channel shifts both phases so that the three differ. At x = 0, y = 0 they come to 0.5, about
// 0.68 and about 0.35. Nothing here is random, so each measurement starts from the same picture.
Image<float> MakeTile()
{
    Image<float> tile(Rgb, Tile);
    for (int y = Tile.top; y < Tile.bottom; ++y)
        for (int x = Tile.left; x < Tile.right; ++x)
            for (int channel = 0; channel < 3; ++channel)
                tile.PixelAddress(x, y)[channel] =
                    static_cast<float>(0.5 + 0.4 * std::sin(0.013 * x + channel) * std::cos(0.011 * y - channel));
    return tile;
}

// T is the render's sample type; the steps before dust only see the float working tile.
template <typename T = unsigned char, typename Step>
void RunStep(benchmark::State& state, const ParameterMap& settings, Step step)
{
    // The context holds only the addresses of this copy and of the abort tester, so both are
    // declared before it and outlive it.
    ParameterMap parameters = settings;
    NeverAborts never;
    RenderContext<T> context;
    // Scaled and unscaled rectangles are equal, so the step sees a picture at its own size.
    context.filterRect = context.inputBoundsRect = context.imageRect = Tile;
    context.scaledFilterRect = context.scaledInputBoundsRect = Tile;
    context.parameters = &parameters;
    context.abortTester = &never;
    context.randomSeed = 17;
    // Made once, ahead of the timed loop, so its sines don't count. As the steps work in place,
    // only the first iteration sees this picture; each later one takes the result of the one
    // before.
    Image<float> tile = MakeTile();
    for (auto _ : state) {
        // The lambdas take the context as const auto&, so the same form fits both
        // RenderContext<unsigned char> and the RenderContext<float> that DustAndScratches asks
        // for.
        step(context, tile);
        benchmark::DoNotOptimize(tile.Data());
    }
    // The rate counter divides this total by the measured seconds: 10 iterations make 40
    // megapixels, and in half a second that reads 80 MP/s. Converting the iterations to double
    // first keeps the whole product out of int, which 2000 * 2000 * 537 would already overflow.
    state.counters["MP/s"] =
        benchmark::Counter(double(state.iterations()) * Tile.Width() * Tile.Height() / 1e6, benchmark::Counter::kIsRate);
}

// The type of each literal decides what the QVariant holds: 60.0 is stored as a double, 50 as an
// int, true as a bool. A code listed twice keeps its last value, and a code left out is not in the
// map.
ParameterMap Settings(std::initializer_list<std::pair<int, QVariant>> values)
{
    ParameterMap parameters;
    for (const auto& value : values)
        parameters[value.first] = value.second;
    return parameters;
}

void Grain(benchmark::State& state)
{
    RunStep(state,
            Settings({{GrainStrength, 60.0}, {GrainShadow, 25.0}, {GrainMidtone, 35.0}, {GrainHighlight, 10.0},
                      {GrainRoughness, 50}, {GrainColorVariation, 20}, {AutomaticGrainSize, true},
                      {FilmFormat, FilmFormat35mm}, {RelativeGrainSize, 1.0}}),
            [](const auto& context, Image<float>& tile) { ApplyGrain(context, nullptr, tile); });
}

void Vignette(benchmark::State& state)
{
    RunStep(state,
            Settings({{VignetteAmount, 60}, {VignetteSize, -5}, {VignetteSquareness, 35}, {VignetteFeather, 20},
                      {VignetteDistortionAmount, 30}, {VignetteDistortionSize, 8}}),
            [](const auto& context, Image<float>& tile) { ApplyVignette(context, nullptr, tile); });
}

// Sets a curve and push processing together, so the figure covers both and can't be split between
// them.
void Curves(benchmark::State& state)
{
    RunStep(state, Settings({{CurveRgb, QStringLiteral("RGBCurve: 3 0 0 0 0 0 0 0.5 0.6 1 1")}, {PushProcessing, 1.5}}),
            [](const auto& context, Image<float>& tile) { ApplyPushProcessingAndCurves(context, nullptr, tile); });
}

void ColorFilter(benchmark::State& state)
{
    RunStep(state,
            Settings({{FilterColor, QStringLiteral("RGB: 255 230 160 ")}, {FilterDensity, 40},
                      {PreserveBrightness, true}, {MasterSaturation, 20}, {RedSaturation, 10}}),
            [](const auto& context, Image<float>& tile) { ApplyColorFilter(context, nullptr, tile); });
}

// Each dye gets 100 for the three hues that contain its primary. Yellow is red plus green, so it
// is set for dyes 1 and 2; cyan likewise for 2 and 3, and magenta for 1 and 3.
void Dye(benchmark::State& state)
{
    RunStep(state,
            Settings({{EnableStrip1, true}, {ColorSystem, ColorSystemAdditive},
                      {DyeColor1, QStringLiteral("RGB: 255 0 0 ")}, {DyeColor2, QStringLiteral("RGB: 0 255 0 ")},
                      {DyeColor3, QStringLiteral("RGB: 0 0 255 ")}, {RedFilter1, 100}, {YellowFilter1, 100},
                      {YellowFilter2, 100}, {GreenFilter2, 100}, {CyanFilter2, 100}, {CyanFilter3, 100},
                      {BlueFilter3, 100}, {MagentaFilter1, 100}, {MagentaFilter3, 100}}),
            [](const auto& context, Image<float>& tile) { ApplyDyeColors(context, nullptr, tile); });
}

// One call does all three effects, so their costs are reported as a single figure.
void BlurSharpenAndHalation(benchmark::State& state)
{
    RunStep(state,
            Settings({{BlurOpacity, 50}, {BlurRadius, 5.0}, {BlurLens, 30}, {SharpenAmount, 40.0},
                      {SharpenRadius, 25.0}, {SharpenBrightnessOnly, true}, {HalationOpacity, 40},
                      {HalationSpread, 20.0}}),
            [](const auto& context, Image<float>& tile) {
                ApplyBlurSharpenAndHalation(context, nullptr, nullptr, tile, true);
            });
}

// Named apart from the parameter code ImageResize; reported as "ImageResize".
void ImageResizeStep(benchmark::State& state)
{
    // The argument is a percentage, because benchmark arguments are integers: 75 becomes 0.75 and
    // 125 becomes 1.25. Dividing by a plain 100 would give 0 and 1.
    RunStep(state, Settings({{ImageResize, state.range(0) / 100.0}}),
            [](const auto& context, Image<float>& tile) { ApplyImageResize(context, tile); });
}

// Argument: 1 dust only, 2 scratches only, 3 both.
void DustAndScratches(benchmark::State& state)
{
    // The argument is a pair of bits: 3 has both set, while 1 and 2 leave the other amount at 0.
    const bool dust = (state.range(0) & 1) != 0;
    const bool scratches = (state.range(0) & 2) != 0;
    RunStep<float>(state,
                   Settings({{DustAmount, dust ? 60 : 0}, {DustSize, 33}, {ScratchAmount, scratches ? 60 : 0},
                             {ScratchLength, 59}, {RandomSeed, 5}}),
                   [](const auto& context, Image<float>& tile) { ApplyDustAndScratches(context, nullptr, tile); });
}

// The dirt as a render draws it: on one 8-bit 2000 x 2000 tile of a 6000 x 4000 photo,
// band by band (as many bands as a tile task cuts on 8 threads), in one thread.
// Argument as above.
void DustAndScratchesOnPrint(benchmark::State& state)
{
    // The context describes the whole photo while only the tile has pixels: the middle third of
    // the width, at the top edge.
    const IntRect photo(0, 0, 6000, 4000);
    const IntRect tileRect(2000, 0, 4000, 2000);
    // Cuts the 2000 rows into bands of about 62 rows each.
    constexpr int Bands = 32;
    ParameterMap parameters = Settings({{DustAmount, (state.range(0) & 1) != 0 ? 60 : 0}, {DustSize, 33},
                                        {ScratchAmount, (state.range(0) & 2) != 0 ? 60 : 0}, {ScratchLength, 59},
                                        {RandomSeed, 1234}});
    NeverAborts never;
    RenderContext<unsigned char> context;
    context.filterRect = context.inputBoundsRect = context.imageRect = photo;
    context.scaledFilterRect = context.scaledInputBoundsRect = photo;
    context.parameters = &parameters;
    context.abortTester = &never;
    context.randomSeed = 17;
    Image<unsigned char> tile(Rgb, tileRect);
    for (int y = tileRect.top; y < tileRect.bottom; ++y)
        for (int x = tileRect.left; x < tileRect.right; ++x)
            for (int channel = 0; channel < 3; ++channel)
                tile.PixelAddress(x, y)[channel] = static_cast<unsigned char>((x * 7 + y * 3 + channel * 50) & 255);
    // Every band gets the same context, with the same seed and photo rectangles; only the band's
    // own rectangle differs. Making the bands is inside the timed loop, so it counts too.
    for (auto _ : state) {
        for (const IntRect& bandRect : RowBands(tileRect, Bands)) {
            Image<unsigned char> band(tile, bandRect);
            ApplyDustAndScratches(context, nullptr, band);
        }
        benchmark::DoNotOptimize(tile.Data());
    }
    // Counts the tile's 4 megapixels, not the photo's 24, as only the tile is drawn on.
    state.counters["MP/s"] = benchmark::Counter(double(state.iterations()) * tileRect.Width() * tileRect.Height() / 1e6,
                                                benchmark::Counter::kIsRate);
}

// A step with its vector instructions held to at most widest, so that one program shows
// what each version gains on this processor; a version it lacks is reported, not run.
void Within(benchmark::State& state, VectorInstructions widest, void (*step)(benchmark::State&))
{
    // Must come before the limit and the step: after SkipWithError the function has to return
    // without entering the measuring loop.
    if (!ProcessorHas(widest)) {
        state.SkipWithError("this processor lacks these instructions");
        return;
    }
    // A named object, so that it lives until Within returns and spans the step's whole loop. An
    // unnamed temporary would be gone before the step began.
    const VectorInstructionsLimit limit(widest);
    step(state);
}

} // namespace

MEASURE(Grain)->Unit(benchmark::kMillisecond);
MEASURE(Vignette)->Unit(benchmark::kMillisecond);
MEASURE(Curves)->Unit(benchmark::kMillisecond);
MEASURE(ColorFilter)->Unit(benchmark::kMillisecond);
MEASURE(Dye)->Unit(benchmark::kMillisecond);
MEASURE(BlurSharpenAndHalation)->Unit(benchmark::kMillisecond);
MEASURE(ImageResizeStep)->Name("ImageResize")->Arg(75)->Arg(100)->Arg(125)->Unit(benchmark::kMillisecond);
MEASURE(DustAndScratches)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond);
MEASURE(DustAndScratchesOnPrint)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond);
// The second argument labels the case; those after it become widest and step.
MEASURE_CAPTURE(Within, Grain/plain, VectorInstructions::Plain, Grain)->Unit(benchmark::kMillisecond);
MEASURE_CAPTURE(Within, Grain/avx2, VectorInstructions::Avx2, Grain)->Unit(benchmark::kMillisecond);
MEASURE_CAPTURE(Within, Grain/avx512, VectorInstructions::Avx512, Grain)->Unit(benchmark::kMillisecond);
MEASURE_CAPTURE(Within, Curves/plain, VectorInstructions::Plain, Curves)->Unit(benchmark::kMillisecond);
MEASURE_CAPTURE(Within, Curves/avx2, VectorInstructions::Avx2, Curves)->Unit(benchmark::kMillisecond);
MEASURE_CAPTURE(Within, Curves/avx512, VectorInstructions::Avx512, Curves)->Unit(benchmark::kMillisecond);
// Within hands its own state on to the step, which reads range(0), so the argument has to be given
// here; 3 asks for dust and scratches.
MEASURE_CAPTURE(Within, DustAndScratchesOnPrint/plain, VectorInstructions::Plain, DustAndScratchesOnPrint)
    ->Arg(3)
    ->Unit(benchmark::kMillisecond);
MEASURE_CAPTURE(Within, DustAndScratchesOnPrint/avx2, VectorInstructions::Avx2, DustAndScratchesOnPrint)
    ->Arg(3)
    ->Unit(benchmark::kMillisecond);
MEASURE_CAPTURE(Within, DustAndScratchesOnPrint/avx512, VectorInstructions::Avx512, DustAndScratchesOnPrint)
    ->Arg(3)
    ->Unit(benchmark::kMillisecond);

MEASUREMENTS_MAIN()
