#pragma once

#include <QByteArray>

// Pictures of formats the program reads no texture from, made by the tests, each small and
// declaring far more than it holds, as a stranger's file may.

// A GIF whose logical screen is width x height pixels, with one frame of a single pixel:
// 35 bytes.
QByteArray ScreenGif(int width, int height);

// A BMP of width x height pixels of 8 bits, compressed in runs, whose data ends at once:
// 1,080 bytes.
QByteArray RunLengthBmp(int width, int height);

// An icon whose directory says 256 x 256 and whose one entry holds png.
QByteArray IconHolding(const QByteArray& png);
