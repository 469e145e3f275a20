#pragma once

#include "imaging/model/Image.h"

// destination = top over bottom inside rect, which lies in all three images. Colour
// samples start at index 0 in all three (alpha-last layouts); a top without alpha counts
// as opaque. With an alpha-carrying bottom the destination's alpha becomes the combined
// coverage; without one it is left alone. Exists for unsigned char.
template <typename T>
void CompositeOver(const IntRect& rect, const Image<T>& top, const Image<T>& bottom, Image<T>& destination);
