/*
 * Puts the decoding of a scanned JPEG into one number counted in blocks, and gives the limit for a
 * photo with the same frame. The frame marker picks the arithmetic or Huffman constants on both
 * sides, so the two numbers compare like with like. A text of the same figures tells a user what
 * takes the time.
 */
#include "formats/jpeg/JpegDecodingWork.h"

#include "formats/metadata/JpegMarkerCodes.h"

namespace {

// Megabytes for a picture's data, smaller amounts in kilobytes or bytes.
std::string DataText(qint64 bytes)
{
    // Half a unit is added before dividing, to round to the nearest: 1'499'999 bytes read "1 MB",
    // 1'500'000 read "2 MB".
    if (bytes >= 1'000'000)
        return std::to_string((bytes + 500'000) / 1'000'000) + " MB";
    if (bytes >= 1'000)
        return std::to_string((bytes + 500) / 1'000) + " KB";
    return std::to_string(bytes) + (bytes == 1 ? " byte" : " bytes");
}

} // namespace

bool JpegDecodingWork::IsArithmetic(unsigned char frameMarker)
{
    return JpegMarkerCodes::IsArithmeticFrame(frameMarker);
}

qint64 JpegDecodingWork::Of(const JpegMarkerScan& scan)
{
    const qint64 data = IsArithmetic(scan.frame.marker) ? scan.codedBytes * ArithmeticBlocksPerByte
                                                         : scan.codedBytes / HuffmanBytesPerBlock;
    return scan.scannedBlocks + data + scan.bytesAmongCodedData / HuffmanBytesPerBlock;
}

qint64 JpegDecodingWork::MostForPhoto(const JpegMarkerScan::Frame& frame)
{
    const qint64 perBlock =
        IsArithmetic(frame.marker) ? HonestArithmeticWorkPerFrameBlock : HonestHuffmanWorkPerFrameBlock;
    // The fixed term keeps the limit above zero even for a frame of very few blocks.
    return frame.Blocks() * perBlock + TwoSeconds;
}

std::string JpegDecodingWork::WhatTakesIt(const JpegMarkerScan& scan)
{
    const bool arithmetic = IsArithmetic(scan.frame.marker);
    const std::string data = DataText(scan.codedBytes) + (arithmetic ? " of arithmetic-coded data" : " of data");
    return "its " + data + " decoded in scans that pass over " + std::to_string(scan.scannedBlocks)
           + " blocks of pixels in all";
}
