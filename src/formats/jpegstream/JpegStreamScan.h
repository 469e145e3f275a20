#pragma once

#include <QByteArray>
#include <array>
#include <bitset>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class ForwardByteReader;

// The structure of a JPEG data stream, read in one pass from its start marker before libjpeg
// reads any of it: the frame header before the first scan, then the scans and how much coded
// data they hold, up to the end-of-image marker. It finds the segments as libjpeg does (stray
// bytes between them passed over and counted, a segment libjpeg skips read as libjpeg reads
// its length), so that both see the same stream, whatever fill, stray bytes or number of
// segments come before the frame: what libjpeg is about to decode (its coding, its frame and
// the work of its scans) is known from here. A JPEG file is one such stream, and so is each
// JPEG-coded strip of a TIFF.
class JpegStreamScan
{
public:
    // Segments before the first scan. A camera writes a dozen (tables, Exif, XMP, a
    // profile of a few chunks); the largest metadata the program takes, extended XMP of
    // XmpBounds::MostBytes and an ICC profile of 255 chunks, fills about 520.
    static constexpr int MostSegments = 1000;

    // Told of each application segment (APPn) and comment before the first scan, with its
    // payload.
    using SegmentSink = std::function<void(unsigned char marker, const QByteArray& payload)>;

    // Reads the stream from the start of bytes to its end-of-image marker (or to its first
    // scan, without a walk through the coded data, unless throughScans); segments, when not
    // null, is told of the segments before the first scan. subject names the stream in a
    // refusal ("the JPEG file"). Throws ImageCodecError: TooLarge for more than MostSegments
    // segments before the first scan, or for a stream that goes on far past what its picture
    // could be coded in (a hole of zeros in a sparse file, say, which libjpeg would read
    // through too), Cancelled as soon as the reader's cancel flag is set. A stream whose
    // structure breaks off (no start marker, a segment running past its end, no scan) keeps
    // what was found before: its decoder tells what is wrong.
    void ReadFrom(ForwardByteReader& bytes, const std::string& subject, bool throughScans, const SegmentSink& segments);

    // Whether the stream declares a hierarchical picture (a DHP segment before its first scan):
    // frames at several sizes, each later one refining the one before.
    bool hierarchical = false;

    struct Component
    {
        int id = 0;
        int horizontalSampling = 0;
        int verticalSampling = 0;

        bool operator==(const Component& other) const;
    };
    // The first frame header as the stream declares it; no marker (0) and no components when
    // the stream has none before its first scan or it is cut short.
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
    // The bytes of coded data inside the scans up to the end-of-image marker (or the stream's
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
    // The bytes before a marker that belong to no segment and are no fill (0xFF): libjpeg
    // passes over them, warning that the data is corrupt.
    qint64 strayBytes = 0;
    // Whether the walk through the scans reached the end-of-image marker, and the bytes of the
    // stream up to the end of that marker (0 where it was not reached): all libjpeg reads.
    bool endReached = false;
    qint64 bytesToTheEnd = 0;

    // Whether every component of the frame is in one of the scans: a component no scan
    // carries would be decoded as if each of its blocks were zero.
    bool ScansEveryComponent() const;
    // Whether a progressive frame's scans leave coefficients short of their last bit (a
    // component's spectral band, or the last bits of its values, never sent): libjpeg
    // decodes such a picture with its fine detail missing, and says nothing. False for a
    // sequential frame, whose every scan sends whole coefficients.
    bool LeavesCoefficientsUnrefined() const;
    // What the user is told of a photo whose coefficients are left so, with the photo as its
    // subject.
    static const char* UnrefinedNote();

private:
    void WalkScans(ForwardByteReader& bytes, unsigned char marker);
    // Follows the successive approximation of each coefficient of the components a
    // progressive scan carries in its band, as libjpeg does.
    void FollowRefinement(const std::vector<int>& ids, int firstCoefficient, int lastCoefficient, int approximation);

    // For each component of the frame and each of its 64 coefficients (in zig-zag order),
    // the approximation its last scan left (0 for its last bit, -1 for never sent).
    std::vector<std::array<signed char, 64>> coefficientBits_;
};
