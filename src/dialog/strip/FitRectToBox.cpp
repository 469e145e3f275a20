#include "dialog/strip/FitRectToBox.h"

#include <algorithm>

void FitRectToBox(const IntRect& rect, double fx, double fy, const QSize& box, IntRect& fitted, double& scale)
{
    if (rect.IsEmpty()) {
        scale = 0.0;
        fitted = IntRect();
        return;
    }
    scale = std::min(box.width() * fx / rect.Width(), box.height() * fy / rect.Height());
    // A panorama of 65500 x 1 reduces to less than a pixel's height: it keeps one, or its
    // thumbnail would be an empty picture.
    fitted = rect.ScaledKeepingPixels(scale);
}
