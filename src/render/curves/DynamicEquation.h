#pragma once

#include <cstddef>
#include <vector>

// One row of a square linear system: its coefficients and right-hand side. After a
// successful solve the right-hand side holds the row's variable.
template <typename T>
struct DynamicEquation
{
    explicit DynamicEquation(int length) : coefficients(static_cast<std::size_t>(length), T(0)) {}

    std::vector<T> coefficients;
    T rhs = T(0);

    int Length() const { return static_cast<int>(coefficients.size()); }
};
