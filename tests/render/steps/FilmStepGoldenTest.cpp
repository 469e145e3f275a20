/*
 * Runs the image steps and the noise kernels on fixed input and compares a 64-bit hash of what
 * they produce with a recorded one. For a step, a StepCase supplies the bounds, layout and
 * parameters; a context is built from them, Picture fills the tile, the step rewrites it in place
 * and HashOf reduces it to one number. RunCase does this for one sample type and returns the hash,
 * while ExpectFloatStep walks a table of float cases and compares for itself. The kernels skip the
 * image and go through HashNoise. The step hashes also depend on Picture and the harness, so
 * editing those shared helpers can shift them with no step changed.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <type_traits>

#include "parameters/ParameterCodes.h"
#include "render/FilmStepHarness.h"
#include "render/noise/DustSpectrum.h"
#include "render/noise/EvaluateDustNoise.h"
#include "render/noise/EvaluateGrainNoise.h"
#include "render/noise/GrainSpectrum.h"
#include "render/noise/NoiseField.h"
#include "render/steps/ApplyBlurSharpenAndHalation.h"
#include "render/steps/ApplyDustAndScratches.h"
#include "render/steps/ApplyGrain.h"
#include "render/steps/ApplyVignette.h"

// The exact bytes every pixel-heavy step writes, pinned as hashes. The steps'
// arithmetic is tuned for speed (hoisted invariants, vector lanes, work skipped
// where it provably cannot change a sample); every such change must leave each
// written byte as it was, so renders stay reproducible across versions. A
// mismatch here means an output changed.

namespace {

using namespace ParameterCodes;

constexpr PixelLayout GreyLayout{4, 1, false, 1, 1, 1};
// Alpha is stored before the colours here, so a step that took the first sample of a pixel for a
// colour would produce a different hash.
constexpr PixelLayout AlphaFirstLayout{0, 3, true, 1, 0, 4};

// 64-bit FNV-1a over a byte range, continuing from hash.
std::uint64_t Fnv1a(const void* bytes, std::size_t size, std::uint64_t hash = 14695981039346656037ull)
{
    // Unsigned char may alias any object, and it keeps each byte in 0 to 255, so the xor below
    // touches only the low eight bits of the hash.
    const unsigned char* byte = static_cast<const unsigned char*>(bytes);
    // The product wraps modulo 2^64, which is well defined for an unsigned type. A size of zero
    // returns the hash it was given.
    for (std::size_t i = 0; i < size; ++i)
        hash = (hash ^ byte[i]) * 1099511628211ull;
    return hash;
}

// Feeds the bounds and then the rows from top to bottom into one running hash. The samples go in
// as they lie in memory, so the recorded values hold for one byte order and one float format.
template <typename T> std::uint64_t HashOf(const Image<T>& image)
{
    const IntRect bounds = image.Bounds();
    // Counts all channels, so a step that disturbs alpha is caught as well. A float tile 131
    // pixels wide with 4 samples a pixel gives 131 * 4 * 4 = 2096 bytes a row.
    const std::size_t rowBytes = std::size_t(bounds.Width()) * image.layout.totalChannels * sizeof(T);
    // Starting from the bounds makes two tiles with equal samples but different positions hash
    // differently. Hashing the raw object needs IntRect to stay plain numbers without padding.
    std::uint64_t hash = Fnv1a(&bounds, sizeof(bounds));
    // Each row is addressed on its own, so bytes between the end of one row and the start of the
    // next, if an image has them, stay out of the hash.
    for (int y = bounds.top; y < bounds.bottom; ++y)
        hash = Fnv1a(image.PixelAddress(bounds.left, y), rowBytes, hash);
    return hash;
}

std::string Hex(std::uint64_t value)
{
    // Room for "0x", sixteen digits and the terminating zero: 2 + 16 + 1 = 19. Comparing this text
    // instead of the numbers makes a failed check print the hash in the form the tables use.
    char text[19];
    std::snprintf(text, sizeof(text), "0x%016llx", static_cast<unsigned long long>(value));
    return text;
}

// A case's parameters on top of the declared defaults.
ParameterMap Settings(std::initializer_list<std::pair<int, QVariant>> values)
{
    return FilmDefaults(values);
}

// The optics hashes were recorded with nothing but each case's own parameters set, so the
// grain size that a faint or pushed blur borrows reads as unset there (one pixel). Those
// cases keep that start, and with it their hashes.
ParameterMap OnlySettings(std::initializer_list<std::pair<int, QVariant>> values)
{
    ParameterMap parameters;
    for (const auto& value : values)
        parameters.insert(value.first, value.second);
    return parameters;
}

// The test picture over rect in any layout and sample type: the float picture's
// colour samples (scaled to full scale and rounded for integers), alpha
// varying, and a band of exactly grey pixels (the grain gives those a drawn
// hue).
template <typename T> Image<T> Picture(const IntRect& rect, const PixelLayout& layout)
{
    // White is 255 in 8 bits but 32768, not 65535, in 16 bits. A sample of 0.5 becomes
    // lround(127.5) = 128 in the first and 16384 in the second.
    const double fullScale = std::is_same_v<T, float> ? 1.0 : (sizeof(T) == 1 ? 255.0 : 32768.0);
    // Every sample type starts from the same float picture, so the types differ only by scaling
    // and rounding.
    const Image<float> rgb = MakeTestPicture(rect);
    Image<T> picture(layout, rect);
    const int first = layout.FirstColourIndex();
    for (int y = rect.top; y < rect.bottom; ++y)
        for (int x = rect.left; x < rect.right; ++x) {
            const float* source = rgb.PixelAddress(x, y);
            T* pixel = picture.PixelAddress(x, y);
            // Counted from the tile's own top, so rows 3, 20, 37 and so on are grey wherever the
            // tile lies. The difference cannot be negative, which keeps the remainder right for
            // tiles that start above zero.
            const bool grey = (y - rect.top) % 17 == 3;
            for (int channel = 0; channel < layout.colourChannels; ++channel) {
                // Copying one source sample into each colour channel makes them exactly equal,
                // which averaging or converting might miss by a rounding error.
                const double v = grey ? source[1] : source[channel];
                pixel[first + channel] =
                    std::is_same_v<T, float> ? static_cast<T>(v) : static_cast<T>(std::lround(v * fullScale));
            }
            // For coordinates from zero up, the remainder runs from 0 to 10 and alpha goes from
            // nothing to full scale in tenths. Unlike the colours it is cut off, not rounded: one
            // tenth in 8 bits is 25.5 and is stored as 25.
            if (layout.hasAlpha)
                pixel[layout.AlphaIndex()] = static_cast<T>(fullScale * ((x * 3 + y) % 11) / 10.0);
        }
    return picture;
}

// One row of a table: what to render, how, and the hash expected. The fields are filled by
// position, so a new field in the middle would shift the initialisers of every table.
struct StepCase
{
    const char* name;
    // The whole picture at full size, and the tile worked on (render scale).
    IntRect picture;
    IntRect tile;
    // Full-size pixels to one pixel of the render. At 20.0 the tile 301 pixels wide spans 6020
    // pixels of the picture's width.
    double inverseScale;
    PixelLayout layout;
    ParameterMap parameters;
    // Per sample type (8-bit, 16-bit, float) for the dust step; the working-image
    // steps only ever see floats and give one.
    std::uint64_t hashes[3];
};

// Uses T for both the context and the tile, and returns the hash so that the caller can say which
// sample type failed. T has to be named in the call, because it cannot be deduced from a lambda
// passed as std::function.
template <typename T>
std::uint64_t RunCase(const StepCase& c, const std::function<void(const RenderContext<T>&, Image<T>&)>& step)
{
    // A local copy leaves the table's case untouched. It and the abort object are declared before
    // the context, so both outlive it and the call to the step.
    ParameterMap parameters = c.parameters;
    NeverAborts never;
    const RenderContext<T> context = MakeStepContext<T>(c.picture, parameters, never, c.inverseScale, 23);
    Image<T> tile = Picture<T>(c.tile, c.layout);
    // The step overwrites its tile, so the samples to compare with have to be copied first.
    const Image<T> before = CopyOf(tile);
    step(context, tile);
    // A case that changes nothing pins nothing.
    EXPECT_FALSE(SameSamples(before, tile)) << c.name;
    // The check above does not stop the test, so a step that did nothing still has its hash
    // returned and compared.
    return HashOf(tile);
}

// Only these bounds reach the context; Picture allocates pixels for the tile alone, so a picture
// this large costs no memory here.
const IntRect Large(0, 0, 6000, 4000);

// Dust and scratches work on the final samples of every type; the others on the
// float working image, whatever the render's type.
TEST(FilmStepGolden, DustAndScratchesBytesStayPut)
{
    // Most widths here are odd, so rows do not divide evenly into vector lanes: 3097 - 2900 = 197
    // is 24 groups of eight and 5 pixels over. The tile from 20 to 23 is three pixels wide and so
    // has no full group of four. Each row's three hashes stand in the order 8-bit, 16-bit, float.
    const StepCase cases[] = {
        {"dust", Large, IntRect(2900, 1700, 3097, 1803), 1.0, RgbLayout,
            Settings({{DustAmount, 60}, {DustSize, 33}, {RandomSeed, 5}}),
            {0x0e3b505b032f22aaull, 0xd2a32d3337e5942dull, 0xef67ebf6c87a83bcull}},
        {"heavy fine dust", Large, IntRect(11, 7, 180, 93), 1.0, RgbLayout,
            Settings({{DustAmount, 100}, {DustSize, 0}, {RandomSeed, -3}}),
            {0x028352195456ee6dull, 0x1a89d64d01247056ull, 0x3d6151c391f23b24ull}},
        {"narrower than a group of pixels", Large, IntRect(20, 7, 23, 93), 1.0, RgbLayout,
            Settings({{DustAmount, 100}, {DustSize, 0}, {ScratchAmount, 100},
                {RandomSeed, -3}}),
            {0x1af7a20924836400ull, 0x9ca0df82d0fbd385ull, 0x52c87a9b9f72d6f4ull}},
        {"dust in a small preview", Large, IntRect(0, 0, 301, 203), 20.0, RgbLayout,
            Settings({{DustAmount, 80}, {DustSize, 90}, {RandomSeed, 2}}),
            {0x73c3ce8b9bf5673full, 0x475b50476086007bull, 0x7eb32a7001960cfcull}},
        {"scratches", Large, IntRect(1203, 51, 1390, 150), 1.0, RgbLayout,
            Settings({{ScratchAmount, 70}, {DustSize, 33}, {ScratchLength, 59},
                {RandomSeed, 5}}),
            {0x45958c3c5e58fecdull, 0x4a7b1099deb17fe8ull, 0x83d0af52757a61b5ull}},
        {"short thin scratches in a preview", Large, IntRect(40, 30, 233, 161), 8.0, RgbLayout,
            Settings({{ScratchAmount, 100}, {DustSize, 0}, {ScratchLength, 0},
                {RandomSeed, 9}}),
            {0x0d300891c956bd2bull, 0x8642ca6f7d7dbb52ull, 0x0051b942d2f34de7ull}},
        {"dust and scratches", Large, IntRect(1801, 1230, 1990, 1321), 1.0, RgbLayout,
            Settings({{DustAmount, 60}, {DustSize, 33}, {ScratchAmount, 60},
                {ScratchLength, 59}, {RandomSeed, 5}}),
            {0x08c21b2353d7f3e7ull, 0xe6b12bea326c6ebeull, 0x249c551e08a67457ull}},
        {"grey", Large, IntRect(77, 3900, 270, 4000), 1.5, GreyLayout,
            Settings({{DustAmount, 90}, {DustSize, 60}, {ScratchAmount, 40},
                {ScratchLength, 100}, {RandomSeed, 1}}),
            {0x0153883465723697ull, 0x6c884b53cf26ccfcull, 0xb6c4e54f200dbd7bull}},
        {"alpha first", Large, IntRect(5800, 3801, 6000, 3900), 1.0, AlphaFirstLayout,
            Settings({{DustAmount, 75}, {DustSize, 10}, {ScratchAmount, 80},
                {ScratchLength, 30}, {RandomSeed, 4}}),
            {0x7db95a762af2ef99ull, 0xd30b9d8cc6b665dcull, 0x8ef4cbe7ca5f2d90ull}},
        // Scratches are sparse: tiles large enough to cross several, where most pixels are
        // decided from the warp's estimate and the few near a scratch exactly.
        {"scratches across a large tile", Large, IntRect(2400, 1500, 3040, 1900), 1.0, RgbLayout,
            Settings({{ScratchAmount, 60}, {DustSize, 33}, {ScratchLength, 59}, {RandomSeed, 1234}}),
            {0x1a2661f722e38ed4ull, 0x90aad4989be20cd4ull, 0x4697936500b23295ull}},
        {"long broad scratches", Large, IntRect(-3, 2990, 637, 3390), 1.0, RgbLayout,
            Settings({{ScratchAmount, 100}, {DustSize, 90}, {ScratchLength, 100}, {RandomSeed, 3}}),
            {0xa1f7f1dc9237c7cbull, 0x2308cbe38b7a2bebull, 0x282fd78849832b38ull}},
        {"scratches in a reduced render", Large, IntRect(0, 0, 600, 400), 4.0, RgbLayout,
            Settings({{ScratchAmount, 45}, {DustSize, 60}, {ScratchLength, 20}, {RandomSeed, 12}}),
            {0xa3461ea5db08011full, 0x6a65b36b4a13a598ull, 0x6b0a90a8d58e21a3ull}},
    };
    for (const StepCase& c : cases) {
        // The order must match that of StepCase::hashes. The lambdas are generic because the
        // context and tile types change with each call.
        const std::uint64_t hashes[3] = {
            RunCase<unsigned char>(
                c, [](const auto& context, auto& tile) { ApplyDustAndScratches(context, nullptr, tile); }),
            RunCase<unsigned short>(
                c, [](const auto& context, auto& tile) { ApplyDustAndScratches(context, nullptr, tile); }),
            RunCase<float>(c, [](const auto& context, auto& tile) { ApplyDustAndScratches(context, nullptr, tile); }),
        };
        // All three are expectations, not assertions, so one run reports each sample type that
        // changed and still goes on to the remaining cases.
        EXPECT_EQ(Hex(hashes[0]), Hex(c.hashes[0])) << c.name << " (8-bit)";
        EXPECT_EQ(Hex(hashes[1]), Hex(c.hashes[1])) << c.name << " (16-bit)";
        EXPECT_EQ(Hex(hashes[2]), Hex(c.hashes[2])) << c.name << " (float)";
    }
}

// Runs a table of cases through a step that works on a float tile while its context is typed for
// an 8-bit render. It takes a pointer range so that tables of different lengths can share it. Only
// hashes[0] is read; the two entries a row leaves out are zero and are not compared.
void ExpectFloatStep(const StepCase* begin, const StepCase* end,
    const std::function<void(const RenderContext<unsigned char>&, Image<float>&)>& step)
{
    for (const StepCase* c = begin; c != end; ++c) {
        ParameterMap parameters = c->parameters;
        NeverAborts never;
        // The context's sample type and the tile's differ on purpose here, whereas RunCase keeps
        // them equal. The 23 is the same value RunCase passes, and it has to stay fixed for the
        // hashes to hold.
        const RenderContext<unsigned char> context =
            MakeStepContext<unsigned char>(c->picture, parameters, never, c->inverseScale, 23);
        Image<float> tile = Picture<float>(c->tile, c->layout);
        const Image<float> before = CopyOf(tile);
        step(context, tile);
        EXPECT_FALSE(SameSamples(before, tile)) << c->name;
        EXPECT_EQ(Hex(HashOf(tile)), Hex(c->hashes[0])) << c->name;
    }
}

TEST(FilmStepGolden, GrainBytesStayPut)
{
    // Whatever is not set here, RandomSeed among it, comes from FilmDefaults, so changing a
    // declared default can shift these hashes. The size of 2.5 is set in every case, whether or
    // not the automatic flag is on.
    const auto grain = [](double strength, int roughness, int colour, double push, bool automatic) {
        return Settings({{GrainStrength, strength}, {GrainRoughness, roughness}, {GrainColorVariation, colour},
            {PushProcessing, push}, {AutomaticGrainSize, automatic}, {AbsoluteGrainSize, 2.5}});
    };
    // The second tile starts at (-40, -20), so it covers coordinates below zero, where cutting off
    // a fraction and rounding it down give different results. The fourth renders at a twelfth of
    // full size.
    const StepCase cases[] = {
        {"smooth", Large, IntRect(1200, 800, 1397, 903), 1.0, RgbLayout, grain(60, 50, 20, 0, true),
            {0xc5b8b891260b4896ull}},
        {"rough and pushed", Large, IntRect(-40, -20, 121, 77), 1.0, RgbLayout, grain(100, 90, 60, 2, false),
            {0x8091975ef6aae75aull}},
        {"soft without colour", Large, IntRect(2999, 1999, 3160, 2080), 1.0, RgbLayout, grain(40, 5, 0, -1, true),
            {0x9ff5991b4e0523eeull}},
        {"finer than a pixel", Large, IntRect(0, 0, 199, 133), 12.0, RgbLayout, grain(80, 50, 30, 0, true),
            {0xedb6c27bcdc15883ull}},
        {"alpha first", Large, IntRect(500, 300, 631, 371), 1.0, AlphaFirstLayout, grain(70, 70, 40, 0, false),
            {0xd9b7db0131c25394ull}},
    };
    ExpectFloatStep(std::begin(cases), std::end(cases),
        [](const auto& context, Image<float>& tile) { ApplyGrain(context, nullptr, tile); });
}

TEST(FilmStepGolden, VignetteBytesStayPut)
{
    // The arguments are positional and mostly ints, so swapped ones would compile unnoticed. The
    // sign of the amount separates the darkening cases from the lightening ones, and a distortion
    // of 0 sets the plain shapes apart from those with wobble.
    const auto vignette = [](double amount, int size, int squareness, int feather, int distortion, int distortionSize) {
        return Settings({{VignetteAmount, amount}, {VignetteSize, size},
            {VignetteSquareness, squareness}, {VignetteFeather, feather}, {VignetteDistortionAmount, distortion},
            {VignetteDistortionSize, distortionSize}, {RandomSeed, 3}});
    };
    // Small enough for a tile to be the whole picture, so the centre and all four corners go into
    // the hash.
    const IntRect small(0, 0, 240, 160);
    const StepCase cases[] = {
        {"darken", small, small, 1.0, RgbLayout, vignette(60, -5, 35, 20, 0, 8), {0xc8c75e41365dfcc2ull}},
        {"darken with wobble", small, IntRect(0, 0, 173, 160), 1.0, RgbLayout, vignette(100, 0, 0, 0, 30, 8),
            {0xffe7e7d5cc33c652ull}},
        {"lighten, square", small, small, 1.0, RgbLayout, vignette(-50, 10, -60, 100, 0, 8), {0x2da41d24bfee6a17ull}},
        {"lighten with wobble", Large, IntRect(0, 0, 301, 211), 20.0, RgbLayout, vignette(-100, -5, 100, 40, 100, 50),
            {0x59bbd4ea498800e8ull}},
        {"circle, tall", IntRect(0, 0, 160, 240), IntRect(3, 5, 160, 240), 1.0, AlphaFirstLayout,
            vignette(45, 5, 100, 20, 10, 0), {0x17b94c05f5478952ull}},
        {"everything dark", small, small, 1.0, GreyLayout, vignette(80, -200, 35, 20, 0, 8), {0x576213c0f717f684ull}},
    };
    ExpectFloatStep(std::begin(cases), std::end(cases),
        [](const auto& context, Image<float>& tile) { ApplyVignette(context, nullptr, tile); });
}

TEST(FilmStepGolden, BlurSharpenAndHalationBytesStayPut)
{
    const IntRect picture(0, 0, 1500, 1000);
    // The effects come one at a time before the case that combines them, so a failure in the last
    // row alone points to how they work together. Some tiles touch the picture's border: halation
    // starts at its top left corner, and the combined case ends exactly at (1500, 1000).
    const StepCase cases[] = {
        {"lens blur", picture, IntRect(100, 200, 293, 311), 1.0, RgbLayout,
            OnlySettings({{BlurOpacity, 50}, {BlurRadius, 5.0}, {BlurLens, 30}}),
            {0xfeab0b0f5257fa43ull}},
        {"faint blur with a direct kernel", picture, IntRect(7, 9, 120, 80), 1.0, RgbLayout,
            OnlySettings({{BlurOpacity, 1}, {BlurRadius, 0.0}}), {0xae7e2bd805e2eebfull}},
        {"sharpen per channel", picture, IntRect(500, 500, 611, 587), 1.0, RgbLayout,
            OnlySettings({{SharpenAmount, 40.0}, {SharpenRadius, 25.0}, {SharpenThreshold, 5}}),
            {0x2cc1f2e7dbc42124ull}},
        {"sharpen brightness", picture, IntRect(500, 500, 611, 587), 1.0, RgbLayout,
            OnlySettings({{SharpenAmount, 80.0}, {SharpenRadius, 60.0}, {SharpenBrightnessOnly, true}}),
            {0x5d29d674889be212ull}},
        {"halation", picture, IntRect(0, 0, 211, 150), 1.0, RgbLayout,
            OnlySettings({{HalationOpacity, 40}, {HalationSpread, 20.0}}), {0x868b91ba48223960ull}},
        {"everything", picture, IntRect(1300, 850, 1500, 1000), 1.0, AlphaFirstLayout,
            OnlySettings({{BlurOpacity, 50}, {BlurRadius, 5.0}, {BlurLens, 30},
                {SharpenAmount, 40.0}, {SharpenRadius, 25.0}, {SharpenBrightnessOnly, true},
                {HalationOpacity, 40}, {HalationSpread, 20.0}}),
            {0x0123ebcfc2ff032dull}},
    };
    ExpectFloatStep(std::begin(cases), std::end(cases), [](const auto& context, Image<float>& tile) {
        ApplyBlurSharpenAndHalation(context, nullptr, nullptr, tile, true);
    });
    // Grey has a table of its own because the step's last argument is false for it and true for
    // the cases above, and one lambda serves a whole table.
    const StepCase grey[] = {
        {"grey everything", picture, IntRect(40, 40, 177, 150), 1.0, GreyLayout,
            OnlySettings({{BlurOpacity, 70}, {BlurRadius, 20.0}, {SharpenAmount, 40.0},
                {SharpenRadius, 25.0}, {HalationOpacity, 60}, {HalationSpread, 50.0}}),
            {0xfcdd8862b4af0c10ull}},
    };
    ExpectFloatStep(std::begin(grey), std::end(grey), [](const auto& context, Image<float>& tile) {
        ApplyBlurSharpenAndHalation(context, nullptr, nullptr, tile, false);
    });
}

// The noise kernels over a grid of points reaching across the lattice masks'
// wrap and into negative coordinates, at fractional positions; evaluate(x, y,
// values) writes Count values.
template <int Count, typename Evaluate> std::uint64_t HashNoise(Evaluate evaluate)
{
    // The same start value as Fnv1a's default, written out because the hash is carried through all
    // 80 * 80 = 6400 points.
    std::uint64_t hash = 14695981039346656037ull;
    for (int j = -40; j < 40; ++j)
        for (int i = -40; i < 40; ++i) {
            // Steps of 371.25 alone would give only quarter fractions, so the other index adds a
            // small shift. For i = 1 and j = 8 the point is (371.25 + 0.37, 2108 - 0.61) =
            // (371.62, 2107.39). The remainder of a negative index is zero or negative in C++, so
            // the shifts go both ways. The constants and the loop order are part of every recorded
            // kernel hash.
            const float x = static_cast<float>(i) * 371.25f + static_cast<float>(j % 7) * 0.37f;
            const float y = static_cast<float>(j) * 263.5f - static_cast<float>(i % 5) * 0.61f;
            // Left uninitialised, so the evaluator must write all Count values; one it skipped
            // would put stray memory into the hash.
            float values[Count];
            evaluate(x, y, values);
            hash = Fnv1a(values, sizeof(values), hash);
        }
    return hash;
}

TEST(FilmStepGolden, NoiseKernelValuesStayPut)
{
    struct DustCase
    {
        float sizeX, sizeY, amplitude, persistence;
        int seed, octaves;
        std::uint64_t hash;
    };
    // The sizes run from below one unit to 1800, one pair is strongly stretched, and the last row
    // alone combines a negative seed with a nonzero octave count.
    const DustCase dustCases[] = {
        {20.0f, 20.0f, 1.0f, 0.4f, 6, 0, 0x7e88397436780076ull},
        {150.0f, 3.5f, 0.5f, 0.7f, 8, 0, 0xb8335a14947ebe82ull},
        {1800.0f, 1800.0f, 0.3f, 1.0f, 9, 0, 0xe22ba8f34d62b85aull},
        {0.8f, 1.3f, 0.8f, 0.6f, -2, 3, 0x3649762a27e6d344ull},
    };
    for (const DustCase& c : dustCases) {
        DustSpectrum spectrum;
        // The seed goes before the persistence in this call but after it in DustCase. Both are
        // numbers, so a swap would convert silently and show only as a wrong hash.
        BuildDustSpectrum(spectrum, c.sizeX, c.sizeY, c.amplitude, c.seed, c.persistence, 1.0f, c.octaves);
        const std::uint64_t hash = HashNoise<1>([&](float x, float y, float* value) {
            const float point[2] = {x, y};
            *value = EvaluateDustNoise(spectrum, point);
        });
        EXPECT_EQ(Hex(hash), Hex(c.hash)) << "dust noise " << c.sizeX << " x " << c.sizeY;
    }

    struct GrainCase
    {
        float size;
        int seed;
        std::uint64_t hash;
    };
    const GrainCase grainCases[] = {
        {2.5f, 31, 0xfb73d77c3124fd0cull}, {1.0f, -7, 0xb03cc73e7dd26d1full}, {17.0f, 100, 0x5cc2fe07e836c7f5ull}};
    for (const GrainCase& c : grainCases) {
        // A new spectrum for each case, so nothing from the previous seed or size carries over.
        // Both builders get the same seed and finish before the first point is evaluated.
        GrainSpectrum spectrum;
        BuildGrainPermutation(spectrum, c.seed);
        BuildGrainSpectrum(spectrum, c.size, c.size, 1.0f, c.seed, 0.5f, 1.0f, 0);
        // The kernel writes three values for each point, and all of them go into the hash.
        const std::uint64_t hash =
            HashNoise<3>([&](float x, float y, float* noise) { EvaluateGrainNoise(spectrum, x, y, noise); });
        EXPECT_EQ(Hex(hash), Hex(c.hash)) << "grain noise " << c.size;
    }

    struct FieldCase
    {
        bool wrap, quintic;
        float cell, amplitude, scale;
        int seed;
        std::uint64_t hash;
    };
    const FieldCase fieldCases[] = {
        {false, true, 400.0f, 12.0f, 1.0f, 11, 0x17da271f0e905c91ull},
        {true, false, 300.0f, 3.0f, 2.0f, 4, 0x8e813f3b4cfa2548ull},
    };
    for (const FieldCase& c : fieldCases) {
        // The field is constructed and then initialised before any value is read, and the seed
        // goes to both calls.
        NoiseField<float> field(c.wrap, 1000, 700, 256, c.seed);
        field.Initialize(c.cell, c.cell, c.amplitude, c.seed, c.scale, c.quintic);
        // Both ways of reading the field share one hash, so a change in either shows. The whole
        // coordinates are cut toward zero: for i = -1 and j = -1 the point (-371.62, -262.89)
        // becomes (-371, -262).
        const std::uint64_t hash = HashNoise<2>([&](float x, float y, float* values) {
            const float point[2] = {x, y};
            const int whole[2] = {static_cast<int>(x), static_cast<int>(y)};
            values[0] = field.GetValue(point);
            values[1] = field.GetRawValue(whole);
        });
        EXPECT_EQ(Hex(hash), Hex(c.hash)) << "noise field " << c.cell;
    }
}

} // namespace
