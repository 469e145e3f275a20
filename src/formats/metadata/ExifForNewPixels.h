#pragma once

#include <QByteArray>

// How the pixels being saved came from the photo an Exif block describes.
struct ExifPixelChange
{
    // The photo's pixels as its file stores them.
    int storedWidth = 0;
    int storedHeight = 0;
    // The orientation they were turned upright from (3, 6 or 8); 1 when they were not turned.
    int turn = 1;
    // The pixels being saved, after the turn and any resize.
    int width = 0;
    int height = 0;
    // The orientation the saved file declares.
    int orientation = 1;
};

// The photo's Exif block (an APP1 payload starting "Exif\0\0") made to describe the saved
// pixels: the sizes state the new size, the orientation the new one, the subject's place
// and the focal plane's pixels per unit follow the turn and the resize, and the thumbnail,
// a picture of the old pixels, goes. Every other byte stays where it was: maker notes hold
// offsets into the block that moving anything would break. Empty when the block is not one
// this can read.
QByteArray ExifForNewPixels(const QByteArray& block, const ExifPixelChange& change);

// Whether written, a block made from original, still holds original's maker notes byte for
// byte where they were: the notes point at their own values by offsets into the block, so
// notes moved elsewhere read wrong. True when original has none.
bool MakerNotesKept(const QByteArray& written, const QByteArray& original);
