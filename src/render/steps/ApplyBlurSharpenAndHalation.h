#pragma once

#include "imaging/model/Image.h"
#include "imaging/model/IntRect.h"
#include "imaging/model/ProgressUpdateSink.h"
#include "parameters/ParameterMap.h"
#include "render/framework/RenderContext.h"
#include "render/framework/StepMemory.h"

// The optics of a cheap camera: halation, a soft lens whose blur may be confined toward
// the picture's edges, and sharpening. The working image carries a margin of twelve radii
// of the three effects so that the pixels of the tile proper see real neighbours.

// Halation (every colour channel when colour is set, else the first only), then the lens
// blur reporting to blurProgress, then sharpening reporting to sharpenProgress (by
// brightness only when colour and "Sharpen Brightness Only" are both set). Does nothing
// when all three are off. Throws std::bad_alloc when a scratch image cannot be allocated.
template <typename T>
void ApplyBlurSharpenAndHalation(const RenderContext<T>& context, ProgressUpdateSink* blurProgress,
                                 ProgressUpdateSink* sharpenProgress, Image<float>& work, bool colour);
// The same where the caller uses only the pixels of work inside needed afterwards: the
// steps after the halation skip what cannot reach needed any more, and work serves as
// their scratch, so pixels outside needed are left holding scratch values.
template <typename T>
void ApplyBlurSharpenAndHalation(const RenderContext<T>& context, ProgressUpdateSink* blurProgress,
                                 ProgressUpdateSink* sharpenProgress, Image<float>& work, bool colour,
                                 const IntRect& needed);

// What the optics hold beside the working image while they run with parameters: the part
// the blur and sharpening work on, a working picture at most (the glow is made in the
// working image itself); nothing when all three are off.
StepMemory BlurSharpenAndHalationMemory(const ParameterMap& parameters);
