#pragma once

// The third-order recursive Gaussian's filter coefficients for a standard deviation, and
// how far beyond its ends each line is continued so that the filter settles.
struct RecursiveGaussianParameters
{
    double q;
    double b0;
    double b1;
    double b2;
    double b3;
    // The normalising gain 1 - (b1 + b2 + b3) / b0.
    double B;

    static RecursiveGaussianParameters For(double sigma);
    // About six sigmas (at least 10) with the edge continued, three (at least 3) with zeros.
    static int Pad(double sigma, bool extendEdges);
};
