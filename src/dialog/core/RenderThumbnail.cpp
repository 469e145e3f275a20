/*
 * Turns a photo's record into a full-size render request and runs it on the reduced picture the
 * record keeps. The request gets views of the pixels, so the result lands directly in the caller's
 * output and only a status comes back.
 */
#include "dialog/core/RenderThumbnail.h"

#include <boost/make_shared.hpp>

#include "imaging/model/BVImageBuffer.h"
#include "output/host/ImageRecord.h"
#include "output/render/FullSizeRenderRequest.h"
#include "output/render/RenderFullSize.h"

namespace {

// A view, not a copy, of an image the render only reads or fills while it runs.
boost::shared_ptr<BVImageBuffer> ViewOf(const BVImageBuffer& buffer)
{
    return boost::make_shared<BVImageBuffer>(buffer);
}

template <typename Mask>
boost::shared_ptr<BVImageBuffer> ViewOfMask(const Mask& mask)
{
    // A photo without a mask gives a null pointer, which leaves that mask out of the request.
    return mask ? ViewOf(mask->buffer) : boost::shared_ptr<BVImageBuffer>();
}

} // namespace

BVResult RenderThumbnail(const ImageRecord& record, const ParameterMap& parameters,
                         const boost::shared_ptr<Filter>& filter, double scale, bool fullIntensity,
                         Image<unsigned char>& output)
{
    FullSizeRenderRequest request(parameters, record.pixelLayout);
    request.filter = filter;
    request.scale = scale;
    request.threaded = false;
    request.fullIntensity = fullIntensity;
    request.filterRect = record.filterRect;
    request.inputBoundsRect = record.inputBoundsRect;
    request.imageRect = record.imageRect;
    request.randomSeed = record.randomSeed;
    request.mode = FullSizeRenderRequest::ThumbnailMode;
    // Dereferenced without a check: the record must already keep a reduced picture when this is
    // called.
    request.sourceBuffer = ViewOf(record.scaledImage->buffer);
    request.destinationBuffer = ViewOf(output.buffer);
    // The reduced mask goes with the reduced picture; the record's other mask travels beside it as
    // the full one.
    request.selectionMaskBuffer = ViewOfMask(record.scaledMask);
    request.fullSelectionMaskBuffer = ViewOfMask(record.mask);
    return RenderFullSize(request);
}
