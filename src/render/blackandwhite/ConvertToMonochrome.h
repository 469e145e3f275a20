#pragma once

#include "imaging/model/Image.h"
#include "imaging/model/PixelLayout.h"
#include "imaging/model/ProgressUpdateSink.h"
#include "render/framework/RenderContext.h"

// The first step of the black-and-white film: the photo becomes one grey value per pixel.

// The layout of the grey working image for a photo of the given layout: one grey sample
// (colour model Gray), followed by the photo's alpha when it has one.
PixelLayout MonochromeLayout(const PixelLayout& photo);

// Fills the working image, where it overlaps the context's source image, with the grey of
// each source pixel (and its alpha). A colour pixel is mixed from its channels by "Channel
// Mixer"; "Color Contrast" then darkens blue and brightens green hues by their saturation,
// as a film behind a yellow-green filter would. A grey photo is taken as it is. Every
// grey lies within 0..1. Abort is polled and progress reported once per row.
template <typename T>
void ConvertToMonochrome(const RenderContext<T>& context, ProgressUpdateSink* progress, Image<float>& working);
