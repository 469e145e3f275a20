#include "render/steps/ApplyImageResize.h"

#include <algorithm>
#include <cstring>

#include "imaging/resample/ResizeImage.h"
#include "imaging/resample/ResizeMethod.h"
#include "render/steps/ApplyImageResizeInternal.h"
#include "render/steps/EffectSizes.h"

namespace {

// Copies inner into the part of outer it covers and gives every pixel of outer outside
// inner the value of inner's nearest pixel, so the resampling never reads a sample that
// was not written. Both of one layout; their rectangles must overlap.
void FillWithNearestPixels(Image<float>& outer, const Image<float>& inner)
{
    const IntRect out = outer.Bounds();
    const IntRect in = inner.Bounds().Intersected(out);
    const int samples = outer.layout.totalChannels;
    const size_t rowBytes = static_cast<size_t>(in.Width()) * samples * sizeof(float);
    for (int y = out.top; y < out.bottom; ++y) {
        const int nearestRow = std::clamp(y, in.top, in.bottom - 1);
        float* row = outer.PixelAddress(out.left, y);
        std::memcpy(outer.PixelAddress(in.left, y), inner.PixelAddress(in.left, nearestRow), rowBytes);
        const float* first = outer.PixelAddress(in.left, y);
        const float* last = outer.PixelAddress(in.right - 1, y);
        for (float* pixel = row; pixel < first; pixel += samples)
            std::copy(first, first + samples, pixel);
        for (float* pixel = outer.PixelAddress(in.right, y); pixel < row + out.Width() * samples; pixel += samples)
            std::copy(last, last + samples, pixel);
    }
}

// Black colour samples; alpha, where there is one, opaque.
void FillBlack(Image<float>& image)
{
    const PixelLayout& layout = image.layout;
    const IntRect bounds = image.Bounds();
    for (int y = bounds.top; y < bounds.bottom; ++y) {
        float* pixel = image.PixelAddress(bounds.left, y);
        for (int x = bounds.left; x < bounds.right; ++x, pixel += image.pixelStride) {
            std::fill(pixel, pixel + layout.totalChannels, 0.0f);
            if (layout.hasAlpha)
                pixel[layout.AlphaIndex()] = 1.0f;
        }
    }
}

} // namespace

ImageResizeGeometry GetImageResizeGeometry(const IntRect& picture, const IntRect& working, double factor)
{
    ImageResizeGeometry geometry;
    // The ring of 8 pixels gives the resampling taps of the working image's border pixels
    // something to read; those pixels lie in the margin and never reach the output.
    geometry.source = working.Inflated(8).Intersected(picture);
    geometry.scaledPicture = picture.Scaled(factor);
    geometry.scaledSource = geometry.source.Scaled(factor);
    // Half the difference of the two sizes, truncated toward zero, keeps the picture centred.
    const IntRect& scaled = geometry.scaledPicture;
    geometry.offset = IntPoint((picture.right + scaled.left - picture.left - scaled.right) / 2,
                               (picture.bottom + scaled.top - picture.top - scaled.bottom) / 2);
    return geometry;
}

StepMemory ImageResizeMemory(const ParameterMap& parameters)
{
    return GetImageResizeFactor(parameters) != 1.0 ? StepMemory{2.0, 0} : StepMemory{};
}

template <typename T>
void ApplyImageResize(const RenderContext<T>& context, Image<float>& work)
{
    const IntRect working = work.Bounds();
    if (working.IsEmpty())
        return;
    const IntRect& picture = context.scaledFilterRect;
    const double factor = GetImageResizeFactor(*context.parameters);
    const ImageResizeGeometry geometry = GetImageResizeGeometry(picture, working, factor);
    if (geometry.source.IsEmpty() || geometry.scaledPicture.IsEmpty()) {
        // A working image wholly outside the rendered region has no picture to show.
        FillBlack(work);
        return;
    }

    Image<float> source(work.layout, geometry.source);
    FillWithNearestPixels(source, work);
    FillBlack(work);
    Image<float> scaled(work.layout, geometry.scaledSource);
    // The whole picture's mapping, evaluated only over the scaled source's rectangle.
    ImageResize::ResizeImage<float>(scaled, source, picture, geometry.scaledPicture, ResizeMethod::LanczosLobe);
    scaled.buffer.bounds.Translate(geometry.offset);
    work.CopyFrom(scaled, scaled.Bounds().Intersected(working));
}

template void ApplyImageResize(const RenderContext<unsigned char>&, Image<float>&);
template void ApplyImageResize(const RenderContext<unsigned short>&, Image<float>&);
template void ApplyImageResize(const RenderContext<float>&, Image<float>&);
