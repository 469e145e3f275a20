#pragma once

#include <QImage>

#include "imaging/model/Image.h"
#include "imaging/model/IntRect.h"

// Paints the part `visible` of the photo as the screen shows it into frame, a 32-bit
// image of visible's size (QImage::Format_RGB32, or Format_ARGB32 to keep the image's
// alpha). image holds part of the photo rendered at renderRect's size; each frame pixel
// (x, y) of the photo at displayRect's size takes the image pixel at
// (floor(x * sx + 0.5), floor(y * sy + 0.5)), sx and sy being render size over display
// size, held inside the image. Grey images are not handled: expand them to RGB first.
// Runs on the calling thread and any idle pool threads.
void SampleDisplayFrame(const Image<unsigned char>& image, const IntRect& renderRect, const IntRect& displayRect,
                        const IntRect& visible, QImage& frame);
