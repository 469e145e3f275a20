#pragma once

#include <boost/shared_ptr.hpp>

class BVImageBuffer;

// A new owning buffer holding source turned upright for an Exif orientation code: 3 half
// a turn, 6 a quarter turn clockwise, 8 a quarter turn counter-clockwise. The result starts
// at (0, 0) and has the source's sample size and channel count. Orientations without a
// plain turn (mirrored ones, 1, unknown codes) and sample sizes other than 1, 2 or 4
// bytes give a null pointer. Throws std::bad_alloc.
boost::shared_ptr<BVImageBuffer> TurnUpright(const BVImageBuffer& source, int orientation);

// Puts rowCount stored rows of a picture, its rows top to top + rowCount − 1 held from the
// first row of rows, where they belong in target: the whole picture (storedHeight rows of
// rows' width) turned upright for orientation 3, 6 or 8, of the size and sample type
// TurnUpright gives. Turning a picture strip by strip as it is decoded gives the very
// pixels TurnUpright gives, without ever holding the picture both as stored and turned.
void TurnRowsUpright(const BVImageBuffer& rows, int rowCount, int top, int storedHeight, int orientation,
                     BVImageBuffer& target);
