#pragma once

#include <QByteArray>
#include <vector>

// Exif blocks laid out by hand, to show what a block's directories may and may not hold.
struct TestExifEntry
{
    unsigned tag;
    unsigned type; // 2 ASCII, 3 SHORT, 4 LONG, 7 UNDEFINED
    unsigned count;
    unsigned value; // the value itself when it fits in four bytes, else its offset
};

struct TestExifDirectory
{
    int at;
    std::vector<TestExifEntry> entries;
    unsigned next = 0;
};

// A little-endian Exif block ("Exif\0\0", then a TIFF structure of 160 bytes) with these
// directories and the first at first; "Brume" at offset 100 and maker notes (16 bytes of
// 0x11) at 120 for entries to point at.
QByteArray TestExifBlockOf(const std::vector<TestExifDirectory>& directories, unsigned first = 8);
