#pragma once

#include "imaging/model/Image.h"
#include "parameters/ParameterMap.h"
#include "render/framework/RenderContext.h"
#include "render/framework/StepMemory.h"

// "Image Resize" scales the picture about the centre of the rendered region inside its
// own frame: below 1 it shrinks and leaves a black surround, above 1 it enlarges and
// crops. Every pixel comes from the whole picture's mapping, never from the tile, so tiles
// join without seams as long as the working image holds the source pixels they read.

// Scales the working image's picture by "Image Resize" about the centre of the rendered
// region (the context's scaledFilterRect); what the scaled picture no longer covers
// becomes black (alpha 1 where there is alpha). The tile needs a margin of
// GetImageResizeMargin around it. Throws std::bad_alloc when a scratch image cannot be
// allocated; no progress and no abort test of its own.
template <typename T>
void ApplyImageResize(const RenderContext<T>& context, Image<float>& work);

// What the resize holds beside the working image while it runs with parameters: the
// source it reads and the scaled picture, a working picture each at most; nothing where
// it does not resample.
StepMemory ImageResizeMemory(const ParameterMap& parameters);
