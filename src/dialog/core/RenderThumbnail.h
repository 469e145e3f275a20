#pragma once

#include <boost/shared_ptr.hpp>

#include "imaging/model/BVResult.h"
#include "imaging/model/Image.h"
#include "parameters/ParameterMap.h"

class Filter;
struct ImageRecord;

// Renders the record's scaled copy of its photo (and its masks) with parameters through the
// full-size render path at scale, into output (a picture over the copy's bounds in the
// record's layout). Runs on this thread, each render stage as a single task, waiting
// without processing events: one thumbnail is small enough for a redraw tick. The record's
// seed keeps grain and dust as the photo's own.
BVResult RenderThumbnail(const ImageRecord& record, const ParameterMap& parameters,
                         const boost::shared_ptr<Filter>& filter, double scale, bool fullIntensity,
                         Image<unsigned char>& output);
