/*
 * Builds an Exif block in a zeroed buffer, writing the directories last, over whatever lies at
 * their offsets.
 */
#include "support/TestExifBlocks.h"

QByteArray TestExifBlockOf(const std::vector<TestExifDirectory>& directories, unsigned first)
{
    QByteArray tiff(160, '\0');
    // Lowest byte first: 42 in two bytes becomes 2A 00.
    const auto put = [&tiff](int at, unsigned value, int bytes) {
        for (int i = 0; i < bytes; ++i)
            tiff[at + i] = char((value >> (8 * i)) & 0xFF);
    };
    tiff[0] = tiff[1] = 'I';
    put(2, 42, 2);
    put(4, first, 4);
    tiff.replace(100, 6, QByteArray("Brume", 6));
    tiff.replace(120, 16, QByteArray(16, 0x11));
    // A directory takes 2 + 12n + 4 bytes: at 8, seven entries end at 98, and an eighth would
    // overwrite "Brume".
    for (const TestExifDirectory& directory : directories) {
        put(directory.at, unsigned(directory.entries.size()), 2);
        int at = directory.at + 2;
        for (const TestExifEntry& entry : directory.entries) {
            put(at, entry.tag, 2);
            put(at + 2, entry.type, 2);
            put(at + 4, entry.count, 4);
            put(at + 8, entry.value, entry.type == 3 && entry.count == 1 ? 2 : 4);
            at += 12;
        }
        put(at, directory.next, 4);
    }
    return QByteArray("Exif\0\0", 6) + tiff;
}
