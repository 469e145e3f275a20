#include "render/blur/RecursiveGaussianBlur.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

#include "render/blur/ApplyGaussianKernel.h"
#include "render/blur/GaussianKernel.h"
#include "render/blur/RecursiveGaussianBlurInternal.h"
#include "render/blur/RecursiveGaussianParameters.h"
#include "render/framework/PlainVectorsOnly.h"
#include "render/framework/RunOnStrips.h"
#include "render/framework/VectorInstructionsLimit.h"

namespace {

// Below this the recursive filter's approximation is poor: the direct kernel takes over.
constexpr double SmallestRecursiveSigma = 0.5;
constexpr double SmallestSigma = 0.01;
constexpr int DirectKernelSize = 5;
// Lines are filtered side by side, one per lane of a vector of doubles. Each lane's
// arithmetic is exactly that of one line filtered alone (element-wise IEEE operations, no
// contraction), so the samples never depend on how many lines run together or how wide
// the processor's vectors are; the lines run side by side only so that the recursions
// overlap and columns are read a cache line at a time instead of a sample at a time.
typedef double Doubles2 __attribute__((vector_size(2 * sizeof(double))));
typedef double Doubles4 __attribute__((vector_size(4 * sizeof(double))));
typedef double Doubles8 __attribute__((vector_size(8 * sizeof(double))));

// A set of parallel lines of one channel: line l starts at first + l * lineStep and its
// samples are sampleStep apart.
struct Lines
{
    float* first;
    std::ptrdiff_t lineStep;
    std::ptrdiff_t sampleStep;
    int count;
    int length;
};

// Lines filtered together: sixteen recursions side by side are enough to keep the
// processor's dividers busy, and the group's two working lines stay in its fast caches.
constexpr int Lanes = 16;

// The lanes of one sample position, aligned for the widest vectors.
struct alignas(64) Position
{
    double lane[Lanes];
};

// The two passes' working lines of one thread, kept from call to call: every position a
// pass reads it has written first, so the memory is never cleared, and a thread asks for
// it once instead of once per blur.
Position* ThreadScratch(std::size_t positions)
{
    thread_local std::vector<Position> scratch;
    if (scratch.size() < positions)
        scratch.resize(positions);
    return scratch.data();
}

// Filters groups of Lanes lines, Vector holding a few of a position's lanes. Every step
// is inlined into the processor-specific functions below, so that each compiles with the
// vector instructions it was chosen for.
template <typename Vector>
class LineFilter
{
public:
    __attribute__((always_inline)) LineFilter(const RecursiveGaussianParameters& coefficients, int longestLine,
                                              int pad, bool extendEdges)
        : c(coefficients), pad(pad), extendEdges(extendEdges)
    {
        const std::size_t positions = static_cast<std::size_t>(longestLine + 2 * pad);
        forward = ThreadScratch(2 * positions);
        backward = forward + positions;
    }

    // Filters the lines first .. first + count - 1 (count at most Lanes).
    __attribute__((always_inline)) void FilterGroup(const Lines& lines, int first, int count)
    {
        Load(lines, first, count);
        Recurse(lines.length);
        Store(lines, first, count);
    }

private:
    static constexpr int Width = sizeof(Vector) / sizeof(double);
    static constexpr int VectorsPerPosition = Lanes / Width;
    static_assert(VectorsPerPosition * Width == Lanes, "whole vectors per position");

    Vector* VectorsAt(Position* line, int position) const
    {
        return reinterpret_cast<Vector*>(line[position].lane);
    }

    // Lanes without a line carry zeros, which stay zeros. The samples are gathered
    // position by position across the lines, so a group of columns is read a few cache
    // lines at a time.
    __attribute__((always_inline)) void Load(const Lines& lines, int first, int count)
    {
        const int n = lines.length;
        const float* start = lines.first + first * lines.lineStep;
        Position head = {};
        Position tail = {};
        for (int k = 0; extendEdges && k < count; ++k) {
            head.lane[k] = start[k * lines.lineStep];
            tail.lane[k] = start[k * lines.lineStep + (n - 1) * lines.sampleStep];
        }
        for (int j = 0; j < pad; ++j)
            forward[j] = head;
        for (int i = 0; i < n; ++i) {
            const float* sample = start + i * lines.sampleStep;
            double* position = forward[pad + i].lane;
            for (int k = 0; k < count; ++k)
                position[k] = sample[k * lines.lineStep];
            for (int k = count; k < Lanes; ++k)
                position[k] = 0.0;
        }
        for (int j = pad + n; j < n + 2 * pad; ++j)
            forward[j] = tail;
    }

    // The causal pass runs in place from the first sample to the end of the trailing pad;
    // the untouched leading pad is its initial state. The anti-causal pass starts from the
    // causal result in the trailing pad.
    __attribute__((always_inline)) void Recurse(int n)
    {
        const double B = c.B;
        const double b0 = c.b0;
        const double b1 = c.b1;
        const double b2 = c.b2;
        const double b3 = c.b3;
        const int end = n + 2 * pad;
        for (int j = pad; j < end; ++j) {
            Vector* x = VectorsAt(forward, j);
            const Vector* x1 = VectorsAt(forward, j - 1);
            const Vector* x2 = VectorsAt(forward, j - 2);
            const Vector* x3 = VectorsAt(forward, j - 3);
            for (int p = 0; p < VectorsPerPosition; ++p)
                x[p] = B * x[p] + (b1 * x1[p] + b2 * x2[p] + b3 * x3[p]) / b0;
        }
        for (int j = pad + n; j < end; ++j)
            backward[j] = forward[j];
        for (int j = end - 4; j >= pad; --j) {
            Vector* y = VectorsAt(backward, j);
            const Vector* y1 = VectorsAt(backward, j + 1);
            const Vector* y2 = VectorsAt(backward, j + 2);
            const Vector* y3 = VectorsAt(backward, j + 3);
            const Vector* x = VectorsAt(forward, j);
            for (int p = 0; p < VectorsPerPosition; ++p)
                y[p] = B * x[p] + (b1 * y1[p] + b2 * y2[p] + b3 * y3[p]) / b0;
        }
    }

    __attribute__((always_inline)) void Store(const Lines& lines, int first, int count) const
    {
        float* start = lines.first + first * lines.lineStep;
        for (int i = 0; i < lines.length; ++i) {
            float* sample = start + i * lines.sampleStep;
            const double* position = backward[pad + i].lane;
            for (int k = 0; k < count; ++k)
                sample[k * lines.lineStep] = static_cast<float>(position[k]);
        }
    }

    RecursiveGaussianParameters c;
    int pad;
    bool extendEdges;
    Position* forward;
    Position* backward;
};

// What one band of groups needs to know.
struct GroupBand
{
    const Lines* lines;
    const RecursiveGaussianParameters* coefficients;
    int longestLine;
    int pad;
    bool extendEdges;
    AbortTester* abort;
    int firstLine;
    int endLine;
};

template <typename Filter>
__attribute__((always_inline)) inline void FilterBandOf(const GroupBand& band)
{
    Filter filter(*band.coefficients, band.longestLine, band.pad, band.extendEdges);
    for (int first = band.firstLine; first < band.endLine; first += Lanes) {
        band.abort->ThrowIfAborted();
        filter.FilterGroup(*band.lines, first, std::min(Lanes, band.endLine - first));
    }
}

// The filter for each kind of processor; all give the same samples. Wider vectors do
// as many divisions per instruction as pairs do, so they take the recursions' divisions
// two or four times as fast. Only x86 processors have the wider ones; elsewhere the
// functions that use them are not even compiled, as their instructions do not exist.
#if defined(__x86_64__) || defined(__i386__)
#define OMBREL_WIDE_RECURSION_VECTORS 1
__attribute__((target("avx512f"))) void FilterBandWithAvx512(const GroupBand& band)
{
    FilterBandOf<LineFilter<Doubles8>>(band);
}

__attribute__((target("avx2"))) void FilterBandWithAvx2(const GroupBand& band)
{
    FilterBandOf<LineFilter<Doubles4>>(band);
}
#endif

// Pairs of lanes fill the vector registers every 64-bit processor has.
void FilterBandWithPairs(const GroupBand& band)
{
    FilterBandOf<LineFilter<Doubles2>>(band);
}

using BandFilter = void (*)(const GroupBand&);

BandFilter BandFilterIn(RecursionVectors vectors)
{
    switch (vectors) {
#ifdef OMBREL_WIDE_RECURSION_VECTORS
    case RecursionVectors::Eights:
        return FilterBandWithAvx512;
    case RecursionVectors::Fours:
        return FilterBandWithAvx2;
#endif
    default:
        return FilterBandWithPairs;
    }
}

// Filters every line of every set, groups of lines on bands that idle pool threads share
// with the calling thread: lines never mix, so any split gives the same samples. The sets
// take turns group by group, so a band works on the same stretch of the image in each
// (the rows of every channel of an interleaved image), and one wait ends the whole pass.
// Abort is polled per group; progress hears to once every line is done.
void FilterLines(BandFilter filterBand, const std::vector<Lines>& sets, const RecursiveGaussianParameters& coefficients,
                 int longestLine, int pad, bool extendEdges, AbortTester* abort, ProgressUpdateSink* progress, double to)
{
    int groupsPerSet = 0;
    for (const Lines& lines : sets)
        groupsPerSet = std::max(groupsPerSet, (lines.count + Lanes - 1) / Lanes);
    // A band holds whole rows of groups: the same lines of every set. The sets of an
    // interleaved image's rows share their cache lines, which two threads writing them at
    // once would pass back and forth (that doubled the pass's time with thin bands).
    RunOnRowBands(IntRect(0, 0, 1, groupsPerSet), TileTaskBands(), [&](const IntRect& band) {
        for (int row = band.top; row < band.bottom; ++row) {
            const int firstLine = row * Lanes;
            for (const Lines& lines : sets) {
                const int endLine = std::min(lines.count, firstLine + Lanes);
                if (firstLine < endLine)
                    filterBand(
                        GroupBand{&lines, &coefficients, longestLine, pad, extendEdges, abort, firstLine, endLine});
            }
        }
    });
    if (progress)
        progress->Update(to);
}

} // namespace

bool ProcessorHas(RecursionVectors vectors)
{
#ifdef OMBREL_WIDE_RECURSION_VECTORS
    // Eight doubles need only the foundation of the 512-bit instructions.
    __builtin_cpu_init();
    if (vectors == RecursionVectors::Eights)
        return __builtin_cpu_supports("avx512f");
    return vectors == RecursionVectors::Pairs || ProcessorHas(VectorInstructions::Avx2);
#else
    return vectors == RecursionVectors::Pairs;
#endif
}

RecursionVectors WidestRecursionVectors()
{
    static const RecursionVectors widest = ProcessorHas(RecursionVectors::Eights) ? RecursionVectors::Eights
                                           : ProcessorHas(RecursionVectors::Fours) ? RecursionVectors::Fours
                                                                                   : RecursionVectors::Pairs;
    if (PlainVectorsOnly::Held())
        return RecursionVectors::Pairs;
    // Under a limit the recursions stay within the vectors of the instructions it allows.
    switch (VectorInstructionsLimit::Widest()) {
    case VectorInstructions::Plain:
        return RecursionVectors::Pairs;
    case VectorInstructions::Avx2:
        return std::min(widest, RecursionVectors::Fours);
    default:
        return widest;
    }
}

BVResult RecursiveGaussianBlur(Image<float>& image, double sigma, AbortTester* abort, bool extendEdges,
                               ProgressUpdateSink* progress, double progressStart, double progressEnd)
{
    return RecursiveGaussianBlurWith(WidestRecursionVectors(), image, sigma, abort, extendEdges, progress,
                                     progressStart, progressEnd);
}

BVResult RecursiveGaussianBlurWith(RecursionVectors vectors, Image<float>& image, double sigma, AbortTester* abort,
                                   bool extendEdges, ProgressUpdateSink* progress, double progressStart,
                                   double progressEnd)
{
    if (sigma < SmallestSigma)
        return BVResult::Success;
    if (sigma < SmallestRecursiveSigma) {
        GaussianKernel kernel;
        BuildGaussianKernel(kernel, sigma, DirectKernelSize);
        // An abort seen there shows again at the task's next test.
        ApplyGaussianKernel(kernel, image, abort, extendEdges, progress, progressStart, progressEnd);
        return BVResult::Success;
    }
    const RecursiveGaussianParameters coefficients = RecursiveGaussianParameters::For(sigma);
    const IntRect bounds = image.Bounds();
    const int width = bounds.Width();
    const int height = bounds.Height();
    if (width < 4 || height < 4)
        return BVResult::Success;
    const int pad = RecursiveGaussianParameters::Pad(sigma, extendEdges);
    const int longest = std::max(width, height);
    const int channels = image.buffer.channels;
    // Channels never mix, so the rows of every channel are filtered first and then the
    // columns of every channel, each column reading its own channel's filtered rows: the
    // same samples as channel after channel. The columns of one row's samples lie side by
    // side whatever their channel, so the column pass reads each cache line once.
    const BandFilter filterBand = BandFilterIn(vectors);
    std::vector<Lines> rows;
    for (int c = 0; c < channels; ++c)
        rows.push_back(Lines{image.Data() + c, image.rowStride, image.pixelStride, height, width});
    FilterLines(filterBand, rows, coefficients, longest, pad, extendEdges, abort, progress,
                (progressStart + progressEnd) / 2);
    // A pixel's samples are contiguous (the stride of a pixel is its channel count).
    FilterLines(filterBand, {Lines{image.Data(), 1, image.rowStride, width * channels, height}}, coefficients, longest,
                pad, extendEdges, abort, progress, progressEnd);
    return BVResult::Success;
}
