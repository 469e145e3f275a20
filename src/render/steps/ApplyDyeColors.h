#pragma once

#include "imaging/model/Image.h"
#include "imaging/model/ProgressUpdateSink.h"
#include "render/framework/RenderContext.h"

// The three-strip dye process: every strip records the scene through its own colour
// filter as a grey reading, and the readings are printed back with one dye each, either
// as coloured light added together or as dye layers stacked on white.

// Runs the strips over every pixel of the working image (tile plus margin) when "Enable
// Strip 1" is set; it switches all three strips together. Each pixel depends on itself
// alone. Images with fewer than three colour channels are left as they are.
template <typename T>
void ApplyDyeColors(const RenderContext<T>& context, ProgressUpdateSink* progress, Image<float>& work);
