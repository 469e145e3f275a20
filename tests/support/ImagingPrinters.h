/*
 * Prints a rectangle as (left, top, right, bottom) and a point as (x, y), through PrintTo, which
 * GoogleTest finds by argument type, and through stream operators that call PrintTo, so both give
 * the same text.
 */
#pragma once

#include <ostream>

#include "imaging/model/IntPoint.h"
#include "imaging/model/IntRect.h"

// Readable failure messages for the image model's small value types.
inline void PrintTo(const IntRect& rect, std::ostream* out)
{
    *out << '(' << rect.left << ", " << rect.top << ", " << rect.right << ", " << rect.bottom << ')';
}

inline void PrintTo(const IntPoint& point, std::ostream* out)
{
    *out << '(' << point.x << ", " << point.y << ')';
}

inline std::ostream& operator<<(std::ostream& out, const IntRect& rect)
{
    PrintTo(rect, &out);
    return out;
}

inline std::ostream& operator<<(std::ostream& out, const IntPoint& point)
{
    PrintTo(point, &out);
    return out;
}
