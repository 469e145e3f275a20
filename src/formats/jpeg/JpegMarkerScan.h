#pragma once

#include <QByteArray>
#include <QList>
#include <QStringList>
#include <atomic>
#include <bitset>
#include <cstdint>
#include <vector>

#include "formats/jpeg/JpegXmp.h"

// What a JPEG file holds, read in one pass from its first byte before libjpeg reads
// anything: the Exif block, the XMP packets, the ICC profile, the Photoshop resources, the
// comments and the frame header before the first scan, then how much coded data its scans
// hold. It finds the segments as libjpeg does (stray bytes between them skipped, a segment
// libjpeg skips read as libjpeg reads its length), so that both see the same file; libjpeg
// then keeps none of them (its list of kept segments grows with the square of their
// number). A file of more segments before its picture than any camera or editor writes is
// refused before they are read.
class JpegMarkerScan
{
public:
    // Segments before the first scan. A camera writes a dozen (tables, Exif, XMP, a
    // profile of a few chunks); the largest metadata the program takes, extended XMP of
    // XmpBounds::MostBytes and an ICC profile of 255 chunks, fills about 520.
    static constexpr int MostSegments = 1000;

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
    // Whether the file declares a hierarchical picture (a DHP segment before its first scan):
    // frames at several sizes, each later one refining the one before.
    bool hierarchical = false;

    struct Component
    {
        int id = 0;
        int horizontalSampling = 0;
        int verticalSampling = 0;

        bool operator==(const Component& other) const;
    };
    // The first frame header as the file declares it; no marker (0) and no components when
    // the file has none before its first scan or it is cut short.
    struct Frame
    {
        // SOF0 to SOF15: the frame's type (baseline, extended, progressive, lossless) and
        // its coding (Huffman or arithmetic).
        unsigned char marker = 0;
        int precision = 0;
        int width = 0;
        int height = 0;
        std::vector<Component> components;

        // The blocks of all its components, in whole groups (MCUs) at its sampling, as
        // libjpeg decodes them.
        qint64 Blocks() const;
    };
    Frame frame;
    // The component ids of the first scan, in its order; none when there is no scan.
    std::vector<int> firstScanComponents;
    // The component ids some scan before the end carries (an id is one byte).
    std::bitset<256> scannedComponents;
    // The bytes of coded data inside the scans up to the end-of-image marker (or the file's
    // end): all the picture can be made from. Segments between and after scans, the markers
    // among the data (restarts, fill bytes) and whatever follows the end marker do not
    // count; a stuffed byte counts once.
    qint64 codedBytes = 0;
    // The bytes of codedBytes in a progressive frame's scans that refine AC coefficients
    // sent before: libjpeg's Huffman decoder spends several times as long on each of them
    // as on a first scan's (a bit at a time, each coefficient of the band looked at).
    qint64 refiningBytes = 0;
    // The blocks the scans pass over, each scan's blocks counted once for every scan: the
    // work of a progressive file's decoding, whose scans each pass over every block of the
    // components they carry however little data they hold.
    qint64 scannedBlocks = 0;
    // The bytes among the coded data that are none of it (fill bytes, restart markers):
    // nothing the picture is made from, but a decoder reads through each of them, and a
    // file may hold a gigabyte of fill within the data its size allows.
    qint64 bytesAmongCodedData = 0;

    // Whether every component of the frame is in one of the scans: a component no scan
    // carries would be decoded as if each of its blocks were zero.
    bool ScansEveryComponent() const;

private:
    static JpegMarkerScan ReadUpTo(int descriptor, const std::atomic<bool>* cancel, bool throughScans);
};
