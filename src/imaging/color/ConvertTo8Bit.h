#pragma once

#include "imaging/model/Image.h"

// 16-bit samples (0 to 32768) to 8-bit ones, rounding half up: (s * 255 + 2^14) >> 15.
// Nothing is clamped; samples above 32768 do not fit.

// Converts the overlap of the two images.
void ConvertTo8Bit(const Image<unsigned short>& source, Image<unsigned char>& destination);
// Converts rect, which must lie inside both images.
void ConvertRectTo8Bit(const Image<unsigned short>& source, Image<unsigned char>& destination, const IntRect& rect);
