#pragma once

#include "imaging/model/BVResult.h"
#include "output/render/FullSizeRenderRequest.h"

template <typename T>
class RenderPipeline;

// Renders the request's region of a photo at its scale with the pipeline of sample type T,
// cut into the pipeline's render tiles, and hands every finished tile on through the
// request. Runs on the calling (GUI) thread; only the tasks of each stage run on the
// pool. While a stage runs the caller's events are processed (except in the request's
// no-events modes), the delegate is polled for a cancel and told the progress.
//
// 0: every tile rendered and delivered; 1: cancelled; -108: out of memory; -1: any other
// failure, a failed pixel read or tile delivery included, and a render that would leave
// part of the effect out where the request forbids it (FullSizeRenderRequest::leftOut).
// Nothing throws.
template <typename T>
BVResult RenderFullSize(const FullSizeRenderRequest& request, RenderPipeline<T>& pipeline);

// Renders with the request filter's 8-bit or 16-bit pipeline, as the host's photo or the
// source buffer is wide; -1 without rendering for any other sample width or no filter.
BVResult RenderFullSize(const FullSizeRenderRequest& request);
