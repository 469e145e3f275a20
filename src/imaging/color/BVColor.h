#pragma once

#include <QString>
#include <QtGlobal>

#include "imaging/model/Pixel.h"

class QColor;

// A colour in one of five models (ColorModel) with four signed 16-bit channel values:
// RGB, HSB and Lab use three, CMYK four, Gray one. RGB values made from 8-bit colours run
// 0 to 255. Colour parameters, controls and preferences keep colours in this form and
// store them as text ("RGB: 192 192 192 ", every value followed by one blank).
class BVColor
{
public:
    // RGB (192, 192, 192).
    BVColor() = default;
    explicit BVColor(const QColor& color);
    // Each component keeps its low 8 bits: (300, -1, 256) is (44, 255, 0).
    BVColor(int red, int green, int blue);
    BVColor(int model, qint16 value0, qint16 value1, qint16 value2, qint16 value3);

    // How many of the four values the model uses.
    static int ChannelCount(int model);

    // Converts through the installed ColorConverter. Output values a converter does not
    // write (a pair of models it does not handle, or no converter installed and the models
    // differ) are 0, never left over from anything.
    BVColor ConvertedTo(int targetModel) const;

    // Converted to RGB; each channel is the low 8 bits of its value; alpha 255.
    QColor ToQColor() const;
    void ToRgb8(unsigned char& red, unsigned char& green, unsigned char& blue) const;
    // Converted to the pixel's colour model; each colour sample becomes the low 8 bits of
    // its value divided by 255. An alpha sample is left alone.
    void ToFloats(Pixel<float>& pixel) const;

    QString ToString() const;
    // Reads the text form. An empty text or a first word that names no model leaves the
    // colour unchanged; missing or unreadable numbers read as 0; values beyond the model's
    // count keep their contents.
    void FromString(const QString& text);

    bool operator==(const BVColor& other) const;
    bool operator!=(const BVColor& other) const { return !(*this == other); }

    int model = 0;
    qint16 values[4] = {192, 192, 192, 0};
};
