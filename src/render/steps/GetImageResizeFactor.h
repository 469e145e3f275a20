#pragma once

#include "parameters/ParameterMap.h"

// The "Image Resize" factor as the render may use it. The value comes from setting files;
// outside its declared range it would ask for infinite or absurdly large margins, so it
// is held inside the range, and a missing value means the declared default (no resize).
// Until the parameter registry carries ranges, the range lives here and only here.
constexpr double ImageResizeMinimum = 0.5;
constexpr double ImageResizeMaximum = 1.5;
constexpr double ImageResizeDefault = 1.0;

double GetImageResizeFactor(const ParameterMap& parameters);
