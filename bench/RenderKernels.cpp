// Throughput of the per-pixel kernels of the film effect, in megapixels per second.
#include "measuring/Measurement.h"

#include "render/blur/RecursiveGaussianBlur.h"
#include "render/blur/RecursiveGaussianBlurInternal.h"
#include "render/framework/AbortTester.h"
#include "render/noise/DustSpectrum.h"
#include "render/noise/EvaluateDustNoise.h"
#include "render/noise/EvaluateGrainNoise.h"
#include "render/noise/GrainSpectrum.h"
#include "render/steps/ApplyEdgeFalloff.h"

namespace {

// Three float samples per pixel and no alpha. The fill loop in WorkingTile writes indices 0 to 2
// of each pixel, so a change of the channel count must be made there too.
const PixelLayout Rgb{0, 3, false, 1, 1, 3};
// Side of the square tile in pixels: 2000 x 2000 is 4 megapixels, so one iteration of any
// benchmark here counts as 4 MP.
constexpr int Edge = 2000;

// Stands in for the abort check that the blur and falloff kernels take by pointer. It answers no
// and throws nothing, so a kernel is never told to stop early and the rate covers the whole tile.
class NeverAborted : public AbortTester
{
public:
    bool IsAborted() override { return false; }
    void ThrowIfAborted() override {}
};

// Fills the tile with a fixed pattern in 0..1, so each run starts from the same pixels. At x = 10,
// y = 20, c = 1 the sum is 70 + 60 + 11 = 141, and 141 / 255 gives about 0.553.
Image<float> WorkingTile()
{
    Image<float> tile(Rgb, IntRect(0, 0, Edge, Edge));
    for (int y = 0; y < Edge; ++y)
        for (int x = 0; x < Edge; ++x)
            for (int c = 0; c < 3; ++c)
                tile.PixelAddress(x, y)[c] = static_cast<float>((x * 7 + y * 3 + c * 11) % 256) / 255.0f;
    return tile;
}

// Call it after the timing loop, when state.iterations() holds the final count. kIsRate divides by
// the elapsed time but does not multiply by the iterations, hence the product here: 10 iterations
// of 4,000,000 pixels are 40 MP, and over 2 seconds that reads 20 MP/s.
void CountMegapixels(benchmark::State& state, double pixelsPerIteration)
{
    state.counters["MP/s"] = benchmark::Counter(pixelsPerIteration * 1e-6 * static_cast<double>(state.iterations()),
                                                benchmark::Counter::kIsRate);
}

void BM_RecursiveGaussianBlur(benchmark::State& state)
{
    Image<float> tile = WorkingTile();
    NeverAborted abort;
    const double sigma = static_cast<double>(state.range(0));
    for (auto _ : state) {
        // The tile is not refilled between iterations, since that would be timed as well; whatever
        // one pass leaves in it is the input of the next.
        RecursiveGaussianBlur(tile, sigma, &abort, true, nullptr, 0.0, 1.0);
        benchmark::DoNotOptimize(tile.Data());
    }
    CountMegapixels(state, double(Edge) * Edge);
}
MEASURE(BM_RecursiveGaussianBlur)->Arg(1)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond)->UseRealTime();

// The blur of sigma 10 with its recursions in vectors of 2, 4 and 8 doubles (0, 1, 2):
// what the wider vectors of the processor bring.
void BM_RecursiveGaussianBlurVectors(benchmark::State& state)
{
    const auto vectors = static_cast<RecursionVectors>(state.range(0));
    // Tested before the tile is built and the kernel is called. SkipWithError only marks the run
    // and does not leave the function, so the return is needed to keep unsupported instructions
    // from being executed.
    if (!ProcessorHas(vectors)) {
        state.SkipWithError("the processor lacks these vectors");
        return;
    }
    Image<float> tile = WorkingTile();
    NeverAborted abort;
    for (auto _ : state) {
        RecursiveGaussianBlurWith(vectors, tile, 10.0, &abort, true, nullptr, 0.0, 1.0);
        benchmark::DoNotOptimize(tile.Data());
    }
    CountMegapixels(state, double(Edge) * Edge);
}
MEASURE(BM_RecursiveGaussianBlurVectors)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ApplyEdgeFalloff(benchmark::State& state)
{
    const bool darken = state.range(0) != 0;
    const float distortion = static_cast<float>(state.range(1));
    Image<float> tile = WorkingTile();
    NeverAborted abort;
    EdgeFalloffParams params;
    params.centerX = params.centerY = Edge / 2;
    // The reciprocal of half the edge, 1 / 1000: an offset of 1000 pixels from the centre to a
    // side, multiplied by it, gives 1.
    params.scaleX = params.scaleY = 1.0f / (Edge * 0.5f);
    params.feather = 0.2f;
    // Both directions use the same strength and differ in sign alone, so their timings can be
    // compared.
    params.amount = darken ? 0.6f : -0.6f;
    params.squareness = 0.35f;
    for (auto _ : state) {
        // The vignette step builds its fields for every tile, so they are part of the cost.
        NoiseField<float> distortX(false, 0, 0, 256, 11);
        NoiseField<float> distortY(false, 0, 0, 256, 12);
        // The two fields get the same settings apart from 11 and 12. The distortion argument is 8
        // or 0, and at 0 the fields are still built and passed on, so that case keeps their setup
        // cost.
        distortX.Initialize(400.0f, 400.0f, distortion, 11, 1.0f, true);
        distortY.Initialize(400.0f, 400.0f, distortion, 12, 1.0f, true);
        ApplyEdgeFalloff(tile, tile.Bounds(), distortX, distortY, params, nullptr, &abort);
        benchmark::DoNotOptimize(tile.Data());
    }
    CountMegapixels(state, double(Edge) * Edge);
}
MEASURE(BM_ApplyEdgeFalloff)
    ->ArgNames({"darken", "distortion"})
    ->ArgsProduct({{1, 0}, {8, 0}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_GrainNoise(benchmark::State& state)
{
    // Benchmark arguments are integers, so the size is passed in tenths: 15 becomes 1.5 and 40
    // becomes 4.0.
    const float grainSize = static_cast<float>(state.range(0)) / 10.0f;
    // Gathers the results across all iterations. Handing it to DoNotOptimize after the loop makes
    // them count as used, so the compiler cannot drop the evaluations.
    float sum = 0.0f;
    for (auto _ : state) {
        // Built once per tile by the grain step, then evaluated for every pixel.
        GrainSpectrum spectrum;
        BuildGrainPermutation(spectrum, 31);
        BuildGrainSpectrum(spectrum, grainSize, grainSize, 1.0f, 31, 0.5f, 1.0f, 0);
        for (int y = 0; y < Edge; ++y) {
            for (int x = 0; x < Edge; ++x) {
                // Left uninitialised: EvaluateGrainNoise has to write all three values before the
                // sum reads them.
                float noise[3];
                EvaluateGrainNoise(spectrum, static_cast<float>(x), static_cast<float>(y), noise);
                sum += noise[0] + noise[1] + noise[2];
            }
        }
    }
    benchmark::DoNotOptimize(sum);
    CountMegapixels(state, double(Edge) * Edge);
}
MEASURE(BM_GrainNoise)->ArgName("size_x10")->Arg(15)->Arg(40)->Unit(benchmark::kMillisecond)->UseRealTime();

// Same scheme as BM_GrainNoise, with the spectrum rebuilt in each iteration, but the evaluation
// returns one value per pixel instead of filling three.
void BM_DustNoise(benchmark::State& state)
{
    float sum = 0.0f;
    for (auto _ : state) {
        DustSpectrum spectrum;
        BuildDustSpectrum(spectrum, 8.0f, 30.0f, 1.0f, 5, 0.5f, 1.0f, 0);
        for (int y = 0; y < Edge; ++y) {
            for (int x = 0; x < Edge; ++x) {
                const float point[2] = {static_cast<float>(x), static_cast<float>(y)};
                sum += EvaluateDustNoise(spectrum, point);
            }
        }
    }
    benchmark::DoNotOptimize(sum);
    CountMegapixels(state, double(Edge) * Edge);
}
MEASURE(BM_DustNoise)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

MEASUREMENTS_MAIN()
