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
    // About six sigmas (at least 10) with the edge continued, three (at least 3) with zeros,
    // never more than LargestPad.
    static int Pad(double sigma, bool extendEdges);

    // Six sigmas of the widest blur any setting asks of the largest photo (a twentieth of
    // a 65535-pixel side) stay below it; a pad beyond it would only cost memory, two lines
    // of 128 bytes a sample for every thread.
    static constexpr int LargestPad = 1 << 15;
};
