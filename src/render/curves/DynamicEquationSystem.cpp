#include "render/curves/DynamicEquationSystem.h"

#include <utility>

// The sign is tested before the cast, since -1 would become an enormous row count; zero or less
// gives an empty system.
DynamicEquationSystem::DynamicEquationSystem(int size)
    : rows(size > 0 ? static_cast<std::size_t>(size) : std::size_t{0}, DynamicEquation<float>(size > 0 ? size : 0))
{
}

void DynamicEquationSystem::SwapRows(int first, int second)
{
    std::swap(rows[static_cast<std::size_t>(first)], rows[static_cast<std::size_t>(second)]);
}
