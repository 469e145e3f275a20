/*
 * Holds the fixed description of each camera button in one table, built on the first call and
 * shared by reference afterwards. Positions are in pixels of the unscaled camera picture, so the
 * table is the same for any window size.
 */
#include "product/camera/CameraButtons.h"

#include <QtGlobal>

namespace CameraButtons {

const std::array<Description, Count>& Table()
{
    // Rows must follow the order of the Button enum, as nothing in a row names its enumerator. A
    // row too many fails to compile, but a row too few leaves the last entry with null strings.
    // The first three rows share the anchor (1310, 1210), and their vertical offsets -280, -140
    // and 0 space them evenly.
    static const std::array<Description, Count> table = {{
        {"todisk", QT_TRANSLATE_NOOP("OmbrelDialog", "Save photos to disk"), {1310, 1210}, {0, -280}, false},
        {"flickr", QT_TRANSLATE_NOOP("OmbrelDialog", "Upload photos to Flickr"), {1310, 1210}, {0, -140}, false},
        {"facebook", QT_TRANSLATE_NOOP("OmbrelDialog", "Upload photos to Facebook"), {1310, 1210}, {0, 0}, false},
        {"random", QT_TRANSLATE_NOOP("OmbrelDialog", "Select a random photo effect"), {1310, 482}, {0, 0}, false},
        {"double-exposure", QT_TRANSLATE_NOOP("OmbrelDialog", "Create double exposure by loading another photo"),
         {1310, 612}, {0, 0}, true},
        {"done", QT_TRANSLATE_NOOP("OmbrelDialog", "Exit"), {1911, 289}, {0, 0}, false},
        {"plus", QT_TRANSLATE_NOOP("OmbrelDialog", "Add photos"), {913, 244}, {0, 0}, false},
        {"minus", QT_TRANSLATE_NOOP("OmbrelDialog", "Remove the selected photos"), {913, 364}, {0, 0}, false},
        {"left arrow", QT_TRANSLATE_NOOP("OmbrelDialog", "Move to the previous photo"), {855, 304}, {0, 0}, false},
        {"right arrow", QT_TRANSLATE_NOOP("OmbrelDialog", "Move to the next photo"), {974, 304}, {0, 0}, false},
        {"help", QT_TRANSLATE_NOOP("OmbrelDialog", "Help and preferences"), {1700, 313}, {0, 0}, false},
        {"select_all", QT_TRANSLATE_NOOP("OmbrelDialog", "Select/deselect all photos"), {897, 286}, {0, 0}, false},
        {"rss", QT_TRANSLATE_NOOP("OmbrelDialog", "See Rss feed"), {1133, 179}, {0, 0}, true},
        {"size_toggle", QT_TRANSLATE_NOOP("OmbrelDialog", "Maximize/Restore"), {1800, 313}, {0, 0}, true},
        {"resize", QT_TRANSLATE_NOOP("OmbrelDialog", "Click and drag to resize the camera"), {2009, 1364}, {0, 0},
         false},
    }};
    return table;
}

} // namespace CameraButtons
