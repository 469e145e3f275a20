#pragma once

#include <QByteArray>
#include <QString>
#include <vector>

// Image files made by the tests themselves, straight through libjpeg and libtiff, so that
// fixtures with layouts the program never writes (grey, CMYK, planar, alpha) exist
// without committed binaries. Pixels come from TestSample.

// A fixed, position-dependent sample value in 0..maximum that differs between channels and
// neighbours, so that swapped channels, turned images and off-by-one rows all show.
unsigned TestSample(int x, int y, int channel, unsigned maximum);

// JPEG fixtures are four solid quadrants of these colours (top left, top right, bottom
// left, bottom right), which survive compression within a few steps and show at once
// where each corner went.
unsigned TestJpegSample(int x, int y, int channel, int width, int height);
// Within two pixels of a quadrant edge, where subsampled colour bleeds across.
bool NearTestJpegEdge(int x, int y, int width, int height);

struct TestJpegOptions
{
    int width = 32; // quadrant edges on 8-pixel block edges keep the colours clean
    int height = 16;
    int components = 3; // 1 grey, 3 RGB, 4 CMYK
    int quality = 100;
    QByteArray colourProfile; // embedded when not empty
    bool jfifHeader = true;   // cameras write none, only Exif
    QByteArray exif;          // an APP1 payload, written when not empty
    bool progressive = false; // libjpeg's usual sequence of scans
    bool arithmetic = false;  // arithmetic coding instead of Huffman's
    int scanCount = 0;        // progressive in exactly this many scans (grey: 2 to 704, RGB: 4 to 2090)
    bool scanPerComponent = false; // sequential, in one scan for each component instead of one for all
    bool fullSizeColour = false;   // colour sampled at every pixel instead of at half size each way
    int flatSample = -1;           // every sample of this value instead of the test pattern
    int restartInterval = 0;       // a restart marker after every this many groups of blocks (0: none)
};

// An Exif APP1 payload whose first directory holds XResolution, YResolution (each
// numerator/1) and, when unit is not 0, ResolutionUnit; in big-endian byte order when asked.
QByteArray TestExifBlock(unsigned resolutionX, unsigned resolutionY, int unit, bool bigEndian);

struct TestTiffOptions
{
    int width = 8;
    int height = 6;
    int samplesPerPixel = 3;
    int bitsPerSample = 8;
    int compression = 1;     // the TIFF compression tag
    bool planar = false;     // one plane per channel
    int rowsPerStrip = 2;    // several strips, so that strip joins are exercised
    int photometric = 2;     // RGB
    double resolution = 0.0; // dots per inch; 0 writes no resolution
    QByteArray colourProfile;
    QByteArray xmp;                // the XMP tag's packet, written when not empty
    std::vector<unsigned> samples; // interleaved samples to write instead of TestSample
    bool bigEndian = false;        // "MM" instead of the machine's "II"
    // With the YCbCr photometric and JPEG compression: colour sampled once every that many
    // pixels each way (0 for libtiff's default), interleaved samples given as RGB.
    int ycbcrSubsampling = 0;
};

// Throw std::runtime_error when the file cannot be written.
void WriteTestJpeg(const QString& path, const TestJpegOptions& options);
void WriteTestTiff(const QString& path, const TestTiffOptions& options);
// The TIFF WriteTestTiff writes, with the data of the strip that holds the row at fraction
// of its height (0 to 1) overwritten by bytes no compression decodes (and with LZW or
// Deflate, none takes as its start): a file damaged part way whose directory, written after
// the strips, stays whole. A TIFF cut short instead loses its directory, or has strips that
// reach past its end and is refused at opening.
void WriteTestTiffDamagedPartWay(const QString& path, const TestTiffOptions& options, double fraction);

// Stores an orientation in the file's XMP (the toolkit writes Exif and TIFF tags to match).
void WriteTestOrientation(const QString& path, int orientation);
// A property of the file's XMP as read straight through the toolkit; empty when missing.
QByteArray ReadTestXmpProperty(const QString& path, const char* namespaceUri, const char* name);
// The orientation tag of the file's own tags (a JPEG's Exif block, a TIFF's first
// directory), not through the XMP toolkit; 0 when there is none.
int ReadTestNativeOrientation(const QString& path);

// The whole file's bytes.
QByteArray ReadFileBytes(const QString& path);

// Damaged and hostile files made from sound ones, for the readers' defences.
// The JPEG with its frame header declaring width x height; the coded data stays as it was.
QByteArray WithDeclaredJpegSize(const QByteArray& jpeg, int width, int height);
// The JPEG with one byte of its frame header replaced, counted from the header's marker
// (4: the precision, 9: the component count, 11: the first component's sampling factors);
// the coded data stays as it was.
QByteArray WithJpegFrameHeaderByte(const QByteArray& jpeg, int at, unsigned char value);
// The little-endian TIFF with the values of one tag of its first directory replaced: a
// single value is stored as a LONG (so any 32-bit value fits), several in the tag's own
// type and count.
QByteArray WithTiffTagValues(const QByteArray& tiff, int tag, const std::vector<unsigned>& values);
// The values of one tag of a little-endian TIFF's first directory (SHORT or LONG).
std::vector<unsigned> TiffTagValues(const QByteArray& tiff, int tag);
// The bytes of one strip of a little-endian TIFF, as its offsets and counts place them.
QByteArray TiffStripBytes(const QByteArray& tiff, int strip);
// The little-endian TIFF with one strip's data replaced by bytes, put at the file's end.
QByteArray WithTiffStripReplaced(const QByteArray& tiff, int strip, const QByteArray& bytes);
// A progressive JPEG of width x height (libjpeg's usual scans) whose last scan is gone, its
// end marker kept: a whole picture but for its finest detail.
void WriteProgressiveJpegWithoutItsLastScan(const QString& path, int width, int height);
// Where each scan of a JPEG starts (the offset of its SOS marker).
std::vector<int> JpegScanOffsets(const QByteArray& jpeg);
// The JPEG up to the end of its first scan's header, then inItsPlace where that scan's
// coded data and everything after it were, then the end marker.
QByteArray WithFirstScanDataReplaced(const QByteArray& jpeg, const QByteArray& inItsPlace);
// A comment segment of that many payload bytes (at most 65533).
QByteArray JpegComment(int bytes);
// A segment of that marker (0xE1 for APP1, say) holding payload (at most 65533 bytes).
QByteArray JpegSegment(unsigned char marker, const QByteArray& payload);
// A file with a photo's name that holds no photo, as a broken download leaves one.
void WriteNotAPhoto(const QString& path);
// Pixel bombs: files of a few megabytes declaring width x height pixels, with as many bytes
// as the most a decoder could make that many pixels from (a bit per 8 x 8 block of
// 4:2:0 JPEG; 1024 pixel bytes per stored byte of LZW TIFF), so that only their size gives
// them away. The bytes are no valid picture: nothing reads that far. Whatever the name
// says, the TIFF is a TIFF.
void WritePixelBombJpeg(const QString& path, int width, int height);
// An arithmetic-coded JPEG of the options' size, components and scans (progressive or not)
// whose every block holds the same coefficients, each of the largest size the decoder takes:
// a few bytes a block that cost it thousands of decisions each.
void WriteDenseArithmeticJpeg(const QString& path, const TestJpegOptions& options);
void WritePixelBombTiff(const QString& path, int width, int height);
