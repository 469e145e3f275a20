#pragma once

#include <QByteArray>
#include <QString>
#include <vector>

// Writes an 8-bit RGB JPEG of width x height pixels (rgb: packed rows, red first) at
// quality 100, with the ICC profile embedded when one is given. Returns false on failure.
bool WriteTestJpeg(const QString& path, int width, int height, const std::vector<unsigned char>& rgb,
                   const QByteArray& iccProfile = QByteArray());

// A smooth gradient picture with every channel different, packed RGB.
std::vector<unsigned char> GradientPixels(int width, int height);
