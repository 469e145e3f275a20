/*
 * Fills the frame by nearest-pixel lookup: each position is scaled into the rendered image and the
 * pixel found there is copied without blending. Column offsets are worked out once and then only
 * read by the row bands, while each band finds its own source rows. Both axes go through
 * SourceIndex, so they share one rounding and edge rule.
 */
#include "dialog/preview/SampleDisplayFrame.h"

#include <QtGlobal>
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

#include "imaging/resample/ResamplePosition.h"
#include "render/framework/RunOnStrips.h"
#include "threads/WorkerPool.h"

namespace {

// Below this many frame pixels the pool's start-up costs more than it saves.
constexpr int PixelsPerBand = 1 << 16;

// The image index of display coordinate `position`: the rounded scaled coordinate, held
// inside [0, size - 1].
int SourceIndex(int position, double scale, int origin, int size)
{
    // With 100 rendered pixels shown as 300, position 4 gives floor(1.33 + 0.5) = 1 and position 5
    // gives 2, before origin is subtracted.
    const double scaled = std::floor(position * scale + 0.5) - origin;
    // Rounding can pass the end: in that example position 299 gives 100, held to 99 when the image
    // starts at 0 and is 100 wide.
    return static_cast<int>(std::clamp(scaled, 0.0, static_cast<double>(size - 1)));
}

struct SampleOffsets
{
    int red = 0;
    int green = 1;
    int blue = 2;
    int alpha = -1;
};

inline QRgb PackPixel(const unsigned char* pixel, const SampleOffsets& offsets)
{
    // A negative offset means no alpha is wanted, and the pixel becomes opaque.
    const unsigned alpha = offsets.alpha >= 0 ? pixel[offsets.alpha] : 255u;
    return (alpha << 24) | (unsigned(pixel[offsets.red]) << 16) | (unsigned(pixel[offsets.green]) << 8)
           | unsigned(pixel[offsets.blue]);
}

} // namespace

void SampleDisplayFrame(const Image<unsigned char>& image, const IntRect& renderRect, const IntRect& displayRect,
                        const IntRect& visible, QImage& frame)
{
    const IntRect bounds = image.Bounds();
    // Leaves frame untouched. An empty image would also give std::clamp an upper bound below its
    // lower one.
    if (visible.IsEmpty() || bounds.IsEmpty() || displayRect.IsEmpty() || renderRect.IsEmpty())
        return;
    const PixelLayout& layout = image.layout;
    SampleOffsets offsets;
    offsets.red = layout.FirstColourIndex();
    offsets.green = offsets.red + 1;
    offsets.blue = offsets.red + 2;
    if (layout.hasAlpha && frame.hasAlphaChannel())
        offsets.alpha = layout.AlphaIndex();

    const double scaleX = ScaleBetween(renderRect.Width(), displayRect.Width());
    const double scaleY = ScaleBetween(renderRect.Height(), displayRect.Height());
    const int pixelStride = image.pixelStride;
    const int width = visible.Width();
    std::vector<std::ptrdiff_t> columns(static_cast<std::size_t>(width));
    for (int i = 0; i < width; ++i)
        columns[std::size_t(i)] =
            std::ptrdiff_t(SourceIndex(visible.left + i, scaleX, bounds.left, bounds.Width())) * pixelStride;
    // At the photo's own size the columns follow each other: a straight walk the compiler
    // can widen.
    bool contiguous = true;
    // Clamped or repeated columns differ by 0 and skipped ones by more than a stride; either sends
    // the rows through the offset table.
    for (int i = 1; i < width && contiguous; ++i)
        contiguous = columns[std::size_t(i)] - columns[std::size_t(i - 1)] == pixelStride;

    // Detached once here: QImage::scanLine would detach on every call, from every thread.
    unsigned char* const frameBits = frame.bits();
    const std::ptrdiff_t frameRowBytes = frame.bytesPerLine();
    // A 1000 x 600 area gives 600000 / 65536 = 9 bands at most; a small one gives 0, raised to 1.
    const int bands = std::max(1, std::min(WorkerPool::Shared().Threads(), width * visible.Height() / PixelsPerBand));
    // Only the band's top and bottom are used and rows are written at full width, so bands must
    // split visible by rows alone.
    RunOnRowBands(visible, bands, [&](const IntRect& band) {
        for (int y = band.top; y < band.bottom; ++y) {
            const int row = SourceIndex(y, scaleY, bounds.top, bounds.Height());
            const unsigned char* from = image.Data() + std::ptrdiff_t(row) * image.rowStride;
            QRgb* to = reinterpret_cast<QRgb*>(frameBits + std::ptrdiff_t(y - visible.top) * frameRowBytes);
            if (contiguous) {
                const unsigned char* pixel = from + columns[0];
                for (int i = 0; i < width; ++i, pixel += pixelStride)
                    to[i] = PackPixel(pixel, offsets);
            } else {
                for (int i = 0; i < width; ++i)
                    to[i] = PackPixel(from + columns[std::size_t(i)], offsets);
            }
        }
    });
}
