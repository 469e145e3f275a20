/*
 * Holds a pair of ints, (0, 0) by default, that compares by value and works in constant
 * expressions.
 */
#pragma once

// An integer point in image coordinates.
struct IntPoint
{
    int x = 0;
    int y = 0;

    constexpr IntPoint() = default;
    constexpr IntPoint(int pointX, int pointY) : x(pointX), y(pointY) {}

    constexpr bool operator==(const IntPoint& other) const { return x == other.x && y == other.y; }
    constexpr bool operator!=(const IntPoint& other) const { return !(*this == other); }
};
