#include "render/blur/RecursiveGaussianBlur.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

#include "render/blur/ApplyGaussianKernel.h"
#include "render/blur/GaussianKernel.h"
#include "render/blur/RecursiveGaussianParameters.h"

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

class LineFilter
{
public:
    LineFilter(const RecursiveGaussianParameters& coefficients, int longestLine, int pad, bool extendEdges)
        : c(coefficients), pad(pad), extendEdges(extendEdges),
          forward(static_cast<std::size_t>(longestLine + 2 * pad) * Pairs, LanePair{}),
          backward(static_cast<std::size_t>(longestLine + 2 * pad) * Pairs, LanePair{})
    {
    }

    // Filters every line, reporting progress and polling abort per line.
    void Filter(const Lines& lines, AbortTester* abort, ProgressUpdateSink* progress, double from, double to)
    {
        for (int first = 0; first < lines.count; first += Lanes) {
            const int count = std::min(Lanes, lines.count - first);
            for (int k = 0; k < count; ++k) {
                if (progress)
                    progress->Update(from + (to - from) * (first + k) / lines.count);
                abort->ThrowIfAborted();
            }
            Load(lines, first, count);
            Recurse(lines.length);
            Store(lines, first, count);
        }
    }

private:
    // Lanes without a line carry zeros, which stay zeros. The samples are gathered
    // position by position across the lines, so a group of columns is read a few cache
    // lines at a time.
    void Load(const Lines& lines, int first, int count)
    {
        const int n = lines.length;
        double* f = reinterpret_cast<double*>(forward.data());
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
        LanePair* const f = forward.data();
        LanePair* const g = backward.data();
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
        const double* g = reinterpret_cast<const double*>(backward.data()) + pad * Lanes;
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
    std::vector<LanePair> forward;
    std::vector<LanePair> backward;
};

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
    LineFilter filter(coefficients, std::max(width, height), pad, extendEdges);
    const int channels = image.buffer.channels;
    // Channels never mix, so the rows of every channel are filtered first and then the
    // columns of every channel, each column reading its own channel's filtered rows: the
    // same samples as channel after channel. The columns of one row's samples lie side by
    // side whatever their channel, so the column pass reads each cache line once.
    const double middle = (progressStart + progressEnd) / 2;
    const double rowShare = (middle - progressStart) / channels;
    for (int c = 0; c < channels; ++c) {
        const double from = progressStart + rowShare * c;
        filter.Filter(Lines{image.Data() + c, image.rowStride, image.pixelStride, height, width}, abort, progress, from,
                      from + rowShare);
    }
    // A pixel's samples are contiguous (the stride of a pixel is its channel count).
    filter.Filter(Lines{image.Data(), 1, image.rowStride, width * channels, height}, abort, progress, middle,
                  progressEnd);
    return BVResult::Success;
}
