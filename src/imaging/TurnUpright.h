#pragma once

#include <boost/shared_ptr.hpp>

class BVImageBuffer;

// A new owning buffer holding source turned upright for an Exif orientation code: 3 half
// a turn, 6 a quarter turn clockwise, 8 a quarter turn counter-clockwise. The result starts
// at (0, 0) and has the source's sample size and channel count. Orientations without a
// plain turn (mirrored ones, 1, unknown codes) and sample sizes other than 1, 2 or 4
// bytes give a null pointer. Throws std::bad_alloc.
boost::shared_ptr<BVImageBuffer> TurnUpright(const BVImageBuffer& source, int orientation);
