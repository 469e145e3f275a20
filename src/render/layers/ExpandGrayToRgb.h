#pragma once

#include "imaging/model/Image.h"

// Widens a grey texture piece to the RGB tile it is blended into: every pixel's grey
// sample becomes its three colour samples, and an alpha sample, when both images have
// one, is copied unchanged. Both images cover the same rectangle; rgb has three colour
// channels and the grey image's alpha flag.
void ExpandGrayToRgb(const Image<unsigned char>& gray, Image<unsigned char>& rgb);
