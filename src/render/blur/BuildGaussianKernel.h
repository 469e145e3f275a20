#pragma once

#include "render/blur/GaussianKernel.h"

// Sets up kernel for sigma over size x size pixels; an even size is lowered by one so the
// kernel has a centre.
void BuildGaussianKernel(GaussianKernel& kernel, double sigma, int size);
