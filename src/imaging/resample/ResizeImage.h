#pragma once

#include "imaging/model/BVImageBuffer.h"
#include "imaging/model/Image.h"
#include "imaging/model/IntRect.h"
#include "imaging/model/PixelLayout.h"

namespace ImageResize {

// Resamples the mapping sourceRect -> destinationRect with a resize method (see
// ResizeMethod.h) into the destination image's own rectangle, which may be any part of
// destinationRect, on the caller's thread. The filtering methods take their table from
// the shared cache; an unknown method leaves the destination unchanged. Exceptions
// (std::bad_alloc among them) reach the caller. For unsigned char, unsigned short and
// float images; this is also the method switch every tile job of a parallel run goes
// through, so a whole-image resize and a tiled one give the same bytes.
template <typename T>
void ResizeImage(Image<T>& destination, const Image<T>& source, const IntRect& sourceRect,
                 const IntRect& destinationRect, int method);

// The same for untyped buffers: 8-bit or 16-bit samples, as the destination's bytes per
// channel says. Any other sample size, or a source whose sample size differs, throws a
// std::exception before either buffer is touched.
void ResizeImage(BVImageBuffer& destination, const PixelLayout& destinationLayout, const BVImageBuffer& source,
                 const PixelLayout& sourceLayout, const IntRect& sourceRect, const IntRect& destinationRect,
                 int method);

} // namespace ImageResize
