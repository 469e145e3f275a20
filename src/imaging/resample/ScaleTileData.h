#pragma once

#include <boost/shared_ptr.hpp>

#include "imaging/model/Image.h"
#include "imaging/model/IntRect.h"

namespace ImageResize {

// One tile's job of a parallel resize. The jobs of one run share the source, the two
// rectangles of the whole mapping and the method, and differ only in their tile: a
// non-owning view of one part of the destination, which the run's driver keeps alive.
template <typename T>
struct ScaleTileData
{
    boost::shared_ptr<Image<T>> tile;
    boost::shared_ptr<Image<T>> source;
    IntRect sourceRect;
    IntRect destinationRect;
    int method = 0;
};

} // namespace ImageResize
