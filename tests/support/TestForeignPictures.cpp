/*
 * Each picture is put together byte by byte with no encoder, so a header can declare any size
 * while the data behind it stays a few bytes.
 */
#include "support/TestForeignPictures.h"

QByteArray ScreenGif(int width, int height)
{
    QByteArray bytes("GIF89a");
    // Two bytes, the low one first: 300 goes in as 0x2c 0x01, and bits above the sixteenth are
    // lost.
    const auto little = [&bytes](int value) { bytes += char(value & 0xff), bytes += char(value >> 8 & 0xff); };
    little(width);
    little(height);
    bytes += QByteArray("\x80\0\0\0\0\0\xff\xff\xff", 9); // a palette of two colours
    bytes += ',';
    little(0), little(0), little(1), little(1);
    bytes += QByteArray("\0\x02\x02\x44\x01\0;", 7); // the frame's one pixel, then the trailer
    return bytes;
}

QByteArray RunLengthBmp(int width, int height)
{
    // Two headers, a palette of 256 x 4 bytes and one code of two bytes.
    QByteArray bytes(54 + 1024 + 2, '\0');
    bytes[0] = 'B', bytes[1] = 'M';
    const auto little = [&bytes](int at, quint32 value) {
        for (int i = 0; i < 4; ++i)
            bytes[at + i] = char(value >> (8 * i) & 0xffu);
    };
    little(2, quint32(bytes.size()));
    little(10, 54 + 1024);
    little(14, 40);
    little(18, quint32(width));
    little(22, quint32(height));
    bytes[26] = 1, bytes[28] = 8;
    little(30, 1); // run-length coded
    little(46, 256);
    bytes[bytes.size() - 1] = 1; // the end of the picture
    return bytes;
}

QByteArray IconHolding(const QByteArray& png)
{
    QByteArray bytes("\0\0\1\0\1\0", 6);
    QByteArray entry(16, '\0');
    entry[4] = 1, entry[6] = 32;
    for (int i = 0; i < 4; ++i) {
        entry[8 + i] = char(quint32(png.size()) >> (8 * i) & 0xffu);
        // The image starts right after the directory's 6 bytes and the entry's 16.
        entry[12 + i] = char(22u >> (8 * i) & 0xffu);
    }
    return bytes + entry + png;
}
