#pragma once

#include <QImage>
#include <boost/shared_ptr.hpp>

#include "imaging/BVResult.h"
#include "imaging/Image.h"

// Turns a decoded texture file into the 8-bit texture the layers blend: grey (one colour
// channel) when every pixel is grey, else RGB, with an alpha channel after the colour
// samples when the image has one. Pixels come from palette, 32-bit RGB and 32-bit ARGB
// images; Qt 5's own formats (8- and 16-bit grey, 64-bit and byte-ordered RGB) are first
// brought to those. Premultiplied, one-bit and 16-bit 5-6-5 images give -1, as they always
// have, so such files keep falling back to the transparent substitute. The new image is
// put into texture before it is filled, also when the answer is -1. Throws std::bad_alloc.
BVResult ConvertQImageToTexture(const QImage& image, boost::shared_ptr<Image<unsigned char>>& texture);
