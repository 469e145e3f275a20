#pragma once

#include <vector>

#include "imaging/model/IntPoint.h"

// An integer rectangle in image coordinates, right and bottom exclusive: it covers the
// pixels left <= x < right, top <= y < bottom. Rectangles are never normalised; a tile or
// view keeps the coordinates it has in the whole image.
struct IntRect
{
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    constexpr IntRect() = default;
    constexpr IntRect(int rectLeft, int rectTop, int rectRight, int rectBottom)
        : left(rectLeft), top(rectTop), right(rectRight), bottom(rectBottom)
    {
    }
    // From the top-left and the (exclusive) bottom-right corner.
    constexpr IntRect(const IntPoint& topLeft, const IntPoint& bottomRight)
        : left(topLeft.x), top(topLeft.y), right(bottomRight.x), bottom(bottomRight.y)
    {
    }

    constexpr int Width() const { return right - left; }
    constexpr int Height() const { return bottom - top; }
    constexpr bool IsEmpty() const { return !(left < right && top < bottom); }

    constexpr bool operator==(const IntRect& other) const
    {
        return left == other.left && top == other.top && right == other.right && bottom == other.bottom;
    }
    constexpr bool operator!=(const IntRect& other) const { return !(*this == other); }

    // Grown by d on every side; a negative d shrinks.
    constexpr IntRect Inflated(int d) const { return IntRect(left - d, top - d, right + d, bottom + d); }

    // The common part; an empty intersection is always (0, 0, 0, 0).
    IntRect Intersected(const IntRect& other) const;
    void Intersect(const IntRect& other) { *this = Intersected(other); }

    void Translate(const IntPoint& offset)
    {
        left += offset.x;
        right += offset.x;
        top += offset.y;
        bottom += offset.y;
    }

    // Every coordinate c becomes floor(c * scale + 0.5): halves round upward, also below zero.
    IntRect Scaled(double scale) const;
    // As Scaled, but a side with pixels keeps at least one: a reduced panorama of 65500 x 1
    // is 1600 x 1, not an empty picture. What a render at a scale reads and writes.
    IntRect ScaledKeepingPixels(double scale) const;

    // An empty rectangle lies inside anything.
    bool IsInside(IntRect outer) const;

    // The nearest pixel of the rectangle to the point.
    IntPoint ClampPoint(const IntPoint& point) const;

    // Every coordinate c becomes (c + n - 1) / n with C division (a ceiling for c >= 0).
    void DivideRoundingUp(int n);

    // The bounding rectangle; an empty side contributes nothing (both empty gives other).
    IntRect United(const IntRect& other) const;

    // Nearly square tiles for count parallel workers (count >= 1). The tiles cover the
    // rectangle without overlapping. An area too small for count tiles gives fewer:
    // coinciding tiles are returned once, because workers running on the same pixels at
    // the same time corrupt them.
    std::vector<IntRect> SplitIntoTiles(unsigned count) const;

    // Tiles of edge x edge pixels (edge >= 1), anchored at the bottom-left corner and
    // listed bottom row first, each row left to right; the top row and the right column
    // are clipped to the rectangle. An empty rectangle gives no tiles.
    std::vector<IntRect> SplitIntoFixedSizeTiles(int edge) const;
};
