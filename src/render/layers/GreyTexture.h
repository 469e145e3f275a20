#pragma once

#include <boost/shared_ptr.hpp>

#include "imaging/model/Image.h"

// A texture whose every pixel is grey is kept with one colour sample a pixel, however its
// file stores it: a third of the memory, and the layers blend it as grey.

// Whether every pixel of row y of an RGB texture (with or without alpha) is grey.
bool IsGreyRow(const Image<unsigned char>& rgb, int y);

// The grey texture, with rgb's alpha where it has one, of an RGB texture whose every pixel
// is grey.
boost::shared_ptr<Image<unsigned char>> GreyCopy(const Image<unsigned char>& rgb);
