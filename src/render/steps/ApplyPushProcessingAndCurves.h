#pragma once

#include "imaging/model/Image.h"
#include "imaging/model/ProgressUpdateSink.h"
#include "render/framework/RenderContext.h"

// The four user tone curves, with push processing raising the master curve's contrast
// adjustment by Push Processing / 3 (held within -1..1). Every colour sample goes through
// its own channel's curve first, then through the master curve; alpha is untouched. When
// the curves then have no effect the image is not even walked.
template <typename T>
void ApplyPushProcessingAndCurves(const RenderContext<T>& context, ProgressUpdateSink* progress, Image<float>& work);
