#pragma once

#include <boost/shared_ptr.hpp>

#include "imaging/model/BVResult.h"
#include "imaging/resample/ScaleTileData.h"

namespace ImageResize {

// Runs one resize job on a worker thread and reports how it went instead of throwing:
// 0 when the tile is filled, -108 when memory ran out, -1 on any other failure (the
// tile may then be partly written). An unknown method leaves the tile as it was and
// reports 0. Stateless; the map function of the parallel resize runs.
template <typename T>
class ScaleTile
{
public:
    virtual ~ScaleTile() = default;
    virtual BVResult operator()(const boost::shared_ptr<ScaleTileData<T>>& job) const;
};

extern template class ScaleTile<unsigned char>;
extern template class ScaleTile<unsigned short>;

} // namespace ImageResize
