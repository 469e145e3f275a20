#pragma once

#include <QByteArray>
#include <atomic>
#include <cstdint>

#include "platform/JpegXmp.h"

// What a JPEG file holds before its picture data, read in one pass from its first byte to
// its first scan, before libjpeg reads anything: the Exif block, the XMP packets, the ICC
// profile, the frame header and where the coded data begins. It finds the segments as libjpeg does
// (stray bytes between them skipped), so that both see the same file; libjpeg then keeps
// none of them (its list of kept segments grows with the square of their number). A file
// of more segments than any camera or editor writes is refused before they are read.
class JpegMarkerScan
{
public:
    // Segments before the first scan. A camera writes a dozen (tables, Exif, XMP, a
    // profile of a few chunks); the largest metadata the program takes, extended XMP of
    // XmpBounds::MostBytes and an ICC profile of 255 chunks, fills about 520.
    static constexpr int MostSegments = 1000;

    // Reads the file open at descriptor with pread (its offset stays where it was).
    // Throws ImageCodecError: TooLarge for more than MostSegments segments, Cancelled as
    // soon as cancel (null for none) is set. A file whose structure breaks off (no JPEG, a
    // segment running past its end, no scan) keeps what was found before: its decoder
    // tells what is wrong.
    static JpegMarkerScan Read(int descriptor, const std::atomic<bool>* cancel);

    // The payload of the first APP1 segment that starts as an Exif block; empty for none.
    QByteArray exifBlock;
    JpegXmp xmp;
    // The ICC profile put together from its APP2 chunks; empty when there is none or its
    // chunks are inconsistent (as libjpeg's own reader decides).
    QByteArray colourProfile;
    // The first frame header: the picture's declared size and coding, all zero when the
    // file has none before its first scan or it is cut short.
    struct Frame
    {
        int width = 0;
        int height = 0;
        int components = 0;
        // The largest horizontal and vertical sampling factors of its components.
        int mostHorizontalSampling = 0;
        int mostVerticalSampling = 0;
        bool progressive = false;
        // A progressive decoder holds every block's coefficients of the whole picture
        // until its last scan: 64 two-byte coefficients for each 8 x 8 block of each
        // component, in whole groups of blocks (MCUs), as libjpeg sizes them.
        std::uint64_t coefficientBytes = 0;
    };
    Frame frame;
    // The bytes from the first scan's marker to the end of the file (for arithmetic coding,
    // to its end-of-image marker): all the coded data the picture can be made from (the
    // whole file when no scan was found).
    qint64 codedBytes = 0;
};
