/*
 * Picks a resampling kernel from two run-time values: the sample size chooses the pixel type and
 * the method code chooses the algorithm. The untyped overload compares the sample sizes, wraps
 * both buffers as typed images in ResizeViews and passes them to the typed overload, whose switch
 * calls the kernel. Both rectangles travel unchanged, since they set the scale even when the
 * destination image covers part of it.
 */
#include "imaging/resample/ResizeImage.h"

#include "imaging/resample/FilterTable.h"
#include "imaging/resample/ResampleDirect.h"
#include "imaging/resample/ResampleFiltered.h"
#include "imaging/resample/ResampleNearest.h"
#include "imaging/resample/ResizeFilterWidth.h"
#include "imaging/resample/ResizeMethod.h"

#include <exception>

namespace ImageResize {
namespace {

template <typename T>
void ResizeViews(BVImageBuffer& destination, const PixelLayout& destinationLayout, const BVImageBuffer& source,
                 const PixelLayout& sourceLayout, const IntRect& sourceRect, const IntRect& destinationRect,
                 int method)
{
    // Nothing is copied back afterwards, so the kernel's output has to reach the buffer through
    // this view.
    Image<T> destinationView(destinationLayout, destination);
    const Image<T> sourceView(sourceLayout, source);
    ResizeImage<T>(destinationView, sourceView, sourceRect, destinationRect, method);
}

} // namespace

template <typename T>
void ResizeImage(Image<T>& destination, const Image<T>& source, const IntRect& sourceRect,
                 const IntRect& destinationRect, int method)
{
    switch (method) {
    case ResizeMethod::Nearest:
        ResampleNearest<T>(destination, source, sourceRect, destinationRect);
        break;
    case ResizeMethod::Tent:
    case ResizeMethod::Cubic:
        // The width comes from the whole rectangles, not the destination's bounds, so neighbouring
        // tiles get the same weights. With the other axis reduced no more, 201 pixels to 101 gives
        // 200 / 100 * 0.9 = 1.8, and 301 to 101 gives 2.7, capped at 2.
        ResampleFiltered<T>(destination, source, sourceRect, destinationRect,
                            *FilterTable(method, ResizeFilterWidth(sourceRect, destinationRect)));
        break;
    case ResizeMethod::LanczosLobe:
    case ResizeMethod::LanczosLobeNarrow:
        ResampleFilteredWide<T>(destination, source, sourceRect, destinationRect,
                                *FilterTable(method, ResizeFilterWidth(sourceRect, destinationRect)));
        break;
    case ResizeMethod::Direct:
        ResampleDirect<T>(destination, source, sourceRect, destinationRect);
        break;
    default:
        break;
    }
}

void ResizeImage(BVImageBuffer& destination, const PixelLayout& destinationLayout, const BVImageBuffer& source,
                 const PixelLayout& sourceLayout, const IntRect& sourceRect, const IntRect& destinationRect,
                 int method)
{
    // T is chosen from the destination alone, so a source of another size would be read as the
    // wrong type.
    if (source.bytesPerChannel != destination.bytesPerChannel)
        throw std::exception();
    switch (destination.bytesPerChannel) {
    case 1:
        ResizeViews<unsigned char>(destination, destinationLayout, source, sourceLayout, sourceRect, destinationRect,
                                   method);
        break;
    case 2:
        ResizeViews<unsigned short>(destination, destinationLayout, source, sourceLayout, sourceRect,
                                    destinationRect, method);
        break;
    // Four-byte samples end here too; float images go through the typed overload.
    default:
        throw std::exception();
    }
}

// The template body lives in this source file, so a sample type needs its own line here to link
// from elsewhere.
template void ResizeImage<unsigned char>(Image<unsigned char>&, const Image<unsigned char>&, const IntRect&,
                                         const IntRect&, int);
template void ResizeImage<unsigned short>(Image<unsigned short>&, const Image<unsigned short>&, const IntRect&,
                                          const IntRect&, int);
template void ResizeImage<float>(Image<float>&, const Image<float>&, const IntRect&, const IntRect&, int);

} // namespace ImageResize
