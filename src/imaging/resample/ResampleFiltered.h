#pragma once

#include <vector>

#include "imaging/model/Image.h"
#include "imaging/model/IntRect.h"

namespace ImageResize {

// Separable filtered resampling of the mapping sourceRect -> destinationRect (only their
// sizes count: destination x maps to source x * sx about the common origin) into the
// tile's own rectangle. Each source row the tile needs is filtered horizontally once into
// a small ring of float rows; each tile row is then filtered vertically from the ring and
// rounded and clamped to the sample type once. Every sample of a pixel, alpha included,
// is filtered on its own. Taps outside the source are mirrored at its edges (and, for
// sources too small for one mirror, held at the edge), so no read leaves the source.
// An output value depends only on its absolute position, so tiling never changes a byte.
//
// The table samples the filter over [0, 2] source pixels (ResampleFiltered, four taps)
// or [0, 4] (ResampleFilteredWide, eight taps). Throws std::bad_alloc; rows already
// written stay written.
template <typename T>
void ResampleFiltered(Image<T>& tile, const Image<T>& source, const IntRect& sourceRect,
                      const IntRect& destinationRect, const std::vector<float>& table);

template <typename T>
void ResampleFilteredWide(Image<T>& tile, const Image<T>& source, const IntRect& sourceRect,
                          const IntRect& destinationRect, const std::vector<float>& table);

} // namespace ImageResize
