#include "render/blur/RecursiveGaussianBlur.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

#include "render/blur/ApplyGaussianKernel.h"
#include "render/blur/GaussianKernel.h"
#include "render/blur/RecursiveGaussianParameters.h"
#include "render/framework/RunOnStrips.h"

namespace {

// Below this the recursive filter's approximation is poor: the direct kernel takes over.
constexpr double SmallestRecursiveSigma = 0.5;
constexpr double SmallestSigma = 0.01;
constexpr int DirectKernelSize = 5;
// Lines filtered together, one per lane of a vector of doubles. Each lane's arithmetic is
// exactly that of one line filtered alone (element-wise IEEE operations, no contraction),
// but the recursions run side by side and columns are read a cache line at a time
// instead of a sample at a time.
constexpr int Lanes = 16;
// Pairs of lanes fill the vector registers every x86-64 processor has; eight of them per
// sample position keep eight independent recursions in flight, enough to hide the
// latency of each step's division (fewer leave the divider idle, more spill out of the
// fast caches).
typedef double LanePair __attribute__((vector_size(2 * sizeof(double))));
constexpr int Pairs = Lanes / 2;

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

// The two passes' working lines of one thread, kept from call to call: every position a
// pass reads it has written first, so the memory is never cleared, and a thread asks for
// it once instead of once per blur.
std::vector<LanePair>& ThreadScratch(std::size_t size)
{
    thread_local std::vector<LanePair> scratch;
    if (scratch.size() < size)
        scratch.resize(size);
    return scratch;
}

class LineFilter
{
public:
    LineFilter(const RecursiveGaussianParameters& coefficients, int longestLine, int pad, bool extendEdges)
        : c(coefficients), pad(pad), extendEdges(extendEdges)
    {
        const std::size_t positions = static_cast<std::size_t>(longestLine + 2 * pad) * Pairs;
        LanePair* scratch = ThreadScratch(2 * positions).data();
        forward = scratch;
        backward = scratch + positions;
    }

    // Filters the lines first .. first + count - 1 (count at most Lanes).
    void FilterGroup(const Lines& lines, int first, int count)
    {
        Load(lines, first, count);
        Recurse(lines.length);
        Store(lines, first, count);
    }

private:
    // Lanes without a line carry zeros, which stay zeros. The samples are gathered
    // position by position across the lines, so a group of columns is read a few cache
    // lines at a time.
    void Load(const Lines& lines, int first, int count)
    {
        const int n = lines.length;
        double* f = reinterpret_cast<double*>(forward);
        const float* start = lines.first + first * lines.lineStep;
        double head[Lanes] = {};
        double tail[Lanes] = {};
        for (int k = 0; extendEdges && k < count; ++k) {
            head[k] = start[k * lines.lineStep];
            tail[k] = start[k * lines.lineStep + (n - 1) * lines.sampleStep];
        }
        for (int j = 0; j < pad; ++j)
            std::copy(head, head + Lanes, f + j * Lanes);
        for (int i = 0; i < n; ++i) {
            const float* sample = start + i * lines.sampleStep;
            double* position = f + (pad + i) * Lanes;
            for (int k = 0; k < count; ++k)
                position[k] = sample[k * lines.lineStep];
            for (int k = count; k < Lanes; ++k)
                position[k] = 0.0;
        }
        for (int j = pad + n; j < n + 2 * pad; ++j)
            std::copy(tail, tail + Lanes, f + j * Lanes);
    }

    // The causal pass runs in place from the first sample to the end of the trailing pad;
    // the untouched leading pad is its initial state. The anti-causal pass starts from the
    // causal result in the trailing pad.
    void Recurse(int n)
    {
        const double B = c.B;
        const double b0 = c.b0;
        const double b1 = c.b1;
        const double b2 = c.b2;
        const double b3 = c.b3;
        const int end = n + 2 * pad;
        LanePair* const f = forward;
        LanePair* const g = backward;
        for (int j = pad; j < end; ++j) {
            LanePair* x = f + j * Pairs;
            for (int p = 0; p < Pairs; ++p)
                x[p] = B * x[p] + (b1 * x[p - Pairs] + b2 * x[p - 2 * Pairs] + b3 * x[p - 3 * Pairs]) / b0;
        }
        for (int j = (pad + n) * Pairs; j < end * Pairs; ++j)
            g[j] = f[j];
        for (int j = end - 4; j >= pad; --j) {
            LanePair* y = g + j * Pairs;
            const LanePair* x = f + j * Pairs;
            for (int p = 0; p < Pairs; ++p)
                y[p] = B * x[p] + (b1 * y[p + Pairs] + b2 * y[p + 2 * Pairs] + b3 * y[p + 3 * Pairs]) / b0;
        }
    }

    void Store(const Lines& lines, int first, int count) const
    {
        const double* g = reinterpret_cast<const double*>(backward) + pad * Lanes;
        float* start = lines.first + first * lines.lineStep;
        for (int i = 0; i < lines.length; ++i) {
            float* sample = start + i * lines.sampleStep;
            const double* position = g + i * Lanes;
            for (int k = 0; k < count; ++k)
                sample[k * lines.lineStep] = static_cast<float>(position[k]);
        }
    }

    RecursiveGaussianParameters c;
    int pad;
    bool extendEdges;
    LanePair* forward;
    LanePair* backward;
};

// Filters every line, groups of Lanes lines on bands that idle pool threads share with the
// calling thread: lines never mix, so any split gives the same samples. Abort is polled per
// group; progress hears to once every line is done.
void FilterLines(const Lines& lines, const RecursiveGaussianParameters& coefficients, int longestLine, int pad,
                 bool extendEdges, AbortTester* abort, ProgressUpdateSink* progress, double to)
{
    const int groups = (lines.count + Lanes - 1) / Lanes;
    RunOnRowBands(IntRect(0, 0, 1, groups), TileTaskBands(), [&](const IntRect& band) {
        LineFilter filter(coefficients, longestLine, pad, extendEdges);
        for (int group = band.top; group < band.bottom; ++group) {
            abort->ThrowIfAborted();
            const int first = group * Lanes;
            filter.FilterGroup(lines, first, std::min(Lanes, lines.count - first));
        }
    });
    if (progress)
        progress->Update(to);
}

} // namespace

BVResult RecursiveGaussianBlur(Image<float>& image, double sigma, AbortTester* abort, bool extendEdges,
                               ProgressUpdateSink* progress, double progressStart, double progressEnd)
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
    const double middle = (progressStart + progressEnd) / 2;
    const double rowShare = (middle - progressStart) / channels;
    for (int c = 0; c < channels; ++c)
        FilterLines(Lines{image.Data() + c, image.rowStride, image.pixelStride, height, width}, coefficients, longest,
                    pad, extendEdges, abort, progress, progressStart + rowShare * (c + 1));
    // A pixel's samples are contiguous (the stride of a pixel is its channel count).
    FilterLines(Lines{image.Data(), 1, image.rowStride, width * channels, height}, coefficients, longest, pad,
                extendEdges, abort, progress, progressEnd);
    return BVResult::Success;
}
