#include "render/RecursiveGaussianBlur.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

#include "render/ApplyGaussianKernel.h"
#include "render/BuildGaussianKernel.h"
#include "render/RecursiveGaussianParameters.h"

namespace {

// Below this the recursive filter's approximation is poor: the direct kernel takes over.
constexpr double SmallestRecursiveSigma = 0.5;
constexpr double SmallestSigma = 0.01;
constexpr int DirectKernelSize = 5;
// Lines filtered together. Their arithmetic stays independent, sample for sample the same
// as one line at a time, but the passes gain instruction-level parallelism and columns
// are read a cache line at a time instead of a sample at a time.
constexpr int Lanes = 8;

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
          forward(static_cast<std::size_t>(longestLine + 2 * pad) * Lanes, 0.0),
          backward(static_cast<std::size_t>(longestLine + 2 * pad) * Lanes, 0.0)
    {
    }

    // Filters every line, reporting progress and polling abort per line.
    void Filter(const Lines& lines, AbortTester* abort, ProgressUpdateSink* progress, double from, double to)
    {
        int line = 0;
        for (; line + Lanes <= lines.count; line += Lanes)
            FilterGroup<Lanes>(lines, line, abort, progress, from, to);
        for (; line < lines.count; ++line)
            FilterGroup<1>(lines, line, abort, progress, from, to);
    }

private:
    template <int K>
    void FilterGroup(const Lines& lines, int firstLine, AbortTester* abort, ProgressUpdateSink* progress, double from,
                     double to)
    {
        for (int k = 0; k < K; ++k) {
            if (progress)
                progress->Update(from + (to - from) * (firstLine + k) / lines.count);
            abort->ThrowIfAborted();
        }
        Load<K>(lines, firstLine);
        Recurse<K>(lines.length);
        Store<K>(lines, firstLine);
    }

    template <int K>
    void Load(const Lines& lines, int firstLine)
    {
        const int n = lines.length;
        for (int k = 0; k < K; ++k) {
            const float* sample = lines.first + (firstLine + k) * lines.lineStep;
            const double head = extendEdges ? sample[0] : 0.0;
            const double tail = extendEdges ? sample[(n - 1) * lines.sampleStep] : 0.0;
            double* f = forward.data() + k;
            for (int j = 0; j < pad; ++j)
                f[j * K] = head;
            for (int i = 0; i < n; ++i, sample += lines.sampleStep)
                f[(pad + i) * K] = *sample;
            for (int j = pad + n; j < n + 2 * pad; ++j)
                f[j * K] = tail;
        }
    }

    // The causal pass runs in place from the first sample to the end of the trailing pad;
    // the untouched leading pad is its initial state. The anti-causal pass starts from the
    // causal result in the trailing pad.
    template <int K>
    void Recurse(int n)
    {
        const int end = n + 2 * pad;
        double* f = forward.data();
        double* g = backward.data();
        for (int j = pad; j < end; ++j) {
            double* x = f + j * K;
            for (int k = 0; k < K; ++k)
                x[k] = c.B * x[k] + (c.b1 * x[k - K] + c.b2 * x[k - 2 * K] + c.b3 * x[k - 3 * K]) / c.b0;
        }
        for (int j = pad + n; j < end; ++j)
            for (int k = 0; k < K; ++k)
                g[j * K + k] = f[j * K + k];
        for (int j = end - 4; j >= pad; --j) {
            double* y = g + j * K;
            const double* x = f + j * K;
            for (int k = 0; k < K; ++k)
                y[k] = c.B * x[k] + (c.b1 * y[k + K] + c.b2 * y[k + 2 * K] + c.b3 * y[k + 3 * K]) / c.b0;
        }
    }

    template <int K>
    void Store(const Lines& lines, int firstLine) const
    {
        for (int k = 0; k < K; ++k) {
            float* sample = lines.first + (firstLine + k) * lines.lineStep;
            const double* g = backward.data() + pad * K + k;
            for (int i = 0; i < lines.length; ++i, sample += lines.sampleStep)
                *sample = static_cast<float>(g[i * K]);
        }
    }

    RecursiveGaussianParameters c;
    int pad;
    bool extendEdges;
    std::vector<double> forward;
    std::vector<double> backward;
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
    const double span = progressEnd - progressStart;
    for (int c = 0; c < channels; ++c) {
        const double from = progressStart + span * c / channels;
        const double to = progressStart + span * (c + 1) / channels;
        const double middle = (from + to) / 2;
        float* origin = image.Data() + c;
        filter.Filter(Lines{origin, image.rowStride, image.pixelStride, height, width}, abort, progress, from, middle);
        filter.Filter(Lines{origin, image.pixelStride, image.rowStride, width, height}, abort, progress, middle, to);
    }
    return BVResult::Success;
}
