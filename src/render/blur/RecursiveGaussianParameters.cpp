#include "render/blur/RecursiveGaussianParameters.h"

#include <algorithm>
#include <cmath>

RecursiveGaussianParameters RecursiveGaussianParameters::For(double sigma)
{
    // The two published formulas for q do not meet exactly at 2.5.
    const double q = sigma >= 2.5 ? 0.98711 * sigma - 0.96330 : 3.97156 - 4.14554 * std::sqrt(1.0 - 0.26891 * sigma);
    const double q2 = q * q;
    const double q3 = q2 * q;
    RecursiveGaussianParameters p;
    p.q = q;
    p.b0 = 1.57825 + 2.44413 * q + 1.4281 * q2 + 0.422205 * q3;
    p.b1 = 2.44413 * q + 2.85619 * q2 + 1.26661 * q3;
    p.b2 = -(1.4281 * q2 + 1.26661 * q3);
    p.b3 = 0.422205 * q3;
    p.B = 1.0 - (p.b1 + p.b2 + p.b3) / p.b0;
    return p;
}

int RecursiveGaussianParameters::Pad(double sigma, bool extendEdges)
{
    const int least = extendEdges ? 10 : 3;
    const double reach = std::floor((extendEdges ? 6.0 : 3.0) * sigma + 0.5);
    // Compared before the conversion, which a sigma of any size or a NaN would make
    // undefined; a NaN gets the least pad.
    if (!(reach > least))
        return least;
    return reach < LargestPad ? static_cast<int>(reach) : LargestPad;
}
