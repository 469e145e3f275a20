#include "render/curves/SolveLinearSystem.h"

#include <cmath>

#include "render/curves/DynamicEquationSystem.h"

namespace {

// Below this a pivot only arises from control points whose inputs nearly coincide.
constexpr double SmallestPivot = 1e-10;

// The row at or below `column` with the largest magnitude in that column; ties keep the
// earlier row so that the elimination order is reproducible.
int FindPivotRow(const DynamicEquationSystem& system, int column, float& magnitude)
{
    int pivot = column;
    magnitude = std::fabs(system.Row(column).coefficients[column]);
    for (int row = column + 1; row < system.Size(); ++row) {
        const float candidate = std::fabs(system.Row(row).coefficients[column]);
        if (candidate > magnitude) {
            pivot = row;
            magnitude = candidate;
        }
    }
    return pivot;
}

void NormaliseRow(DynamicEquation<float>& row, int column)
{
    const float inverse = 1.0f / row.coefficients[column];
    for (int l = column + 1; l < row.Length(); ++l)
        row.coefficients[l] *= inverse;
    row.rhs *= inverse;
    row.coefficients[column] = 1.0f;
}

void EliminateBelow(DynamicEquationSystem& system, int column)
{
    const DynamicEquation<float>& pivotRow = system.Row(column);
    for (int k = column + 1; k < system.Size(); ++k) {
        DynamicEquation<float>& row = system.Row(k);
        const float factor = row.coefficients[column];
        for (int l = column + 1; l < row.Length(); ++l)
            row.coefficients[l] -= factor * pivotRow.coefficients[l];
        row.rhs -= factor * pivotRow.rhs;
        row.coefficients[column] = 0.0f;
    }
}

void SubstituteBack(DynamicEquationSystem& system)
{
    for (int c = system.Size() - 1; c >= 1; --c) {
        const float solved = system.Row(c).rhs;
        for (int j = c - 1; j >= 0; --j) {
            DynamicEquation<float>& row = system.Row(j);
            row.rhs -= solved * row.coefficients[c];
            row.coefficients[c] = 0.0f;
        }
    }
}

} // namespace

bool SolveLinearSystem(DynamicEquationSystem& system)
{
    for (int i = 0; i < system.Size(); ++i) {
        float magnitude = 0.0f;
        const int pivot = FindPivotRow(system, i, magnitude);
        // Negated so that a NaN pivot also counts as unusable.
        if (!(static_cast<double>(magnitude) >= SmallestPivot))
            return false;
        if (pivot != i)
            system.SwapRows(i, pivot);
        NormaliseRow(system.Row(i), i);
        EliminateBelow(system, i);
    }
    SubstituteBack(system);
    return true;
}
