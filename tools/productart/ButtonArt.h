#pragma once

#include "ArtKit.h"
#include "ProductGeometry.h"

#include <QImage>

// One button's picture in one state, at its design size.
QImage DrawButton(const ProductGeometry::Button& button, ButtonState state);
