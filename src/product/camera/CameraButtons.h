#pragma once

#include <QPoint>
#include <array>

// The image buttons on the camera, in the order the window makes them and hands them to
// the camera frame. The pictures are ":/buttons/<name>.png" with their state variants.
namespace CameraButtons {

enum Button
{
    SaveToDisk,
    Flickr,
    Facebook,
    Random,
    DoubleExposure,
    Exit,
    AddPhotos,
    RemovePhotos,
    PreviousPhoto,
    NextPhoto,
    Help,
    SelectAll,
    News,
    SizeToggle,
    ResizeGrip,
    Count
};

struct Description
{
    const char* name;
    // Untranslated; translated in the context "OmbrelDialog" when shown.
    const char* toolTip;
    // Top-left corner in pixels of the camera picture.
    QPoint anchor;
    // A shift applied after mapping, so it scales with the camera but is never stretched:
    // the save and upload keys share one anchor and stand apart by it.
    QPoint offset;
    bool checkable;
};

const std::array<Description, Count>& Table();

} // namespace CameraButtons
