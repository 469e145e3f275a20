#pragma once

#include "imaging/model/Image.h"
#include "imaging/model/ProgressUpdateSink.h"
#include "render/framework/RenderContext.h"

// The cheap lens's vignette: darkens (or lightens) the picture toward its edges, with an
// outline from the picture's own aspect through a circle to a near-rectangle and an
// optional irregular wobble of the edge drawn from two noise fields seeded by "Random
// Seed". Positions are the pixels' places in the whole picture at render scale.

// Applies the vignette to the colour samples of the working image; alpha is untouched.
// "Vignette Amount" 0 leaves the image as it is.
template <typename T>
void ApplyVignette(const RenderContext<T>& context, ProgressUpdateSink* progress, Image<float>& work);
