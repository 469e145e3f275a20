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
    fitted = rect.Scaled(scale);
}
