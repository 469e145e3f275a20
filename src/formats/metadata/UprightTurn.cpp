/*
 * Maps pixel positions, counted from 0 and not checked against the sides, between a picture as
 * stored and as turned upright.
 */
#include "formats/metadata/UprightTurn.h"

UprightTurn::UprightTurn(int orientation, std::int64_t storedWidth, std::int64_t storedHeight)
    : orientation_(orientation == 3 || orientation == 6 || orientation == 8 ? orientation : 1),
      width_(storedWidth),
      height_(storedHeight)
{
}

void UprightTurn::Turned(std::int64_t x, std::int64_t y, std::int64_t& turnedX, std::int64_t& turnedY) const
{
    switch (orientation_) {
    case 3:
        turnedX = width_ - 1 - x;
        turnedY = height_ - 1 - y;
        break;
    case 6:
        // Stored 4 x 3, the pixel (0, 0) goes to (2, 0), the top right corner of the 3 x 4 result.
        turnedX = height_ - 1 - y;
        turnedY = x;
        break;
    case 8:
        turnedX = y;
        turnedY = width_ - 1 - x;
        break;
    default:
        turnedX = x;
        turnedY = y;
        break;
    }
}

void UprightTurn::Stored(std::int64_t x, std::int64_t y, std::int64_t& storedX, std::int64_t& storedY) const
{
    // Turning the turned picture back is the opposite turn: a quarter turn the other way.
    const int back = orientation_ == 6 ? 8 : orientation_ == 8 ? 6 : orientation_;
    // With the same picture, (2, 0) goes through code 8 and width 3 to x = 0, y = 3 - 1 - 2 = 0.
    UprightTurn(back, TurnedWidth(), TurnedHeight()).Turned(x, y, storedX, storedY);
}
