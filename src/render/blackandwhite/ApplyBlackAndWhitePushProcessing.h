#pragma once

#include "imaging/model/Image.h"
#include "imaging/model/ProgressUpdateSink.h"
#include "render/framework/RenderContext.h"

// Push processing and the master tone curve on the grey picture. A pushed black-and-white
// film comes out brighter: push processing raises the master curve's midtones adjustment
// by Push Processing / 3 (held within -1..1). Only the master (RGB) curve acts; the
// colour curves have nothing to act on. When the curves have no effect the image is not
// even walked; otherwise abort is polled and progress reported once per row.
template <typename T>
void ApplyBlackAndWhitePushProcessing(const RenderContext<T>& context, ProgressUpdateSink* progress,
                                      Image<float>& work);
