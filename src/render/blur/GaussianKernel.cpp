/*
 * Derives the kernel's fields from sigma, which must not be 0, and size: 6 gives size 5, half 2.
 */
#include "render/blur/GaussianKernel.h"

void BuildGaussianKernel(GaussianKernel& kernel, double sigma, int size)
{
    kernel.sigma = sigma;
    kernel.size = size % 2 == 0 ? size - 1 : size;
    kernel.half = kernel.size / 2;
    kernel.sizeSquared = kernel.size * kernel.size;
    kernel.invTwoSigmaSquared = 1.0 / (sigma * sigma * 2.0);
}
