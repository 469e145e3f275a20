/*
 * Holds the blur to a plain reference: ReferenceBlur filters each row and then each column by
 * itself, and the grouped, threaded and vectorised blur must give the same floats to the last bit.
 * ExpectTheLineByLineFilter makes that comparison for whatever blur it is handed, so the same
 * cases serve each vector width and the public entry point. Other tests cover the coefficients and
 * pads behind the recursion, the choice between doing nothing, a small direct kernel and the
 * recursion, and the behaviour at edges, on abort and in progress reports. The objects that limit
 * the vector instructions act only while they live, which is why they sit in blocks of their own.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "render/blur/ApplyGaussianKernel.h"
#include "render/blur/GaussianKernel.h"
#include "render/blur/RecursiveGaussianBlur.h"
#include "render/blur/RecursiveGaussianBlurInternal.h"
#include "render/blur/RecursiveGaussianParameters.h"
#include "render/blur/UnsharpMask.h"
#include "render/FixedAbortTester.h"
#include "render/framework/PlainVectorsOnly.h"
#include "render/framework/VectorInstructionsLimit.h"
#include "support/RecordingProgressSink.h"

namespace {

const PixelLayout Rgb{0, 3, false, 1, 1, 3};
const PixelLayout Grey{4, 1, false, 1, 1, 1};
// Alpha is the last of the four channels here; the transparency test below addresses it as c == 3.
const PixelLayout RgbAlpha{0, 3, true, 1, 1, 4};

using SampleAt = std::function<float(int x, int y, int channel)>;

Image<float> MakeImage(const PixelLayout& layout, const IntRect& rect, const SampleAt& sample)
{
    // The sample function gets image coordinates, not offsets from the corner, and is asked for
    // every channel, alpha included.
    Image<float> image(layout, rect);
    for (int y = rect.top; y < rect.bottom; ++y)
        for (int x = rect.left; x < rect.right; ++x)
            for (int c = 0; c < layout.totalChannels; ++c)
                image.PixelAddress(x, y)[c] = sample(x, y, c);
    return image;
}

float At(const Image<float>& image, int x, int y, int c = 0)
{
    return image.PixelAddress(x, y)[c];
}

// The recursive filter exactly as specified, one line at a time: the blur must match it
// bit for bit however it groups its lines.
void ReferenceLine(std::vector<float>& line, double sigma, bool extendEdges)
{
    const RecursiveGaussianParameters p = RecursiveGaussianParameters::For(sigma);
    const int n = static_cast<int>(line.size());
    // The pad must be at least 3, since both recursions look three samples away. The line must not
    // be empty, as its first and last samples fill the pads.
    const int pad = RecursiveGaussianParameters::Pad(sigma, extendEdges);
    std::vector<double> f(static_cast<std::size_t>(n + 2 * pad)), g(f.size());
    for (int j = 0; j < pad; ++j)
        f[j] = extendEdges ? line.front() : 0.0;
    for (int i = 0; i < n; ++i)
        f[pad + i] = line[i];
    for (int j = pad + n; j < n + 2 * pad; ++j)
        f[j] = extendEdges ? line.back() : 0.0;
    // Runs in place, so f[j - 1] to f[j - 3] are already filtered values. The first pad isn't
    // filtered: it serves as the past of the first sample, and at a gain of 1 a line that starts
    // flat stays flat. The loop goes on through the far pad so that the tail of the blur is there
    // for the way back.
    for (int j = pad; j < n + 2 * pad; ++j)
        f[j] = p.B * f[j] + (p.b1 * f[j - 1] + p.b2 * f[j - 2] + p.b3 * f[j - 3]) / p.b0;
    // The backward pass needs three values beyond its start. The copy fills the whole far pad, but
    // only the last three survive as seeds; the pass overwrites the others.
    for (int j = pad + n; j < n + 2 * pad; ++j)
        g[j] = f[j];
    // For 13 samples and a pad of 10 the buffer holds 33 values: the seeds are 30 to 32, and the
    // pass runs from 29 down to 10. With the smallest pad of 3 it starts at the last sample
    // itself.
    for (int j = n + 2 * pad - 4; j >= pad; --j)
        g[j] = p.B * f[j] + (p.b1 * g[j + 1] + p.b2 * g[j + 2] + p.b3 * g[j + 3]) / p.b0;
    // The recursion works in double and rounds to float once per pass, so the columns start from
    // rounded rows. A blur that kept doubles between the passes would differ in the last bits.
    for (int i = 0; i < n; ++i)
        line[i] = static_cast<float>(g[pad + i]);
}

void ReferenceBlur(Image<float>& image, double sigma, bool extendEdges)
{
    const IntRect b = image.Bounds();
    // Every line of a set: sample(line, i) addresses sample i of that line.
    auto filterLines = [&](int count, int length, const std::function<float*(int, int)>& sample) {
        for (int l = 0; l < count; ++l) {
            std::vector<float> line;
            for (int i = 0; i < length; ++i)
                line.push_back(*sample(l, i));
            ReferenceLine(line, sigma, extendEdges);
            for (int i = 0; i < length; ++i)
                *sample(l, i) = line[static_cast<std::size_t>(i)];
        }
    };
    // Channels don't mix, but rows must come before columns: the rounding between the passes makes
    // the order visible in an exact comparison.
    for (int c = 0; c < image.buffer.channels; ++c) {
        filterLines(b.Height(), b.Width(), [&](int l, int i) { return image.PixelAddress(b.left + i, b.top + l) + c; });
        filterLines(b.Width(), b.Height(), [&](int l, int i) { return image.PixelAddress(b.left + l, b.top + i) + c; });
    }
}

float Pattern(int x, int y, int c)
{
    // Coordinates above the origin can make the remainder negative, as C++ gives it the sign of
    // the dividend: (3, -2) in channel 0 gives 111 - 182 = -71, so -0.71. The blur has to cope
    // with such samples too.
    return static_cast<float>((x * 37 + y * 91 + c * 53) % 101) / 100.0f;
}

TEST(RecursiveGaussianParametersTest, CoefficientsAndPads)
{
    // The formula for q changes at sigma 2.5, where q drops from about 1.598 to 1.504; the two
    // neighbouring cases hold that border in place. The pads fit six times sigma with extended
    // edges and three times with zeros, rounded, but at least 10 and 3. So 2.4999 gives 7 for
    // zeros (7.4997) and 2.5 gives 8 (7.5).
    const struct {
        double sigma;
        double q;
        int padExtended;
        int padZeros;
    } cases[] = {
        {0.5, 3.97156 - 4.14554 * std::sqrt(1.0 - 0.134455), 10, 3},
        {1.0, 3.97156 - 4.14554 * std::sqrt(1.0 - 0.26891), 10, 3},
        {2.4999, 1.598, 15, 7},
        {2.5, 1.504475, 15, 8},
        {4.0, 0.98711 * 4 - 0.9633, 24, 12},
        {100.0, 0.98711 * 100 - 0.9633, 600, 300},
    };
    for (const auto& c : cases) {
        const RecursiveGaussianParameters p = RecursiveGaussianParameters::For(c.sigma);
        EXPECT_NEAR(p.q, c.q, 1e-3) << c.sigma;
        // The filter's gain is 1: a constant line stays constant.
        EXPECT_NEAR(p.B + (p.b1 + p.b2 + p.b3) / p.b0, 1.0, 1e-12) << c.sigma;
        EXPECT_EQ(RecursiveGaussianParameters::Pad(c.sigma, true), c.padExtended) << c.sigma;
        EXPECT_EQ(RecursiveGaussianParameters::Pad(c.sigma, false), c.padZeros) << c.sigma;
    }
}

// The widest blur a setting may ask of a 65535-pixel photo keeps its full pad; anything a
// damaged setting or an overflow could give stays within the largest pad, and nothing
// reaches an int conversion that would be undefined.
TEST(RecursiveGaussianParametersTest, PadsStayWithinTheLargestWhateverTheSigma)
{
    // The sigma is 3276.75, and six times that is 19660.5, which rounds to 19661.
    const double widestBlurSigma = 65535 * 0.05;
    EXPECT_EQ(RecursiveGaussianParameters::Pad(widestBlurSigma, true), 19661);
    EXPECT_LT(RecursiveGaussianParameters::Pad(widestBlurSigma, true), RecursiveGaussianParameters::LargestPad);
    // Huge and infinite sigmas end at the largest pad, negative ones and NaN at the smallest. NaN
    // compares false with everything, so a change in how the limits are tested can easily send it
    // elsewhere.
    const struct {
        double sigma;
        int padExtended;
        int padZeros;
    } cases[] = {
        {1.0e7, RecursiveGaussianParameters::LargestPad, RecursiveGaussianParameters::LargestPad},
        {1.0e300, RecursiveGaussianParameters::LargestPad, RecursiveGaussianParameters::LargestPad},
        {HUGE_VAL, RecursiveGaussianParameters::LargestPad, RecursiveGaussianParameters::LargestPad},
        {-1.0e300, 10, 3},
        {std::nan(""), 10, 3},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(RecursiveGaussianParameters::Pad(c.sigma, true), c.padExtended) << c.sigma;
        EXPECT_EQ(RecursiveGaussianParameters::Pad(c.sigma, false), c.padZeros) << c.sigma;
    }
}

using Blur = std::function<BVResult(Image<float>& image, double sigma, AbortTester* abort, bool extendEdges)>;

// Sizes that leave groups of lines incomplete, off-origin bounds, both edge modes, and an
// image of enough lines that the pool's threads share them out in bands.
void ExpectTheLineByLineFilter(const Blur& blur)
{
    const struct {
        IntRect rect;
        const PixelLayout* layout;
        double sigma;
        bool extendEdges;
    } cases[] = {
        {IntRect(0, 0, 13, 9), &Rgb, 1.0, true},
        {IntRect(-5, 7, 20, 30), &Rgb, 3.5, false},
        {IntRect(100, 100, 117, 104), &Grey, 0.5, true},
        {IntRect(0, 0, 40, 33), &RgbAlpha, 12.0, true},
        {IntRect(3, -2, 603, 551), &Rgb, 6.0, true},
    };
    for (const auto& c : cases) {
        Image<float> image = MakeImage(*c.layout, c.rect, Pattern);
        Image<float> expected = MakeImage(*c.layout, c.rect, Pattern);
        // Built without an argument, the tester lets the blur run to its end.
        FixedAbortTester abort;
        EXPECT_EQ(blur(image, c.sigma, &abort, c.extendEdges), BVResult::Success);
        ReferenceBlur(expected, c.sigma, c.extendEdges);
        // The last case has 600 x 553 x 3 = 995400 samples. Counting the differences gives one
        // message instead of one for each sample.
        int differences = 0;
        for (int y = c.rect.top; y < c.rect.bottom; ++y)
            for (int x = c.rect.left; x < c.rect.right; ++x)
                for (int ch = 0; ch < c.layout->totalChannels; ++ch)
                    differences += At(image, x, y, ch) != At(expected, x, y, ch);
        EXPECT_EQ(differences, 0) << "sigma " << c.sigma;
    }
}

// Every width of vector gives the same samples, so a photo renders alike on every machine.
class RecursiveGaussianBlurVectorsTest : public testing::TestWithParam<RecursionVectors>
{
};

TEST_P(RecursiveGaussianBlurVectorsTest, MatchesTheLineByLineFilterExactly)
{
    const RecursionVectors vectors = GetParam();
    // Running instructions the processor lacks would end the whole test program, so the width is
    // skipped instead.
    if (!ProcessorHas(vectors))
        GTEST_SKIP() << "this processor lacks these vectors";
    ExpectTheLineByLineFilter([vectors](Image<float>& image, double sigma, AbortTester* abort, bool extendEdges) {
        return RecursiveGaussianBlurWith(vectors, image, sigma, abort, extendEdges, nullptr, 0, 1);
    });
}

std::string VectorsName(const testing::TestParamInfo<RecursionVectors>& info)
{
    // The names are looked up by the number of the enumerator, so their order must follow that of
    // RecursionVectors, and a width added there needs a name here. Google Test wants the names
    // unique and made of letters, digits and underscores.
    static const char* const names[] = {"Pairs", "Fours", "Eights"};
    return names[static_cast<int>(info.param)];
}

INSTANTIATE_TEST_SUITE_P(EveryWidth, RecursiveGaussianBlurVectorsTest,
                         testing::Values(RecursionVectors::Pairs, RecursionVectors::Fours, RecursionVectors::Eights),
                         VectorsName);

TEST(RecursiveGaussianBlurTest, MatchesTheLineByLineFilterWithTheWiderVectorsOnOrOff)
{
    const Blur blur = [](Image<float>& image, double sigma, AbortTester* abort, bool extendEdges) {
        return RecursiveGaussianBlur(image, sigma, abort, extendEdges, nullptr, 0, 1);
    };
    {
        // The limit ends with this block, so the second run below uses the widest vectors the
        // processor offers.
        const PlainVectorsOnly plainOnly;
        EXPECT_EQ(WidestRecursionVectors(), RecursionVectors::Pairs);
        ExpectTheLineByLineFilter(blur);
    }
    ExpectTheLineByLineFilter(blur);
}

// The recursions stay within the vectors of the instructions a limit allows, so that a
// render under a limit runs the narrower blur too.
TEST(RecursiveGaussianBlurTest, ALimitOnTheInstructionsNarrowsTheRecursionVectors)
{
    const RecursionVectors widest = WidestRecursionVectors();
    {
        const VectorInstructionsLimit avx2(VectorInstructions::Avx2);
        // The minimum relies on narrower vectors having the smaller enumerator. It also keeps the
        // test true on a processor that has nothing wider than pairs, where the limit changes
        // nothing.
        EXPECT_EQ(WidestRecursionVectors(), std::min(widest, RecursionVectors::Fours));
    }
    {
        const VectorInstructionsLimit plain(VectorInstructions::Plain);
        EXPECT_EQ(WidestRecursionVectors(), RecursionVectors::Pairs);
    }
    // With both limits gone the first answer must come back; a limit that stayed on would slow
    // later renders and narrow later tests.
    EXPECT_EQ(WidestRecursionVectors(), widest);
}

TEST(RecursiveGaussianBlurTest, PathsBySigmaAndTinyImages)
{
    // Sigma 0.3 still takes the direct kernel, while 0.5 already matches the recursion in the
    // tests above. The recursion needs at least four pixels in both directions; the direct kernel
    // has no such need and blurs even 3 x 2.
    const struct {
        const char* name;
        IntRect rect;
        double sigma;
        bool changes;
    } cases[] = {
        {"sigma 0.009 does nothing", IntRect(0, 0, 20, 20), 0.009, false},
        {"sigma 0.3 takes the direct kernel", IntRect(0, 0, 20, 20), 0.3, true},
        {"direct kernel on a tiny image", IntRect(0, 0, 3, 2), 0.3, true},
        {"three pixels wide is left alone", IntRect(0, 0, 3, 20), 1.0, false},
        {"three pixels high is left alone", IntRect(0, 0, 20, 3), 1.0, false},
        {"four by four is blurred", IntRect(0, 0, 4, 4), 1.0, true},
    };
    for (const auto& c : cases) {
        Image<float> image = MakeImage(Rgb, c.rect, Pattern);
        FixedAbortTester abort;
        RecursiveGaussianBlur(image, c.sigma, &abort, true, nullptr, 0, 1);
        int changed = 0;
        for (int y = c.rect.top; y < c.rect.bottom; ++y)
            for (int x = c.rect.left; x < c.rect.right; ++x)
                changed += At(image, x, y, 1) != Pattern(x, y, 1);
        // An untouched sample equals its pattern exactly, so a single changed one shows that a
        // blur ran.
        EXPECT_EQ(changed > 0, c.changes) << c.name;
    }
    // The small-sigma path is the 5 x 5 kernel itself.
    Image<float> viaBlur = MakeImage(Rgb, IntRect(0, 0, 9, 8), Pattern);
    Image<float> direct = MakeImage(Rgb, IntRect(0, 0, 9, 8), Pattern);
    FixedAbortTester abort;
    RecursiveGaussianBlur(viaBlur, 0.3, &abort, true, nullptr, 0, 1);
    GaussianKernel kernel;
    // Asked for 6, the kernel comes out 5 wide: an odd size gives it a centre, with two samples on
    // either side.
    BuildGaussianKernel(kernel, 0.3, 6);
    EXPECT_EQ(kernel.size, 5);
    EXPECT_EQ(kernel.half, 2);
    EXPECT_EQ(kernel.sizeSquared, 25);
    ApplyGaussianKernel(kernel, direct, &abort, true, nullptr, 0, 1);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 9; ++x)
            EXPECT_EQ(At(viaBlur, x, y, 2), At(direct, x, y, 2));
}

TEST(RecursiveGaussianBlurTest, ConstantImagesStayConstantOnlyWithExtendedEdges)
{
    for (double sigma : {0.3, 1.0, 10.0, 100.0}) {
        for (bool extend : {true, false}) {
            Image<float> image = MakeImage(Rgb, IntRect(0, 0, 60, 50), [](int, int, int) { return 0.75f; });
            FixedAbortTester abort;
            RecursiveGaussianBlur(image, sigma, &abort, extend, nullptr, 0, 1);
            if (extend) {
                for (int y = 0; y < 50; y += 7)
                    for (int x = 0; x < 60; x += 7)
                        EXPECT_NEAR(At(image, x, y, 0), 0.75f, 1e-5f) << sigma << " at " << x << ", " << y;
            } else {
                // With zeros beyond the edges a sigma of 100 darkens all of a 60 x 50 image, so
                // the corner is compared with the centre and not with 0.75.
                EXPECT_LT(At(image, 0, 0, 0), At(image, 30, 25, 0) - 1e-3f) << "sigma " << sigma << ": borders darken";
            }
        }
    }
}

TEST(RecursiveGaussianBlurTest, ABrightPixelSpreadsIntoAGaussianBell)
{
    for (double sigma : {1.0, 2.0, 5.0}) {
        // The pixel has 40 samples on each side, eight times the largest sigma, so hardly any of
        // the bell is lost at the border and the total can be held to 1.
        const int size = 81;
        const int centre = 40;
        Image<float> image = MakeImage(Grey, IntRect(0, 0, size, size),
                                       [&](int x, int y, int) { return x == centre && y == centre ? 1.0f : 0.0f; });
        FixedAbortTester abort;
        RecursiveGaussianBlur(image, sigma, &abort, true, nullptr, 0, 1);
        double total = 0.0;
        double secondMoment = 0.0;
        for (int d = -centre; d <= centre; ++d) {
            EXPECT_NEAR(At(image, centre + d, centre), At(image, centre, centre + d), 1e-7) << "rows and columns alike";
            // The forward and backward passes don't treat the two sides quite alike, so the
            // symmetry is held only to 0.2 % of the peak.
            EXPECT_NEAR(At(image, centre + d, centre), At(image, centre - d, centre), 2e-3 * At(image, centre, centre))
                << "symmetric about the pixel";
        }
        for (int y = 0; y < size; ++y) {
            for (int x = 0; x < size; ++x) {
                total += At(image, x, y);
                // Only the distance in x is squared, so the root of this moment over the total is
                // the spread along one axis. For sigma 5 it must lie within 5.5 ± 0.75.
                secondMoment += At(image, x, y) * double(x - centre) * (x - centre);
            }
        }
        EXPECT_NEAR(total, 1.0, 1e-3) << "sigma " << sigma;
        // The recursive approximation comes out about a tenth wider than sigma.
        EXPECT_NEAR(std::sqrt(secondMoment / total), 1.1 * sigma, 0.15 * sigma) << "spread of sigma " << sigma;
    }
}

TEST(RecursiveGaussianBlurTest, AbortAndProgress)
{
    for (double sigma : {0.3, 2.0}) {
        RecordingProgressSink progress;
        FixedAbortTester abort;
        Image<float> image = MakeImage(Rgb, IntRect(0, 0, 30, 20), Pattern);
        // The last two arguments are the start and the end of the share of progress, not a start
        // and a length: a length of 0.6 would take the reports up to 0.8.
        RecursiveGaussianBlur(image, sigma, &abort, true, &progress, 0.2, 0.6);
        ASSERT_FALSE(progress.reports.empty());
        EXPECT_TRUE(std::is_sorted(progress.reports.begin(), progress.reports.end())) << sigma;
        EXPECT_GE(progress.reports.front(), 0.2);
        EXPECT_LE(progress.reports.back(), 0.6);
        EXPECT_GT(progress.reports.back(), 0.55);
    }
    // The recursive path stops by the tester's exception, the direct path by its result.
    FixedAbortTester aborted(true);
    Image<float> image = MakeImage(Rgb, IntRect(0, 0, 30, 20), Pattern);
    EXPECT_THROW(RecursiveGaussianBlur(image, 2.0, &aborted, true, nullptr, 0, 1), RenderAbortException);
    EXPECT_EQ(RecursiveGaussianBlur(image, 0.3, &aborted, true, nullptr, 0, 1), BVResult::Success);
    GaussianKernel kernel;
    BuildGaussianKernel(kernel, 0.3, 5);
    EXPECT_EQ(ApplyGaussianKernel(kernel, image, &aborted, true, nullptr, 0, 1), BVResult::Aborted);
    // The same image went through all three aborted calls, so this one check speaks for them
    // together: the sample must still be 640 % 101 = 34 hundredths.
    EXPECT_EQ(At(image, 5, 5, 0), Pattern(5, 5, 0));
}

TEST(ApplyGaussianKernelTest, EdgesMirrorOrZeroAndTransparentPixelsStay)
{
    GaussianKernel kernel;
    BuildGaussianKernel(kernel, 0.45, 5);
    FixedAbortTester abort;
    // Beyond the right edge the mirror skips the last column, so a bright last column
    // only reaches the edge pixel once, as with zeros beyond it.
    Image<float> mirrored = MakeImage(Grey, IntRect(0, 0, 6, 6), [](int x, int, int) { return x == 5 ? 1.0f : 0.0f; });
    Image<float> zeros = MakeImage(Grey, IntRect(0, 0, 6, 6), [](int x, int, int) { return x == 5 ? 1.0f : 0.0f; });
    ApplyGaussianKernel(kernel, mirrored, &abort, true, nullptr, 0, 1);
    ApplyGaussianKernel(kernel, zeros, &abort, false, nullptr, 0, 1);
    // Row 3 is two rows away from the bottom and three from the top, so a kernel reaching two
    // samples meets only the edge at the side.
    EXPECT_NEAR(At(mirrored, 5, 3), At(zeros, 5, 3), 1e-6) << "beyond the right edge lie 0-valued mirrors";

    Image<float> left = MakeImage(Grey, IntRect(0, 0, 6, 6), [](int x, int, int) { return x == 0 ? 1.0f : 0.0f; });
    ApplyGaussianKernel(kernel, left, &abort, true, nullptr, 0, 1);
    // The bright column counts twice on the left, once as itself and once as its own mirror image,
    // but only once on the right. The two edges therefore don't give mirrored results.
    EXPECT_GT(At(left, 0, 3), At(mirrored, 5, 3)) << "before the left edge the edge pixel itself is mirrored";

    // Column 2 is transparent and the colours rise by 0.1 per column, so blending with its
    // neighbours or clearing its colour would both be noticed.
    Image<float> withAlpha = MakeImage(RgbAlpha, IntRect(0, 0, 6, 6),
                                       [](int x, int, int c) { return c == 3 ? (x == 2 ? 0.0f : 1.0f) : x * 0.1f; });
    ApplyGaussianKernel(kernel, withAlpha, &abort, true, nullptr, 0, 1);
    for (int c = 0; c < 4; ++c)
        EXPECT_EQ(At(withAlpha, 2, 3, c), c == 3 ? 0.0f : 0.2f) << "a transparent pixel keeps its samples";
    // The neighbour's alpha stays exactly 1 although the kernel reaches the transparent column
    // beside it.
    EXPECT_EQ(At(withAlpha, 3, 3, 3), 1.0f);
}

} // namespace
