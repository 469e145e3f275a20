#pragma once

// A square Gaussian kernel for the direct convolution of very small blurs.
struct GaussianKernel
{
    double sigma = 0.0;
    int half = 0;
    // Width and height, always odd.
    int size = 1;
    int sizeSquared = 1;
    double invTwoSigmaSquared = 0.0;
};

// Sets up kernel for sigma over size x size pixels; an even size is lowered by one so the
// kernel has a centre.
void BuildGaussianKernel(GaussianKernel& kernel, double sigma, int size);
