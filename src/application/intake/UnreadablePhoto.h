#pragma once

#include <QString>

class ImageIOException;

// The line that tells the user why the photo at path could not be opened, in their words:
// a file no decoder knows is named as no JPEG photo, with the kinds the program opens; a
// damaged one is called damaged, with what is wrong with it and what the decoder said of
// it; anything else keeps the reader's message.
QString UnreadablePhotoText(const QString& path, const ImageIOException& failure);
