#pragma once

#include "imaging/model/IntRect.h"
#include "parameters/ParameterMap.h"

// How large the film effects are, and how far around a tile the steps read. Sizes are
// measured on the whole image at full resolution (callers pass its rectangle), so a
// reduced preview shows the same look as the full render; margins make every tiling and
// thread count give the same bytes.

// The "Image Resize" factor as the render may use it. The value comes from setting files;
// outside its declared range it would ask for infinite or absurdly large margins, so it
// is held inside the range, and a missing value means the declared default (no resize).
// The declaration table declares the parameter with these same constants.
constexpr double ImageResizeMinimum = 0.5;
constexpr double ImageResizeMaximum = 1.5;
constexpr double ImageResizeDefault = 1.0;

double GetImageResizeFactor(const ParameterMap& parameters);

// Pixels of margin, at the render scale, that the image resize step reads beyond a tile:
// 12 for the filter, plus how far a reduction or an enlargement moves a pixel's source
// from the pixel. Callers pass the region to render at the render scale.
int GetImageResizeMargin(const ParameterMap& parameters, const IntRect& rect);

// The film grain size in rendered pixels, at least 1. Sizes are measured on the whole
// image at full resolution and divided by scale (full-resolution pixels per rendered
// pixel), so a reduced preview shows the grain of the full render. *fraction receives
// min(1, size): how much of a pixel a grain finer than one pixel covers.
float GetGrainSizeInPixels(const ParameterMap& parameters, double scale, float* fraction, const IntRect& imageRect);

// How strongly the lens blur mixes in, 0..1: "Blur Opacity" percent plus 0.6 times a third
// of "Push Processing" (pushed film looks softer even without a blur of its own).
float GetBlurStrength(const ParameterMap& parameters);

// The lens blur radius in full-resolution pixels; 0 when the blur strength is 0, that is
// when neither the blur opacity nor push processing asks for softening.
float GetBlurRadiusInPixels(const ParameterMap& parameters, const IntRect& imageRect);

// The blur's least Gaussian sigma in rendered pixels, whatever the radius and the render
// scale: below it the Gaussian would barely act, and a tiny radius still softens.
constexpr double SmallestBlurSigma = 0.35;

// The sharpening radius in full-resolution pixels; 0 while the sharpen amount is not
// positive.
float GetSharpenRadiusInPixels(const ParameterMap& parameters, const IntRect& imageRect);

// The sharpening's least Gaussian sigma in rendered pixels (see SmallestBlurSigma).
constexpr double SmallestSharpenSigma = 0.4;

// The halation glow's radius in full-resolution pixels, at least 1 while the halation
// opacity is positive, else 0.
float GetHalationRadiusInPixels(const ParameterMap& parameters, const IntRect& imageRect);

// Pixels the blur, sharpen and halation steps read around a tile: twelve times the sum of
// their radii, measured on the whole image's rectangle at full resolution and brought to
// the render's scale (inverseScale full-resolution pixels per rendered pixel), as the
// steps bring their radii.
int LensEffectMargin(const ParameterMap& parameters, const IntRect& imageRect, double inverseScale);

// Pixels the colour-film steps read around a tile, at the render's scale: the lens steps'
// margin (LensEffectMargin), what the image resize step pulls in, and 2 pixels more. Both
// film stages ask for it around a render tile and each main task grows its tile by it.
int ColorFilmRenderMargin(const ParameterMap& parameters, const IntRect& imageRect, const IntRect& scaledFilterRect,
                          double inverseScale);

// Pixels the black-and-white steps read around a tile, at the render's scale: the lens
// steps' margin (LensEffectMargin) and 2 pixels more. The stage asks for it around a
// render tile and each task grows its tile by it.
int BlackAndWhiteRenderMargin(const ParameterMap& parameters, const IntRect& imageRect, double inverseScale);
