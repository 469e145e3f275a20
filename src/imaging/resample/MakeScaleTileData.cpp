/*
 * Splits one resize into jobs that can run side by side: each gets its own piece of the
 * destination to write, while the source, the mapping and the method are the same in all of them.
 * Nothing is resampled here.
 */
#include "imaging/resample/MakeScaleTileData.h"

#include <algorithm>

#include <boost/make_shared.hpp>

namespace ImageResize {

template <typename T>
std::vector<boost::shared_ptr<ScaleTileData<T>>> MakeScaleTileData(const boost::shared_ptr<Image<T>>& destination,
                                                                   const boost::shared_ptr<Image<T>>& source,
                                                                   const IntRect& sourceRect,
                                                                   const IntRect& destinationRect, int method,
                                                                   unsigned count)
{
    // A count of 0 is raised to 1, so it yields the same jobs as a count of 1.
    const std::vector<IntRect> tiles = destination->Bounds().SplitIntoTiles(std::max(count, 1u));
    std::vector<boost::shared_ptr<ScaleTileData<T>>> jobs;
    jobs.reserve(tiles.size());
    for (const IntRect& tile : tiles) {
        auto job = boost::make_shared<ScaleTileData<T>>();
        job->tile = boost::make_shared<Image<T>>(*destination, tile);
        job->source = source;
        // Each job carries the full rectangles, not its tile's share, because the scales come from
        // the full sizes and the tile's own bounds place it within the mapping.
        job->sourceRect = sourceRect;
        job->destinationRect = destinationRect;
        job->method = method;
        jobs.push_back(job);
    }
    return jobs;
}

// The template's body is visible only in this file, so a further sample type needs its own
// instantiation here to link.
template std::vector<boost::shared_ptr<ScaleTileData<unsigned char>>>
MakeScaleTileData<unsigned char>(const boost::shared_ptr<Image<unsigned char>>&,
                                 const boost::shared_ptr<Image<unsigned char>>&, const IntRect&, const IntRect&, int,
                                 unsigned);
template std::vector<boost::shared_ptr<ScaleTileData<unsigned short>>>
MakeScaleTileData<unsigned short>(const boost::shared_ptr<Image<unsigned short>>&,
                                  const boost::shared_ptr<Image<unsigned short>>&, const IntRect&, const IntRect&,
                                  int, unsigned);

} // namespace ImageResize
