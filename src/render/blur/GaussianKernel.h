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
