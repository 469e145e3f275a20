#pragma once

#include <vector>

#include "render/curves/DynamicEquation.h"

// A dense square system of single-precision equations, built and solved within one
// spline fit. Every coefficient and right-hand side starts at 0.
class DynamicEquationSystem
{
public:
    explicit DynamicEquationSystem(int size);

    int Size() const { return static_cast<int>(rows.size()); }

    DynamicEquation<float>& Row(int index) { return rows[static_cast<std::size_t>(index)]; }
    const DynamicEquation<float>& Row(int index) const { return rows[static_cast<std::size_t>(index)]; }

    // Exchanges two rows whole (coefficients and right-hand sides).
    void SwapRows(int first, int second);

private:
    std::vector<DynamicEquation<float>> rows;
};
