#pragma once

class DynamicEquationSystem;

// Solves the system in place by Gaussian elimination with partial pivoting, in single
// precision. On success every row's right-hand side holds that row's variable. Returns
// false when a pivot is too small to divide by; the rows then hold a partial elimination.
bool SolveLinearSystem(DynamicEquationSystem& system);
