#pragma once

// The remainder of a divided by b, brought into [0, b) for positive b even when a is
// negative (C++'s % keeps the sign of a).
constexpr int PositiveModulo(int a, int b)
{
    const int remainder = a % b;
    return remainder < 0 ? remainder + b : remainder;
}
