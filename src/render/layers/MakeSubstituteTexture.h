#pragma once

#include <boost/shared_ptr.hpp>

#include "imaging/model/Image.h"

// What a layer holds after its texture could not be loaded: 100 by 100 RGBA pixels, every
// byte 0, so that even a layer drawn by mistake leaves the photo untouched.
boost::shared_ptr<Image<unsigned char>> MakeSubstituteTexture();
