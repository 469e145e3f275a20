// Throughput of each film effect step on a 2000 x 2000 float working tile (the largest
// tile a render cuts at the default speed preference), in megapixels per second. Each
// step runs in place over and over; its parameters switch it on at typical settings.
#include <benchmark/benchmark.h>

#include <cmath>

#include "parameters/FourCharCode.h"
#include "render/framework/AbortTester.h"
#include "render/steps/ApplyBlurSharpenAndHalation.h"
#include "render/steps/ApplyColorFilter.h"
#include "render/steps/ApplyDustAndScratches.h"
#include "render/steps/ApplyDyeColors.h"
#include "render/steps/ApplyGrain.h"
#include "render/steps/ApplyImageResize.h"
#include "render/steps/ApplyPushProcessingAndCurves.h"
#include "render/steps/ApplyVignette.h"

namespace {

const IntRect Tile(0, 0, 2000, 2000);
const PixelLayout Rgb{0, 3, false, 1, 1, 3};

class NeverAborts : public AbortTester
{
public:
    bool IsAborted() override { return false; }
    void ThrowIfAborted() override {}
};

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
    ParameterMap parameters = settings;
    NeverAborts never;
    RenderContext<T> context;
    context.filterRect = context.inputBoundsRect = context.imageRect = Tile;
    context.scaledFilterRect = context.scaledInputBoundsRect = Tile;
    context.parameters = &parameters;
    context.abortTester = &never;
    context.randomSeed = 17;
    Image<float> tile = MakeTile();
    for (auto _ : state) {
        step(context, tile);
        benchmark::DoNotOptimize(tile.Data());
    }
    state.counters["MP/s"] =
        benchmark::Counter(double(state.iterations()) * Tile.Width() * Tile.Height() / 1e6, benchmark::Counter::kIsRate);
}

ParameterMap Settings(std::initializer_list<std::pair<const char*, QVariant>> values)
{
    ParameterMap parameters;
    for (const auto& value : values) {
        const char* text = value.first;
        parameters[FourCharCode({text[0], text[1], text[2], text[3], 0})] = value.second;
    }
    return parameters;
}

void Grain(benchmark::State& state)
{
    RunStep(state, Settings({{"CGst", 60.0}, {"CGsh", 25.0}, {"CGmi", 35.0}, {"CGhi", 10.0}, {"CGgo", 50}, {"CGgc", 20},
                             {"CGau", true}, {"CGff", FourCharCode("fiF1")}, {"CGsr", 1.0}}),
            [](const auto& context, Image<float>& tile) { ApplyGrain(context, nullptr, tile); });
}

void Vignette(benchmark::State& state)
{
    RunStep(state, Settings({{"QJva", 60}, {"QJvs", -5}, {"QJrn", 35}, {"QJvf", 20}, {"QJda", 30}, {"QJds", 8}}),
            [](const auto& context, Image<float>& tile) { ApplyVignette(context, nullptr, tile); });
}

void Curves(benchmark::State& state)
{
    RunStep(state, Settings({{"CErg", QStringLiteral("RGBCurve: 3 0 0 0 0 0 0 0.5 0.6 1 1")}, {"BWpu", 1.5}}),
            [](const auto& context, Image<float>& tile) { ApplyPushProcessingAndCurves(context, nullptr, tile); });
}

void ColorFilter(benchmark::State& state)
{
    RunStep(state, Settings({{"CFfc", QStringLiteral("RGB: 255 230 160 ")}, {"CFfd", 40}, {"CFpb", true}, {"CFsb", 20},
                             {"CSbr", 10}}),
            [](const auto& context, Image<float>& tile) { ApplyColorFilter(context, nullptr, tile); });
}

void Dye(benchmark::State& state)
{
    RunStep(state, Settings({{"CFs1", true}, {"CGcs", FourCharCode("CGad")}, {"CFd1", QStringLiteral("RGB: 255 0 0 ")},
                             {"CFd2", QStringLiteral("RGB: 0 255 0 ")}, {"CFd3", QStringLiteral("RGB: 0 0 255 ")},
                             {"CFr1", 100}, {"CFy1", 100}, {"CFy2", 100}, {"CFg2", 100}, {"CFc2", 100}, {"CFc3", 100},
                             {"CFb3", 100}, {"CFm1", 100}, {"CFm3", 100}}),
            [](const auto& context, Image<float>& tile) { ApplyDyeColors(context, nullptr, tile); });
}

void BlurSharpenAndHalation(benchmark::State& state)
{
    RunStep(state, Settings({{"CFbo", 50}, {"CFbr", 5.0}, {"CFlb", 30}, {"CFsa", 40.0}, {"CFsr", 25.0}, {"CFsl", true},
                             {"IRho", 40}, {"IRhg", 20.0}}),
            [](const auto& context, Image<float>& tile) {
                ApplyBlurSharpenAndHalation(context, nullptr, nullptr, tile, true);
            });
}

void ImageResize(benchmark::State& state)
{
    RunStep(state, Settings({{"IMrs", state.range(0) / 100.0}}),
            [](const auto& context, Image<float>& tile) { ApplyImageResize(context, tile); });
}

// Argument: 1 dust only, 2 scratches only, 3 both.
void DustAndScratches(benchmark::State& state)
{
    const bool dust = (state.range(0) & 1) != 0;
    const bool scratches = (state.range(0) & 2) != 0;
    RunStep<float>(state,
                   Settings({{"DSst", dust ? 60 : 0}, {"DSsi", 33}, {"DSss", scratches ? 60 : 0}, {"DSsl", 59},
                             {"RndS", 5}}),
            [](const auto& context, Image<float>& tile) { ApplyDustAndScratches(context, nullptr, tile); });
}

} // namespace

BENCHMARK(Grain)->Unit(benchmark::kMillisecond);
BENCHMARK(Vignette)->Unit(benchmark::kMillisecond);
BENCHMARK(Curves)->Unit(benchmark::kMillisecond);
BENCHMARK(ColorFilter)->Unit(benchmark::kMillisecond);
BENCHMARK(Dye)->Unit(benchmark::kMillisecond);
BENCHMARK(BlurSharpenAndHalation)->Unit(benchmark::kMillisecond);
BENCHMARK(ImageResize)->Arg(75)->Arg(100)->Arg(125)->Unit(benchmark::kMillisecond);
BENCHMARK(DustAndScratches)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
