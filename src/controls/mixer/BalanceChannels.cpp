#include "controls/mixer/BalanceChannels.h"

#include <QtGlobal>
#include <cmath>

namespace {

// Contributions this close to 0 count as 0: they have no proportion to keep.
constexpr double Negligible = 0.0001;
constexpr double Limit = 100.0;

bool IsNegligible(double value)
{
    return std::abs(value) <= Negligible;
}

// How far a shared-out contribution went past the range; moved over to the other one.
double Overflow(double b, double c)
{
    if (c < -Limit)
        return Limit + c;
    if (c > Limit)
        return Limit - c;
    if (b < -Limit)
        return -Limit - b;
    if (b > Limit)
        return b - Limit;
    return 0.0;
}

} // namespace

void BalanceChannels(double a, double& b, double& c)
{
    if (a + b + c == 100.0)
        return;
    const double rest = 100.0 - a;
    if (IsNegligible(b) && IsNegligible(c)) {
        b = rest * 0.5;
        c = 100.0 - a - b;
    } else if (IsNegligible(b)) {
        b = 0.0;
        if (a + c < 100.0) {
            const double half = (rest - c) * 0.5;
            b = half;
            c += half;
        } else {
            c = rest;
        }
    } else if (IsNegligible(c)) {
        c = 0.0;
        if (a + b < 100.0) {
            const double half = (rest - b) * 0.5;
            b += half;
            c = half;
        } else {
            b = rest;
        }
    } else if (IsNegligible(b + c)) {
        // Opposite contributions have no proportion to keep: the lower one takes the rest.
        if (c > b)
            b += rest;
        else
            c += rest;
    } else {
        const double previousB = b;
        const double previousC = c;
        b = rest / (previousC / previousB + 1.0);
        c = rest / (previousB / previousC + 1.0);
    }
    const double excess = Overflow(b, c);
    b = qBound(-Limit, b - excess, Limit);
    c = qBound(-Limit, c + excess, Limit);
}
