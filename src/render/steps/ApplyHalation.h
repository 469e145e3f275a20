#pragma once

#include "imaging/model/Image.h"
#include "imaging/model/ProgressUpdateSink.h"
#include "render/framework/RenderContext.h"

// Halation: a glow that bright areas spread into their surroundings. The highlights above
// a threshold set by "Halation Spread" are blurred and screened back over the picture at
// "Halation Opacity". Does nothing when the opacity is 0 or less.

// Every colour channel glows. glow is scratch space over work's rectangle and layout (the
// caller's, so one allocation serves the whole optics step); it is overwritten.
template <typename T>
void ApplyHalation(const RenderContext<T>& context, ProgressUpdateSink* progress, Image<float>& work,
                   Image<float>& glow);

// Only the first sample of each pixel glows (monochrome working images); the others are
// not changed.
template <typename T>
void ApplySingleChannelHalation(const RenderContext<T>& context, ProgressUpdateSink* progress, Image<float>& work,
                                Image<float>& glow);

// For a caller that keeps only part of the picture: light holds the whole working image
// and becomes the glow (it is overwritten); part, a copy of light over a rectangle inside
// it, gets the glow screened in. Every colour channel glows when colour is set, else the
// first only. The glow is the one the whole image would get, so part ends as the same
// rectangle of ApplyHalation's result, without a second image of light's size.
template <typename T>
void ApplyHalationToPart(const RenderContext<T>& context, ProgressUpdateSink* progress, Image<float>& light,
                         Image<float>& part, bool colour);
