#pragma once

#include <cstdint>

// Where the pixels of a picture stored width x height lie once it is turned upright for
// its Exif orientation: 3 is half a turn, 6 a quarter turn clockwise, 8 a quarter turn
// counter-clockwise; any other code (upright, or mirrored, which the program does not
// turn) leaves every pixel where it is. The one mapping the pixels, the rows turned as they
// are decoded and the points an Exif block names all follow.
class UprightTurn
{
public:
    UprightTurn(int orientation, std::int64_t storedWidth, std::int64_t storedHeight);

    // Whether the turned picture's width is the stored height.
    bool SwapsSides() const { return orientation_ == 6 || orientation_ == 8; }
    std::int64_t TurnedWidth() const { return SwapsSides() ? height_ : width_; }
    std::int64_t TurnedHeight() const { return SwapsSides() ? width_ : height_; }

    // Where the stored pixel (x, y) lies in the turned picture.
    void Turned(std::int64_t x, std::int64_t y, std::int64_t& turnedX, std::int64_t& turnedY) const;
    // Where the turned picture's pixel (x, y) is stored: the inverse of Turned.
    void Stored(std::int64_t x, std::int64_t y, std::int64_t& storedX, std::int64_t& storedY) const;

private:
    int orientation_;
    std::int64_t width_;
    std::int64_t height_;
};
