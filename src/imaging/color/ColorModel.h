#pragma once

// Colour model codes of colour values and of image pixels. Stored in setting texts and
// pixel layouts, so the numbers never change.
enum ColorModel : int {
    RgbModel = 0,
    HsbModel = 1,
    CmykModel = 2,
    LabModel = 3,
    GrayModel = 4,
};
