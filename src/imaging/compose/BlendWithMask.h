#pragma once

#include "imaging/model/Image.h"

// Restricts an effect to a selection: inside rect, where a pixel lies in the mask's
// bounds, destination moves from source toward its own value by the mask (full intensity
// keeps the destination, 0 gives the source); everywhere else in rect it becomes the
// source. All samples take part, alpha included. The mask is a one-channel image of the
// same sample type (a SingleChannelImage for 8 and 16 bits).
template <typename T>
void BlendWithMask(const IntRect& rect, const Image<T>& source, const Image<T>& mask, Image<T>& destination);
