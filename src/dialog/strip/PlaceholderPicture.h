#pragma once

#include <QImage>
#include <boost/shared_ptr.hpp>

#include "imaging/model/Image.h"

// What a strip item shows until its picture is rendered: the placeholder image stretched
// to edge x edge, as a four-channel picture in the byte order the strip draws pictures
// with alpha in. A null placeholder gives a clear picture. Throws std::bad_alloc.
boost::shared_ptr<Image<unsigned char>> PlaceholderPicture(const QImage& placeholder, int edge);
