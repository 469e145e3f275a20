/*
 * Runs one tile job through the typed ResizeImage and turns whatever it throws into a result code,
 * so no exception reaches the calling worker.
 */
#include "imaging/resample/ScaleTile.h"

#include "imaging/resample/ResizeImage.h"

#include <new>

namespace ImageResize {

template <typename T>
BVResult ScaleTile<T>::operator()(const boost::shared_ptr<ScaleTileData<T>>& job) const
{
    try {
        ResizeImage<T>(*job->tile, *job->source, job->sourceRect, job->destinationRect, job->method);
        return BVResult::Success;
    } catch (const std::bad_alloc&) {
        // Caught ahead of the catch-all, which would otherwise report a memory shortage as a plain
        // failure.
        return BVResult::OutOfMemory;
    } catch (...) {
        return BVResult::Failed;
    }
}

template class ScaleTile<unsigned char>;
template class ScaleTile<unsigned short>;

} // namespace ImageResize
