#pragma once

#include "imaging/model/Image.h"
#include "imaging/model/ProgressUpdateSink.h"
#include "render/framework/RenderContext.h"

// A dirty negative: light and dark specks of dust, then bright scratches at three
// slightly random angles, drawn on the tile's final samples.

// Draws dust ("Dust Amount" above 0) and scratches ("Scratch Amount" above 0) onto the
// tile's final samples of type T; alpha is untouched. Everything random comes from
// "Random Seed", and the noise is evaluated at each pixel's place in the whole picture at
// render scale with sizes measured at full size, so tiles, previews and full-size renders
// show the same dirt.
template <typename T>
void ApplyDustAndScratches(const RenderContext<T>& context, ProgressUpdateSink* progress, Image<T>& tile);
