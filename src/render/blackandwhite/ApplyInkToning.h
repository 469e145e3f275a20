#pragma once

#include "imaging/model/Image.h"
#include "imaging/model/ProgressUpdateSink.h"
#include "render/framework/RenderContext.h"

// The last move of the black-and-white film: the grey picture, tinted by two inks, each
// strongest around a grey level of its own ("Ink 1/2 Color", "Strength", "Position"),
// replaces the photo in the tile by "Output Intensity". Each ink tint pales towards white
// as the grey brightens. A grey photo takes the grey alone.

// Writes the colour samples of tile where the working image (the grey picture) covers it;
// the tile must still hold the photo, which an intensity below full lets show through.
// Alpha keeps the tile's sample. Integer samples are clamped to their range and truncated;
// float samples take the blended values as they are. Abort is polled and progress
// reported once per row.
template <typename T>
void ApplyInkToning(const RenderContext<T>& context, ProgressUpdateSink* progress, const Image<float>& working,
                    Image<T>& tile);
