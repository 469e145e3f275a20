/*
 * Convolves a small image directly with a square Gaussian. The image is first copied into a padded
 * buffer, whose border is filled by mirroring or with zeros; the weights are then computed once,
 * and each pixel's colour is summed from the copy and written back into the image. The cost per
 * sample grows with the square of the kernel size, so this suits only very small kernels.
 */
#include "render/blur/ApplyGaussianKernel.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <vector>

#include "imaging/model/PositiveModulo.h"

namespace {

// The image coordinate whose pixel stands in for v beyond an edge: before the start the
// edge pixel itself is mirrored (-1 gives the first pixel), after the end the mirror does
// not repeat it (one past the end gives the second-to-last).
int Reflect(int v, int origin, int length)
{
    // The mirrored pattern repeats every 2 * length - 1 pixels. With origin 0 and length 4 the
    // period is 7: -1 becomes 6, which the fold below turns into 0, while 4 stays 4 and folds to
    // 2. A length of 1 always gives the origin.
    int reflected = origin + PositiveModulo(v - origin, 2 * length - 1);
    if (reflected >= origin + length)
        reflected = 2 * (origin + length) - reflected - 2;
    return reflected;
}

// Fills copy, the image grown by the kernel's reach on every side, as the edge mode says.
void FillPaddedCopy(Image<float>& copy, const Image<float>& image, bool extendEdges)
{
    const IntRect bounds = image.Bounds();
    const IntRect grown = copy.Bounds();
    const int channels = image.buffer.channels;
    const std::size_t pixelBytes = sizeof(float) * static_cast<std::size_t>(channels);
    for (int y = grown.top; y < grown.bottom; ++y) {
        float* target = copy.PixelAddress(grown.left, y);
        if (extendEdges) {
            const int sourceY = Reflect(y, bounds.top, bounds.Height());
            for (int x = grown.left; x < grown.right; ++x, target += copy.pixelStride)
                std::memcpy(target, image.PixelAddress(Reflect(x, bounds.left, bounds.Width()), sourceY), pixelBytes);
        } else {
            // Clears the whole row in one go, which relies on the pixels of a row lying next to
            // each other without gaps. The zeros count in the sums with their full weight, so
            // colours fade towards the image's edges in this mode.
            std::memset(target, 0, pixelBytes * static_cast<std::size_t>(grown.Width()));
            if (y >= bounds.top && y < bounds.bottom) {
                for (int x = bounds.left; x < bounds.right; ++x)
                    std::memcpy(copy.PixelAddress(x, y), image.PixelAddress(x, y), pixelBytes);
            }
        }
    }
}

std::vector<double> NormalisedWeights(const GaussianKernel& kernel)
{
    std::vector<double> weights(static_cast<std::size_t>(kernel.sizeSquared));
    double sum = 0.0;
    for (int i = 0; i < kernel.size; ++i) {
        for (int j = 0; j < kernel.size; ++j) {
            const double di = kernel.half - i;
            const double dj = kernel.half - j;
            const double w = std::exp(-(di * di + dj * dj) * kernel.invTwoSigmaSquared);
            weights[static_cast<std::size_t>(i * kernel.size + j)] = w;
            sum += w;
        }
    }
    for (double& w : weights)
        w /= sum;
    return weights;
}

} // namespace

BVResult ApplyGaussianKernel(const GaussianKernel& kernel, Image<float>& image, AbortTester* abort, bool extendEdges,
                             ProgressUpdateSink* progress, double progressStart, double progressEnd)
{
    const IntRect bounds = image.Bounds();
    if (bounds.IsEmpty())
        return BVResult::Success;
    // The sums must read unfiltered samples, and the image is overwritten as the loop goes on.
    // Growing by half on every side also lets the kernel reach past the edges without a bounds
    // check.
    Image<float> copy(image.layout, bounds.Inflated(kernel.half));
    FillPaddedCopy(copy, image, extendEdges);
    const std::vector<double> weights = NormalisedWeights(kernel);
    const PixelLayout& layout = image.layout;
    const int alphaIndex = layout.hasAlpha ? layout.AlphaIndex() : -1;
    const int firstColour = layout.FirstColourIndex();
    const double pixels = static_cast<double>(bounds.Width()) * bounds.Height();
    for (int x = bounds.left; x < bounds.right; ++x) {
        if (abort->IsAborted())
            return BVResult::Aborted;
        for (int y = bounds.top; y < bounds.bottom; ++y) {
            const float* centre = copy.PixelAddress(x, y);
            // Fully transparent pixels carry no colour to spread or receive.
            if (alphaIndex >= 0 && centre[alphaIndex] == 0.0f)
                continue;
            float* target = image.PixelAddress(x, y);
            for (int c = firstColour; c < firstColour + layout.colourChannels; ++c) {
                double sum = 0.0;
                const double* w = weights.data();
                for (int i = 0; i < kernel.size; ++i) {
                    // Row i of the kernel starts half a kernel left of and above the pixel; w runs
                    // on through the weights in the same row order.
                    const float* row = copy.PixelAddress(x - kernel.half, y - kernel.half + i) + c;
                    for (int j = 0; j < kernel.size; ++j, row += copy.pixelStride)
                        sum += *w++ * *row;
                }
                target[c] = static_cast<float>(sum);
            }
            if (alphaIndex >= 0)
                target[alphaIndex] = centre[alphaIndex];
        }
        if (progress) {
            const double done = static_cast<double>(x + 1 - bounds.left) * bounds.Height();
            progress->Update(progressStart + (progressEnd - progressStart) * done / pixels);
        }
    }
    return BVResult::Success;
}
