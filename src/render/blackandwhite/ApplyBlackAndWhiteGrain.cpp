/*
 * Adds seeded fractal noise to the first channel of the working image, in place. The tone settings
 * are read first and can end the call before any noise is built. The field is then prepared in
 * order (constructed, initialised, given its octave weights), and each row combines its own
 * lattice position with the shared column positions.
 */
#include "render/blackandwhite/ApplyBlackAndWhiteGrain.h"

#include <cstddef>
#include <vector>

#include "render/noise/FBMField.h"
#include "render/pixels/ForEachPixel.h"
#include "render/steps/GrainTones.h"

namespace {

constexpr int GradientCount = 256;
// Each octave weighs half the one before.
constexpr float OctavePersistence = 0.5f;

} // namespace

template <typename T>
void ApplyBlackAndWhiteGrain(const RenderContext<T>& context, ProgressUpdateSink* progress, Image<float>& work)
{
    const GrainTones tones(context);
    if (!tones.Any())
        return;
    const float shadows = tones.shadows;
    const float midtones = tones.midtones;
    const float highlights = tones.highlights;
    const float gain = GrainBrightnessScale(tones.roughness);
    const GrainRoughnessCurve roughen(tones.roughness);

    const int seed = context.randomSeed;
    FBMField<float> field(false, 0, 0, GradientCount, seed);
    field.Initialize(tones.grainSize, tones.grainSize, 1.0f, seed, 1.0f, true);
    field.SetOctaves(OctavePersistence);

    // Every row crosses the same columns: their lattice positions are worked out once.
    const IntRect bounds = work.Bounds();
    // Entries are indexed from the tile's left edge but computed from the picture's x, so a column
    // gets the same noise whichever tile holds it.
    std::vector<FBMField<float>::OctaveAxes> columns(static_cast<std::size_t>(bounds.Width()));
    for (int x = bounds.left; x < bounds.right; ++x)
        columns[static_cast<std::size_t>(x - bounds.left)] = field.ColumnAxes(static_cast<float>(x));

    ForEachRow(work, context.abortTester, progress, [&](float* grey, int y) {
        const FBMField<float>::OctaveAxes row = field.RowAxes(static_cast<float>(y));
        for (const FBMField<float>::OctaveAxes& column : columns) {
            const float v = grey[0];
            // The weight comes from the grey before noise is added, so the grain cannot influence
            // its own strength.
            const float amount = GrainToneWeight(shadows, midtones, highlights, v);
            const float noise = roughen(field.Fractal(column, row));
            // With v 0.5, amount 0.2, gain 1 and noise -0.5 the grey becomes 0.4; with v 0.95 and
            // noise 0.5 it reaches 1.05 and is held at 1.
            const float grained = v + amount * gain * noise;
            // Written so that a NaN becomes 0.
            grey[0] = grained >= 0.0f ? (grained < 1.0f ? grained : 1.0f) : 0.0f;
            grey += work.pixelStride;
        }
    });
}

template void ApplyBlackAndWhiteGrain(const RenderContext<unsigned char>&, ProgressUpdateSink*, Image<float>&);
template void ApplyBlackAndWhiteGrain(const RenderContext<unsigned short>&, ProgressUpdateSink*, Image<float>&);
template void ApplyBlackAndWhiteGrain(const RenderContext<float>&, ProgressUpdateSink*, Image<float>&);
