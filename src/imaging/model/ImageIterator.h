#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "imaging/model/ImageIteratorInterface.h"
#include "imaging/model/Pixel.h"
#include "imaging/model/ProgressUpdateSink.h"

template <typename T>
class Image;

// Walks the pixels of a rectangle of an image by pointer arithmetic: row by row (each row
// left to right) or, for float images, column by column (each top to bottom). At every
// line end it reports done / total of the requested progress range to the sink, so an
// image of n lines reports n times and the last report is exactly progressEnd.
template <typename T, bool IsConst, bool ColumnMajor>
class ImageIterator final : public ImageIteratorInterface<T, IsConst>
{
    static_assert(!ColumnMajor || std::is_same<T, float>::value, "column-major walks exist for float images only");

public:
    using ImageReference = std::conditional_t<IsConst, const Image<T>&, Image<T>&>;
    using PixelWindow = std::conditional_t<IsConst, const Pixel<T>, Pixel<T>>;
    using SamplePointer = std::conditional_t<IsConst, const T*, T*>;

    explicit ImageIterator(ImageReference image) : image(&image) {}

    void Start(ProgressUpdateSink* progressSink, double progressStart, double progressEnd) override
    {
        StartInRect(image->Bounds(), progressSink, progressStart, progressEnd);
    }

    void StartInRect(const IntRect& area, ProgressUpdateSink* progressSink, double progressStart,
                     double progressEnd) override
    {
        rect = area;
        if (area.IsEmpty()) {
            // Past the last line, so the validity test fails.
            x = ColumnMajor ? area.right : area.left;
            y = area.bottom;
            return;
        }
        x = area.left;
        y = area.top;
        samples = image->PixelAddress(x, y);
        done = 0;
        lineLength = static_cast<std::uint64_t>(ColumnMajor ? area.Height() : area.Width());
        total = static_cast<std::uint64_t>(area.Width()) * static_cast<std::uint64_t>(area.Height());
        sink = progressSink;
        start = progressStart;
        end = progressEnd;
        if (ColumnMajor) {
            step = image->rowStride;
            wrap = image->pixelStride - static_cast<std::ptrdiff_t>(area.Height()) * image->rowStride;
        } else {
            step = image->pixelStride;
            wrap = image->rowStride - static_cast<std::ptrdiff_t>(area.Width()) * image->pixelStride;
        }
    }

    void Advance() override
    {
        samples += step;
        if (ColumnMajor) {
            if (++y < rect.bottom)
                return;
            y = rect.top;
            ++x;
        } else {
            if (++x < rect.right)
                return;
            x = rect.left;
            ++y;
        }
        samples += wrap;
        // Counted per line rather than per pixel: progress is only reported here.
        done += lineLength;
        if (sink != nullptr)
            sink->Update(start + (end - start) * static_cast<double>(done) / static_cast<double>(total));
    }

    bool IsValid() const override { return ColumnMajor ? x < rect.right : y < rect.bottom; }
    bool IsAtLineStart() const override { return ColumnMajor ? y == rect.top : x == rect.left; }

    int X() const { return x; }
    int Y() const { return y; }
    // The current pixel's samples, ordered as the image's layout says.
    SamplePointer Samples() const { return samples; }
    // The current pixel with the image's layout, as a window on the image's samples.
    PixelWindow CurrentPixel() const { return Pixel<T>(image->layout, samples); }

private:
    std::conditional_t<IsConst, const Image<T>*, Image<T>*> image;
    // The current pixel's samples. A plain pointer member (no Pixel with storage that it
    // could point into) lets the compiler keep the walk in registers. A read-only walk
    // never writes through it.
    T* samples = nullptr;
    IntRect rect;
    int x = 0;
    int y = 0;
    // Pixels of the finished lines, pixels per line and pixels in all.
    std::uint64_t done = 0;
    std::uint64_t lineLength = 0;
    std::uint64_t total = 0;
    ProgressUpdateSink* sink = nullptr;
    double start = 0.0;
    double end = 1.0;
    // Samples from one visited pixel to the next along a line, and the extra samples from
    // a line's last pixel to the next line's first.
    std::ptrdiff_t step = 0;
    std::ptrdiff_t wrap = 0;
};
