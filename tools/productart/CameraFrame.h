#pragma once

#include <QImage>

// The camera picture the product window is drawn from: a plastic film camera whose windows
// (preview, photo strip) are transparent and whose stretch bands are plain, so the window
// can repeat them to fill any proportion.
QImage DrawCameraFrame();
