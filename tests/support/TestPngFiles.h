#pragma once

#include <QRgb>
#include <QString>
#include <functional>
#include <vector>

// PNG files made by the tests themselves, straight through libpng and a row at a time, so
// that fixtures of every kind a PNG may store (bit depths, palettes with transparency,
// interlacing, pictures far larger than their files) exist without committed binaries.
struct TestPngOptions
{
    int width = 5;
    int height = 3;
    int bitDepth = 8;
    // As the PNG header says: 0 grey, 2 RGB, 3 palette, 4 grey and alpha, 6 RGB and alpha.
    int colourType = 2;
    bool interlaced = false;
    // The stored samples of pixel (x, y): one per channel (a palette index for a palette),
    // each within the bit depth. Null: TestSample's values.
    std::function<std::vector<unsigned>(int x, int y)> pixel;
    // The stored samples of every pixel, where not empty (in place of pixel): a picture of
    // one colour, written fast however large.
    std::vector<unsigned> everywhere;
    // The palette of a palette picture, with its alpha (a tRNS chunk where one is not 255).
    std::vector<QRgb> palette;
    // The one transparent colour of a grey or RGB picture (a tRNS chunk); empty for none.
    std::vector<unsigned> transparent;
    // An XMP packet in an iTXt chunk, before or after the picture's data; none when empty.
    QByteArray xmp;
    bool xmpAfterPicture = false;
    // The XMP packet's chunk compressed, as PNG files never store XMP.
    bool xmpCompressed = false;
    // As many compressed iTXt texts of a few bytes each before the picture and its XMP.
    int textsBefore = 0;
};

// Throws std::runtime_error when the file cannot be written.
void WriteTestPng(const QString& path, const TestPngOptions& options);
