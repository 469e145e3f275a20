#include "dialog/preview/PreviewZoom.h"

#include <algorithm>
#include <iterator>

namespace PreviewZoom {

namespace {
// Room left around a fitted photo: for the frame and the scroll bars that must not appear,
// and below it for the caption's own margin.
constexpr int FitMarginX = 20;
constexpr int FitMarginY = 25;
} // namespace

double StepIn(double zoom)
{
    for (auto step = std::rbegin(Steps); step != std::rend(Steps); ++step)
        if (*step > zoom)
            return *step;
    return Steps[0];
}

double StepOut(double zoom)
{
    for (const double step : Steps)
        if (step < zoom)
            return step;
    return *std::rbegin(Steps);
}

double Fit(const QSize& viewSize, const QSizeF& imageSize, int captionHeight)
{
    if (imageSize.width() <= 0.0 || imageSize.height() <= 0.0)
        return 1.0;
    return std::min({1.0, (viewSize.width() - FitMarginX) / imageSize.width(),
                     (viewSize.height() - captionHeight - FitMarginY) / imageSize.height()});
}

} // namespace PreviewZoom
