#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

// Where the product window's areas lie on the camera picture, in pixels of the picture at
// its design size (inclusive corners). The picture is drawn with its windows exactly
// there, so the picture, these rectangles and the button anchors change together.
namespace CameraGeometry {

constexpr const char* FramePicture = ":/frames/ui_single_image.png";
const QSize DesignSize(2100, 1450);

// The photo strip, the preview and the preset carousels.
const QRect StripArea(QPoint(225, 224), QPoint(782, 384));
const QRect PreviewArea(QPoint(210, 500), QPoint(1275, 1343));
const QRect CarouselArea(QPoint(1505, 487), QPoint(1894, 1368));

} // namespace CameraGeometry
