#pragma once

#include "parameters/ParameterMap.h"

// How strongly the lens blur mixes in, 0..1: "Blur Opacity" percent plus 0.6 times a third
// of "Push Processing" (pushed film looks softer even without a blur of its own).
float GetBlurStrength(const ParameterMap& parameters);
