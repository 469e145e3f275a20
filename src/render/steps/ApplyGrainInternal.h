#pragma once

#include "imaging/model/Image.h"
#include "imaging/model/ProgressUpdateSink.h"
#include "render/framework/RenderContext.h"
#include "render/framework/VectorInstructions.h"

// ApplyGrain with the given instructions, which the processor must have, apart from the
// step so that tests can run every version the processor has and hold them to the same
// samples.
template <typename T>
void ApplyGrainWith(VectorInstructions instructions, const RenderContext<T>& context, ProgressUpdateSink* progress,
                    Image<float>& work);
