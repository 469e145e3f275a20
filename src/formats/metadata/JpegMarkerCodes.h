#pragma once

// The marker codes of a JPEG file's segments (each follows a 0xFF byte) that the program's
// own readers and writers look for: a JPEG's, and the JPEG-coded strips of a TIFF.
namespace JpegMarkerCodes {

constexpr unsigned char MarkerStart = 0xFF;
constexpr unsigned char StartOfImage = 0xD8;
constexpr unsigned char EndOfImage = 0xD9;
constexpr unsigned char StartOfScan = 0xDA;
constexpr unsigned char App0 = 0xE0;
constexpr unsigned char App1 = 0xE1;
constexpr unsigned char App2 = 0xE2;
constexpr unsigned char App11 = 0xEB;
constexpr unsigned char App13 = 0xED;
constexpr unsigned char App14 = 0xEE;
constexpr unsigned char App15 = 0xEF;
constexpr unsigned char Comment = 0xFE;
// DNL, the line count a frame of no declared height would give after its first scan.
constexpr unsigned char LineCount = 0xDC;
// A segment's length field counts itself but not the marker.
constexpr int LargestPayload = 0xFFFF - 2;

// Markers without a length: TEM and the restart markers.
inline bool StandsAlone(unsigned char marker)
{
    return marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7);
}

// Whether a frame's marker codes its data arithmetically (SOF9 to SOF15); 0xCC among them
// is DAC, no frame header.
inline bool IsArithmeticFrame(unsigned char marker)
{
    return marker >= 0xC9 && marker <= 0xCF && marker != 0xCC;
}

// Whether a frame's marker is a progressive one (SOF2, SOF6, SOF10, SOF14): libjpeg holds
// the coefficients of the whole picture until its last scan.
inline bool IsProgressiveFrame(unsigned char marker)
{
    return (marker & 0xF3) == 0xC2;
}

// Whether a frame's marker is a lossless one (SOF3, SOF7, SOF11, SOF15).
inline bool IsLosslessFrame(unsigned char marker)
{
    return marker >= 0xC0 && marker <= 0xCF && (marker & 3) == 3;
}

// Whether a frame's marker is a differential one, found only in a hierarchical picture
// (SOF5 to SOF7, SOF13 to SOF15).
inline bool IsDifferentialFrame(unsigned char marker)
{
    return marker >= 0xC5 && marker <= 0xCF && (marker & 3) != 0 && (marker & 4) != 0;
}

} // namespace JpegMarkerCodes
