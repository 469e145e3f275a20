#pragma once

#include "imaging/model/Image.h"
#include "imaging/model/ProgressUpdateSink.h"
#include "render/framework/RenderContext.h"

// The colour grain's choice of vector instructions, apart from the step so that tests can
// run every version the processor has and hold them to the same samples.
enum class GrainVectors
{
    // What every 64-bit x86 processor has.
    Plain,
    // The 256-bit integer extensions and the three-register forms that come with them.
    Avx2
};

bool ProcessorHas(GrainVectors vectors);

// The widest this processor has, or the plain version while a PlainVectorsOnly is held:
// what ApplyGrain uses.
GrainVectors WidestGrainVectors();

// ApplyGrain with the given instructions, which the processor must have.
template <typename T>
void ApplyGrainWith(GrainVectors vectors, const RenderContext<T>& context, ProgressUpdateSink* progress,
                    Image<float>& work);
