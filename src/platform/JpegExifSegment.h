#pragma once

#include <QByteArray>
#include <QString>

// The Exif block of a JPEG file: the payload, beginning "Exif\0\0", of its first APP1
// segment that carries one among the segments before the picture data.

// The block of the JPEG file at path; empty when it has none or is no readable JPEG.
QByteArray ReadJpegExifBlock(const QString& path);

// Makes block the Exif block of the JPEG file at path: in place of the one it has, else as
// a segment of its own after the JFIF header. The file is replaced only once the new one is
// complete. False, leaving the file alone, when it is no readable JPEG, block does not fit
// a segment or the new file cannot be written.
bool ReplaceJpegExifBlock(const QString& path, const QByteArray& block);
