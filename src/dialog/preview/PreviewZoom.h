#pragma once

#include <QSize>
#include <QSizeF>

// The preview's zoom as plain functions of sizes: the fixed steps the zoom buttons walk
// and the zoom that fits the photo into the view.
namespace PreviewZoom {

// Screen pixels per photo pixel, largest first.
constexpr double Steps[] = {32,    16,    12,     8,      7,    6,     5,      4,      3,
                            2,     1,     0.6667, 0.5,    0.3333, 0.25, 0.167, 0.125, 0.0833,
                            0.0625, 0.05, 0.04,   0.03,   0.02, 0.015, 0.01};

// The smallest step above zoom; the largest step when there is none.
double StepIn(double zoom);
// The largest step below zoom; the smallest step when there is none.
double StepOut(double zoom);

// The zoom at which a photo of imageSize fits a view widget of viewSize with a margin
// and room for the caption below it; never above 1. 1 for an empty photo.
double Fit(const QSize& viewSize, const QSizeF& imageSize, int captionHeight);

} // namespace PreviewZoom
