#pragma once

#include <QColor>
#include <QImage>

// The 16 x 16 picture of one preview background style: a black outer ring, a white ring
// inside it and a 12 x 12 square of fill. With a second colour the square becomes a
// checkerboard of four 6 x 6 quadrants, its top-left and bottom-right ones in that colour.
QImage MatteStyleIcon(const QColor& fill, const QColor& checkerColor = QColor());
