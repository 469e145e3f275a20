#pragma once

#include <QByteArray>
#include <QList>
#include <QStringList>
#include <atomic>

#include "formats/jpeg/JpegXmp.h"
#include "formats/jpegstream/JpegStreamScan.h"

// What a JPEG file holds, read in one pass from its first byte before libjpeg reads
// anything: the structure of its stream (JpegStreamScan: the frame header before the first
// scan, then how much coded data its scans hold) and, from the segments before its first
// scan, the Exif block, the XMP packets, the ICC profile, the Photoshop resources and the
// comments. libjpeg then keeps none of the segments (its list of kept segments grows with
// the square of their number). A file of more segments before its picture than any camera
// or editor writes is refused before they are read.
class JpegMarkerScan : public JpegStreamScan
{
public:
    // Reads the file open at descriptor with pread (its offset stays where it was), to its
    // end-of-image marker. Throws ImageCodecError: TooLarge for more than MostSegments
    // segments before the first scan, or for a file that goes on far past what its picture
    // could be coded in (a hole of zeros in a sparse file, say, which libjpeg would read
    // through too), Cancelled as soon as cancel (null for none) is set. A
    // file whose structure breaks off (no JPEG, a segment running past its end, no scan)
    // keeps what was found before: its decoder tells what is wrong.
    static JpegMarkerScan Read(int descriptor, const std::atomic<bool>* cancel);
    // As Read, but stops at the first scan: the metadata alone, without a walk through the
    // coded data (codedBytes stays 0, and no scan is listed).
    static JpegMarkerScan ReadMetadata(int descriptor, const std::atomic<bool>* cancel);

    // The payload of the first APP1 segment that starts as an Exif block; empty for none.
    QByteArray exifBlock;
    JpegXmp xmp;
    // The ICC profile put together from its APP2 chunks; empty when there is none or its
    // chunks are inconsistent (as libjpeg's own reader decides).
    QByteArray colourProfile;
    // Whether the file holds chunks of an ICC profile that do not make one whole (one
    // missing, repeated, placed at 0 or counting differently from the others).
    bool colourProfileIncomplete = false;
    // The APP13 payloads that carry Photoshop resources (among them IPTC-IIM metadata),
    // without their header, put together in file order up to IptcIim::MostResourceBytes;
    // photoshopResourcesCut tells that there were more.
    QByteArray photoshopResources;
    bool photoshopResourcesCut = false;
    // A file's comments (cameras and editors write one at most), in file order: the first
    // MostComments of at most MostCommentBytes in all; commentsCut tells that there were more.
    static constexpr int MostComments = 16;
    static constexpr int MostCommentBytes = 64 * 1024;
    QList<QByteArray> comments;
    bool commentsCut = false;
    // The application segments (APPn) a copy does not carry, each kind once in file order,
    // as a user may know it ("APP11 JUMBF", "APP2 FPXR", "APP3"): all but the JFIF and
    // Adobe headers, which describe the coding a copy writes anew, the first Exif block, the
    // XMP packets, the ICC profile, the MPF index and the Photoshop resources.
    QStringList segmentsNotCarried;
    // The phrase that names segments a copy does not carry, the kinds past a few counted.
    static QString NotCarried(const QStringList& kinds);
    // Whether the file holds an MPF index (an APP2 segment starting "MPF"): the further
    // pictures of a multi-picture file, which lie past the first one's end.
    bool multiPicture = false;

private:
    static JpegMarkerScan ReadUpTo(int descriptor, const std::atomic<bool>* cancel, bool throughScans);
};
