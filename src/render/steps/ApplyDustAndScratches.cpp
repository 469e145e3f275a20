#include "render/steps/ApplyDustAndScratches.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <type_traits>
#include <vector>

#include "imaging/model/ProgressRange.h"
#include "imaging/model/RandomNumberGenerator.h"
#include "parameters/ParameterAccessors.h"
#include "parameters/ParameterCodes.h"
#include "render/noise/DustNoiseBounds.h"
#include "render/noise/DustSpectrum.h"
#include "render/noise/DustSumGrid.h"
#include "render/noise/EvaluateDustNoise.h"
#include "render/pixels/ForEachPixel.h"
#include "render/steps/ApplyDustAndScratchesInternal.h"

namespace {

constexpr int AutomaticOctaves = 0;

// Factors of the look as it was tuned in single precision. Several lie a step or two
// away from the round number they stand for; they are kept exactly, so every render
// keeps its bytes.
// Speck size per "Dust Size" share: 0.1, one step high.
constexpr float SpeckSizePerDustSize = 0.10000001f;
// How much a sharper scratch keeps of its fine octaves, per scratch: 0.39, 0.41 (one step
// low) and 0.43.
constexpr float StreakPersistencePerSharpness[3] = {0.38999999f, 0.40999997f, 0.43f};
// The scratches' gains are divided by 0.15 as 1 - 0.85 gives it: two steps low.
constexpr float ScratchGainDivisor = 0.14999998f;
// Base angles of the three scratches: 0.15 pi (one step above the nearest float, as
// 0.15f * pi rounds), 0.35 pi and pi / 2.
constexpr float ScratchBaseAngles[3] = {0.47123894f, 1.0995574f, 1.5707964f};
// The warp's cells span the scratch width plus 0.6 (one step low) of 999 widths; the warp
// moves a point by 0.1 (one step low, as 0.4 - 0.3 gives it) of that size.
constexpr float WarpSizeShare = 0.59999996f;
constexpr float WarpAmplitudeShare = 0.099999994f;

// What the dirt reads of the parameters and the render, once per call.
struct DirtSettings
{
    template <typename T>
    explicit DirtSettings(const RenderContext<T>& context)
    {
        const ParameterMap& parameters = *context.parameters;
        scratchAmount = static_cast<float>(GetIntParameter(parameters, ParameterCodes::ScratchAmount));
        dustAmount = static_cast<float>(GetIntParameter(parameters, ParameterCodes::DustAmount));
        dustSize = static_cast<float>(GetIntParameter(parameters, ParameterCodes::DustSize));
        scratchLength = static_cast<float>(GetIntParameter(parameters, ParameterCodes::ScratchLength));
        seed = GetIntParameter(parameters, ParameterCodes::RandomSeed);
        longerSide = static_cast<float>(std::max(context.filterRect.Width(), context.filterRect.Height()));
        scale = static_cast<float>(context.inverseScale);
    }

    float dustAmount;
    float dustSize;
    float scratchAmount;
    float scratchLength;
    int seed;
    // Longer side of the filtered region at full size, and full-size pixels per pixel.
    float longerSide;
    float scale;
};

// Whether dust of these strengths leaves an 8-bit pixel as it was: it gains 0 and loses 0.
// (A 16-bit sample is still held to full scale by the darkening, a float one to 0..1.)
template <typename T>
bool DustLeavesAlone(float lightness, float darkness)
{
    return std::is_same_v<T, unsigned char> && lightness == 0.0f && darkness == 0.0f;
}

// Whether a scratch of this strength leaves an integer pixel as it was: it gains 0.
template <typename T>
bool ScratchLeavesAlone(float light)
{
    return std::is_integral_v<T> && light == 0.0f;
}

// Applies rule to every colour sample of a pixel.
template <typename T, typename Rule>
void ForEachColourSample(T* pixel, int colourChannels, Rule rule)
{
    for (int channel = 0; channel < colourChannels; ++channel)
        pixel[channel] = rule(pixel[channel]);
}

// A dust noise read at a band's pixels as they lie, unturned: each column's lattice
// axes are worked out once for the band, each row's once for the row, instead of at every
// pixel; they come out exactly as SumDustOctaves works them out. The columns' axes go
// into storage, which the caller keeps for the next band.
class UnturnedDustAxes
{
public:
    UnturnedDustAxes(const DustSpectrum& spectrum, int left, int right, std::vector<LatticeAxis<FloatLanes>>& storage)
        : spectrum(spectrum), left(left), octaves(spectrum.octaveCount), columns(storage)
    {
        columns.clear();
        columns.reserve(static_cast<std::size_t>((right - left + LaneCount - 1) / LaneCount * octaves));
        for (int x = left; x < right; x += LaneCount)
            for (int o = 0; o < octaves; ++o)
                columns.push_back(DustOctaveAxis(spectrum, 0, o, GroupColumns(x)));
    }

    // The axes of the group of pixels starting at column x (left plus whole groups), one
    // per octave.
    const LatticeAxis<FloatLanes>* Columns(int x) const
    {
        return columns.data() + static_cast<std::size_t>((x - left) / LaneCount * octaves);
    }

    // The axes of row y, one per octave: valid until the next call.
    const LatticeAxis<float>* Row(int y)
    {
        if (!rowKnown || y != rowY) {
            for (int o = 0; o < octaves; ++o)
                row[o] = DustOctaveAxis(spectrum, 1, o, static_cast<float>(y));
            rowKnown = true;
            rowY = y;
        }
        return row;
    }

private:
    const DustSpectrum& spectrum;
    int left;
    int octaves;
    std::vector<LatticeAxis<FloatLanes>>& columns;
    bool rowKnown = false;
    int rowY = 0;
    LatticeAxis<float> row[MaximumOctaves] = {};
};

template <typename T>
void DrawDust(const DirtSettings& settings, AbortTester* abortTester, ProgressUpdateSink* progress, Image<T>& tile)
{
    const float specks =
        settings.longerSide * (settings.dustSize * 0.01f * SpeckSizePerDustSize + 0.05f) / settings.scale;
    const float fine = 0.04f * specks;
    const float coarse = static_cast<float>(double(specks) * 0.3);
    RandomNumberGenerator generator(settings.seed);
    const float darkAmplitude = std::clamp(generator.NextFloat(0.1f) + 0.5f, 0.0f, 1.0f);

    DustSpectrum base;
    DustSpectrum light;
    DustSpectrum dark;
    BuildDustSpectrum(base, fine, fine, 1.0f, settings.seed + 1, 0.4f, 1.0f, AutomaticOctaves);
    BuildDustSpectrum(light, coarse, coarse, 0.8f, settings.seed + 3, 0.6f, 1.0f, 3);
    BuildDustSpectrum(dark, coarse, coarse, darkAmplitude, settings.seed + 2, 0.6f, 1.0f, 3);

    // Specks finer than a pixel weaken in proportion, so a small preview is not covered.
    const float threshold = DustSpeckThreshold(settings.dustAmount);
    const float gain = DustSpeckGain(settings.dustAmount, fine);
    // Most pixels carry no speck: where the level lies above what the speck noises can
    // reach, both strengths are 0 whatever those noises say, so they need not be evaluated.
    const float reach = std::max(light.amplitude, dark.amplitude);
    // Often the level's first octaves already lie so high that the octaves left cannot
    // bring it below reach; then the base's last octaves need not be summed either. The
    // level clamp(sum) + threshold stays at or above reach when the exact one does
    // (reach is a float), clamp(sum) >= min(sum, amplitude), and the octaves from o on
    // move the sum by at most DustOctavesReach(o); a margin of 1e-4 covers their roundings
    // and the limits' own. Only usable where the amplitude itself clears the limit.
    constexpr double Margin = 1e-4;
    const double lowestClearSum = static_cast<double>(reach) - static_cast<double>(threshold) + Margin;
    const bool clearable = static_cast<double>(base.amplitude) >= lowestClearSum;
    float clearAbove[MaximumOctaves];
    for (int o = 0; o < MaximumOctaves; ++o)
        clearAbove[o] = clearable ? static_cast<float>(lowestClearSum + DustOctavesReach(base, o)) : HUGE_VALF;
    const int colourChannels = tile.layout.colourChannels;
    struct Speck
    {
        FloatLanes lightness;
        FloatLanes darkness;
    };
    // The speck noises' cells span many groups: their corners mostly come from the caches.
    // (The base's cells are too fine for a cache to pay.)
    DustCornerCache lightCorners(light);
    DustCornerCache darkCorners(dark);
    // Each thread keeps its column tables from band to band.
    thread_local std::vector<LatticeAxis<FloatLanes>> columnStorage[3];
    const IntRect bounds = tile.Bounds();
    UnturnedDustAxes baseAxes(base, bounds.left, bounds.right, columnStorage[0]);
    UnturnedDustAxes lightAxes(light, bounds.left, bounds.right, columnStorage[1]);
    UnturnedDustAxes darkAxes(dark, bounds.left, bounds.right, columnStorage[2]);
    const auto speckAt = [&](int x, int y) {
        Speck speck{Splat<FloatLanes>(0.0f), Splat<FloatLanes>(0.0f)};
        FloatLanes sum;
        const bool complete = SumDustOctavesAlongRow(
            base, baseAxes.Columns(x), baseAxes.Row(y), sum,
            [&clearAbove](int done, const FloatLanes& partial) { return AllLanes(partial >= clearAbove[done]); },
            [&base](int, const LatticeCell<FloatLanes>& cell) { return DustCornersOf(base, cell); });
        if (!complete)
            return speck;
        const FloatLanes level = Clamp(sum, -base.amplitude, base.amplitude) + threshold;
        const IntLanes within = level < reach;
        if (AnyLane(within)) {
            const FloatLanes zero = Splat<FloatLanes>(0.0f);
            const FloatLanes lightNoise =
                EvaluateDustNoiseAlongRow(light, lightAxes.Columns(x), lightAxes.Row(y), lightCorners);
            const FloatLanes darkNoise =
                EvaluateDustNoiseAlongRow(dark, darkAxes.Columns(x), darkAxes.Row(y), darkCorners);
            speck.lightness = within ? Clamp((lightNoise - level) * gain, 0.0f, 1.0f) : zero;
            speck.darkness = within ? Clamp((darkNoise - level) * gain, 0.0f, 1.0f) : zero;
        }
        return speck;
    };
    ForEachPixelGroup(tile, abortTester, progress, speckAt, [&](T* pixel, const Speck& speck, int lane) {
        const float lightness = speck.lightness[lane];
        const float darkness = speck.darkness[lane];
        // Most pixels carry no speck.
        if (DustLeavesAlone<T>(lightness, darkness))
            return;
        ForEachColourSample(pixel, colourChannels, [lightness](T v) { return DustSampleRule<T>::Lighten(v, lightness); });
        ForEachColourSample(pixel, colourChannels, [darkness](T v) { return DustSampleRule<T>::Darken(v, darkness); });
    });
}

ScratchShapes DrawScratchShapes(RandomNumberGenerator& generator, float width, float lengthShare)
{
    ScratchShapes shape;
    float shortest = 7.0f * width;
    shape.length[0] = (static_cast<float>(generator.NextIntInRange(10, 40)) * width - shortest) * lengthShare + shortest;
    shape.width[0] = generator.NextFloatInRange(0.5f, 1.5f) * width;
    shape.length[1] = (static_cast<float>(generator.NextIntInRange(20, 40)) * width - shortest) * lengthShare + shortest;
    shape.width[1] = generator.NextFloatInRange(0.5f, 1.5f) * width;
    shortest = shortest + (static_cast<float>(generator.NextIntInRange(40, 50)) * width - shortest) * lengthShare;
    shape.length[2] = shortest;
    shape.width[2] = generator.NextFloatInRange(0.8f, 1.0f) * width;
    return shape;
}

// Pixels apart of the grid on which the scratches' warps are evaluated exactly, to
// estimate them at the pixels between: the warp's cells span thousands of pixels, so the
// estimates miss by far less than a pixel.
constexpr int WarpGridStep = 8;

// One of the three scratches: a long, thin noise streak along a rotated axis, wobbled
// sideways by a broad warp noise.
struct Scratch
{
    DustSpectrum streak;
    DustSpectrum warp;
    PointRotation rotation{0.0f};
    float offset = 0.0f;
    float gain = 0.0f;
    // Where the streak's sum after o octaves lies at or below giveUp[o], the octaves left
    // cannot lift it past the threshold: see SetThreshold.
    float giveUp[MaximumOctaves] = {};
    // The same limits for a sum at a point whose warp was estimated, after o octaves
    // (o = octaveCount for the whole sum): see SetEstimateLimits.
    float clearBelow[MaximumOctaves + 1] = {};

    static constexpr float Threshold = 0.3f;
    // The rounding of the limits and the reach's own roundings (see SetThreshold).
    static constexpr double Margin = 1e-4;

    // Whether the scratch can be skipped where its sum stays low: see SetThreshold.
    bool Usable() const
    {
        return gain > 0.0f && -static_cast<double>(streak.amplitude) <= FinalLimit();
    }

    double FinalLimit() const { return static_cast<double>(Threshold) - static_cast<double>(offset) - Margin; }

    // The strength is 0 wherever n = clamp(sum) + offset <= Threshold, because (n -
    // Threshold) x gain is then 0 or below and the clamp gives +0, the same +0 a full sum
    // would give. clamp(sum) <= max(sum, -amplitude), and the rounded n stays at or below
    // the (representable) threshold when the exact one does, so a final sum at or below
    // Threshold - offset suffices (when -amplitude is too). The octaves from o on move
    // the sum by at most DustOctavesReach(o); their few roundings, and the rounding of the
    // limits to float, by far less than the margin of 1e-4. Needs the spectrum, offset and
    // gain set first.
    void SetThreshold()
    {
        const bool usable = Usable();
        for (int o = 0; o < MaximumOctaves; ++o)
            giveUp[o] = usable ? static_cast<float>(FinalLimit() - DustOctavesReach(streak, o)) : -HUGE_VALF;
    }

    // The exact point's streak is read at (p, q + w x warpScale), w the warp there; an
    // estimated point's at (p, q + e x warpScale), e an estimate of w. With the two within
    // shift pixels of each other along y, and coordinates within largestX and largestY, the
    // two single-precision sums after o octaves lie at most the sum's change over shift plus
    // each sum's own error apart: an estimated sum that far below giveUp[o], or below the
    // final limit once complete, tells that the exact one is 0 too. Needs SetThreshold first.
    void SetEstimateLimits(double shift, double largestX, double largestY)
    {
        const bool usable = Usable();
        for (int o = 1; o <= streak.octaveCount; ++o) {
            const double limit = o < streak.octaveCount ? static_cast<double>(giveUp[o]) : FinalLimit();
            const double apart = DustSumSlopeY(streak, o) * shift + 2.0 * DustSumError(streak, o, largestX, largestY, 0.0);
            const double clear = limit - apart;
            float rounded = static_cast<float>(clear);
            if (static_cast<double>(rounded) > clear)
                rounded = std::nextafter(rounded, -HUGE_VALF);
            clearBelow[o] = usable ? rounded : -HUGE_VALF;
        }
    }

    // Whether the strength is surely 0 at every lane of the group, told from the streak at
    // the turned point shifted by the estimated warp.
    bool SurelyClear(const FloatLanes point[2], FloatLanes warpEstimate, float warpScale,
                     DustCornerCache& streakCorners) const
    {
        const FloatLanes shifted = point[1] + Clamp(warpEstimate, -warp.amplitude, warp.amplitude) * warpScale;
        bool clear = false;
        FloatLanes sum;
        const bool complete = SumDustOctaves(
            streak, point[0], shifted, sum,
            [this, &clear](int done, const FloatLanes& partial) {
                // One octave hardly ever lies far enough below its limit for the rest; its
                // test costs more than the few octaves it saves.
                if (done < 2)
                    return false;
                clear = AllLanes(partial <= clearBelow[done]);
                return clear;
            },
            streakCorners);
        return clear || (complete && AllLanes(sum <= clearBelow[streak.octaveCount]));
    }

    // The warp's cells are far wider than a group of pixels, and the streak's coarse
    // ones too, so their corners mostly come from the caches (one per spectrum). Where
    // the streak at the estimated warp already tells that the strength is 0, the warp
    // itself is not evaluated.
    FloatLanes Strength(FloatLanes x, FloatLanes y, float warpScale, FloatLanes warpEstimate,
                        DustCornerCache& warpCorners, DustCornerCache& streakCorners) const
    {
        FloatLanes point[2] = {x, y};
        RotatePoint(point, rotation);
        if (SurelyClear(point, warpEstimate, warpScale, streakCorners))
            return Splat<FloatLanes>(0.0f);
        point[1] += EvaluateDustNoise(warp, point[0], point[1], warpCorners) * warpScale;
        FloatLanes sum;
        const bool complete = SumDustOctaves(
            streak, point[0], point[1], sum,
            [this](int done, const FloatLanes& partial) { return AllLanes(partial <= giveUp[done]); },
            streakCorners);
        if (!complete)
            return Splat<FloatLanes>(0.0f);
        const FloatLanes n = Clamp(sum, -streak.amplitude, streak.amplitude) + offset;
        return Clamp((n - Threshold) * gain, 0.0f, 1.0f);
    }
};

// The largest distance from the origin, x and y summed, of the pixels of tile and the warp
// grid's points around them: a bound of every turned coordinate.
double LargestTurnedCoordinate(const IntRect& tile)
{
    const auto farthest = [](int a, int b) { return std::max(std::abs(static_cast<double>(a)), std::abs(static_cast<double>(b))); };
    return farthest(tile.left, tile.right) + farthest(tile.top, tile.bottom) + 2.0 * (WarpGridStep + LaneCount);
}

template <typename T>
void DrawScratches(const DirtSettings& settings, AbortTester* abortTester, ProgressUpdateSink* progress, Image<T>& tile)
{
    const float amount = settings.scratchAmount * 0.01f;
    const float strengthGain = 0.5f * amount + 0.3f;
    const float length = settings.scratchLength * 0.01f;
    const float size = settings.longerSide * (settings.dustSize * 0.01f * 0.024f + 0.006f) / settings.scale;
    const float sharpness = std::clamp(size / 18.0f, 0.0f, 1.0f);
    const float width = std::max(3.0f, size);
    const int seed = settings.seed;

    // The shapes and then the offsets come from one generator, in this order.
    RandomNumberGenerator shapes(seed);
    const ScratchShapes shape = DrawScratchShapes(shapes, width, length);
    Scratch scratches[3];
    float persistence[3];
    for (int i = 0; i < 3; ++i)
        persistence[i] = sharpness * StreakPersistencePerSharpness[i] + 0.3f;
    for (int i = 0; i < 3; ++i)
        BuildDustSpectrum(scratches[i].streak, shape.length[i], shape.width[i], 0.5f, seed + i, persistence[i], 1.0f,
                          AutomaticOctaves);
    const float strengthScale = static_cast<float>((sharpness * 0.7f + 0.3f) * double(std::min(shape.length[0], 1.0f)));

    const float visibility = 0.06f * amount - 0.05f;
    scratches[0].offset = shapes.NextFloatInRange(0.8f, 1.5f) * visibility;
    scratches[1].offset = shapes.NextFloatInRange(0.8f, 1.4f) * visibility;
    scratches[2].offset = shapes.NextFloatInRange(0.8f, 1.3f) * visibility;
    scratches[0].gain = 0.46f * strengthGain / ScratchGainDivisor;
    scratches[1].gain = 0.69f * strengthGain / ScratchGainDivisor;
    scratches[2].gain = 0.91f * strengthGain / ScratchGainDivisor;
    for (Scratch& scratch : scratches)
        scratch.SetThreshold();

    RandomNumberGenerator angles(seed);
    scratches[0].rotation = PointRotation(angles.NextFloatInRange(0.9f, 1.1f) * 2.0f * ScratchBaseAngles[0]);
    scratches[1].rotation = PointRotation(angles.NextFloatInRange(0.9f, 1.1f) * 2.0f * ScratchBaseAngles[1]);
    scratches[2].rotation = PointRotation(angles.NextFloatInRange(1.0f, 1.05f) * 2.0f * ScratchBaseAngles[2]);

    const float warpSize = width + (1000.0f * width - width) * WarpSizeShare;
    const float warpScale = WarpAmplitudeShare * warpSize;
    BuildDustSpectrum(scratches[0].warp, warpSize, warpSize, 0.3f, seed + 3, 1.0f, 1.0f, AutomaticOctaves);
    BuildDustSpectrum(scratches[1].warp, 0.9f * warpSize, 0.9f * warpSize, 0.4f, seed + 4, 1.0f, 1.0f, AutomaticOctaves);
    BuildDustSpectrum(scratches[2].warp, 0.8f * warpSize, 0.8f * warpSize, 0.35f, seed + 5, 1.0f, 1.0f, AutomaticOctaves);

    // The warps are estimated from a coarse grid; how far an estimate can miss decides how
    // far below its limits the streak at the estimated point must stay. Rounding when the
    // point is turned and shifted adds a few units in the last place of its coordinates.
    const IntRect bounds = tile.Bounds();
    const double largest = LargestTurnedCoordinate(bounds);
    constexpr double Rounding = 1.0 / (1 << 24);
    std::vector<DustSumGrid> warpGrids;
    warpGrids.reserve(3);
    for (Scratch& scratch : scratches) {
        warpGrids.emplace_back(scratch.warp, scratch.rotation.cosine, scratch.rotation.sine, bounds.left, bounds.right,
                               WarpGridStep);
        const double reach = std::fabs(static_cast<double>(scratch.warp.amplitude) * warpScale);
        const double warpError =
            warpGrids.back().Error()
            + DustSumError(scratch.warp, scratch.warp.octaveCount, largest, largest, 4.0 * Rounding * largest);
        const double shift = std::fabs(static_cast<double>(warpScale)) * warpError + 8.0 * Rounding * (largest + reach);
        scratch.SetEstimateLimits(shift, largest, largest + reach);
    }

    const int colourChannels = tile.layout.colourChannels;
    DustCornerCache streakCorners[3] = {DustCornerCache(scratches[0].streak), DustCornerCache(scratches[1].streak),
                                        DustCornerCache(scratches[2].streak)};
    DustCornerCache warpCorners[3] = {DustCornerCache(scratches[0].warp), DustCornerCache(scratches[1].warp),
                                      DustCornerCache(scratches[2].warp)};
    const float* warpEstimates[3] = {};
    int estimatedRow = bounds.top - 1;
    const auto strength = [&](int x, int y) {
        if (y != estimatedRow) {
            for (int i = 0; i < 3; ++i)
                warpEstimates[i] = warpGrids[static_cast<std::size_t>(i)].Row(y);
            estimatedRow = y;
        }
        const FloatLanes columns = GroupColumns(x);
        const FloatLanes row = Splat<FloatLanes>(static_cast<float>(y));
        FloatLanes estimates[3];
        for (int i = 0; i < 3; ++i)
            std::memcpy(&estimates[i], warpEstimates[i] + (x - bounds.left), sizeof(FloatLanes));
        // Where scratches cross, each adds to what the ones before left uncovered.
        FloatLanes covered =
            scratches[0].Strength(columns, row, warpScale, estimates[0], warpCorners[0], streakCorners[0]);
        covered = covered
                  + (1.0f - covered)
                        * scratches[1].Strength(columns, row, warpScale, estimates[1], warpCorners[1], streakCorners[1]);
        covered = covered
                  + (1.0f - covered)
                        * scratches[2].Strength(columns, row, warpScale, estimates[2], warpCorners[2], streakCorners[2]);
        return Clamp(covered, 0.0f, 1.0f) * strengthScale;
    };
    ForEachPixelGroup(tile, abortTester, progress, strength, [&](T* pixel, const FloatLanes& lightness, int lane) {
        const float light = lightness[lane];
        // Most pixels lie on no scratch.
        if (ScratchLeavesAlone<T>(light))
            return;
        ForEachColourSample(pixel, colourChannels, [light](T v) { return DustSampleRule<T>::Lighten(v, light); });
    });
}

} // namespace

ScratchShapes ShapeScratches(int seed, float width, float lengthShare)
{
    RandomNumberGenerator generator(seed);
    return DrawScratchShapes(generator, width, lengthShare);
}

template <typename T>
void ApplyDustAndScratches(const RenderContext<T>& context, ProgressUpdateSink* progress, Image<T>& tile)
{
    ApplyDustAndScratchesWith(WidestVectorInstructions(), context, progress, tile);
}

template <typename T>
void ApplyDustAndScratchesWith(VectorInstructions instructions, const RenderContext<T>& context,
                               ProgressUpdateSink* progress, Image<T>& tile)
{
    const DirtSettings settings(context);

    // Each pass takes half the bar when both run, the whole bar when it runs alone.
    ProgressRange dustProgress(progress, 0.0, settings.scratchAmount != 0.0f ? 0.5 : 1.0);
    ProgressRange scratchProgress(progress, settings.dustAmount != 0.0f ? 0.5 : 0.0, 1.0);
    ProgressUpdateSink* dustSink = progress ? &dustProgress : nullptr;
    ProgressUpdateSink* scratchSink = progress ? &scratchProgress : nullptr;
    // The noises' lanes are evaluated with the widest instructions at hand; every version
    // gives the same samples.
    if (settings.dustAmount > 1e-7f)
        RunWithVectorInstructions(instructions, [&] { DrawDust(settings, context.abortTester, dustSink, tile); });
    if (settings.scratchAmount > 1e-7f)
        RunWithVectorInstructions(instructions,
                                  [&] { DrawScratches(settings, context.abortTester, scratchSink, tile); });
}

template void ApplyDustAndScratches(const RenderContext<unsigned char>&, ProgressUpdateSink*, Image<unsigned char>&);
template void ApplyDustAndScratches(const RenderContext<unsigned short>&, ProgressUpdateSink*, Image<unsigned short>&);
template void ApplyDustAndScratches(const RenderContext<float>&, ProgressUpdateSink*, Image<float>&);
template void ApplyDustAndScratchesWith(VectorInstructions, const RenderContext<unsigned char>&, ProgressUpdateSink*,
                                        Image<unsigned char>&);
template void ApplyDustAndScratchesWith(VectorInstructions, const RenderContext<unsigned short>&, ProgressUpdateSink*,
                                        Image<unsigned short>&);
template void ApplyDustAndScratchesWith(VectorInstructions, const RenderContext<float>&, ProgressUpdateSink*,
                                        Image<float>&);
