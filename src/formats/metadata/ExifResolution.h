#pragma once

#include <cstddef>

// Reads the resolution of an Exif block (an APP1 payload starting "Exif\0\0"): the
// XResolution, YResolution and ResolutionUnit tags of its first directory, in dots per inch.
// Cameras write their JPEGs' resolution there rather than in a JFIF header. False, leaving
// x and y alone, when the block is not Exif, is cut short, or holds no usable resolution.
bool ReadExifResolution(const unsigned char* block, std::size_t length, double& x, double& y);
