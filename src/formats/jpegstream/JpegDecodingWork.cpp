/*
 * Turns the counts of a marker scan into an estimate of decoding work, and a frame's size into the
 * most a photo may take. Both are in the same unit, so they can be compared directly.
 */
#include "formats/jpegstream/JpegDecodingWork.h"

#include "formats/metadata/JpegMarkerCodes.h"

std::string JpegDecodingWork::DataText(qint64 bytes)
{
    if (bytes >= 1'000'000)
        return std::to_string((bytes + 500'000) / 1'000'000) + " MB";
    if (bytes >= 1'000)
        return std::to_string((bytes + 500) / 1'000) + " KB";
    return std::to_string(bytes) + (bytes == 1 ? " byte" : " bytes");
}

bool JpegDecodingWork::IsArithmetic(unsigned char frameMarker)
{
    return JpegMarkerCodes::IsArithmeticFrame(frameMarker);
}

qint64 JpegDecodingWork::Of(const JpegStreamScan& scan)
{
    // refiningBytes is part of codedBytes, so it is taken out before the ordinary rate applies:
    // 600 bytes, 300 of them refining, count as 50 + 100 blocks.
    const qint64 data = IsArithmetic(scan.frame.marker)
                            ? scan.codedBytes * ArithmeticBlocksPerByte
                            : (scan.codedBytes - scan.refiningBytes) / HuffmanBytesPerBlock
                                  + scan.refiningBytes / HuffmanRefiningBytesPerBlock;
    return scan.scannedBlocks + data + scan.bytesAmongCodedData / HuffmanBytesPerBlock;
}

qint64 JpegDecodingWork::MostForPhoto(const JpegStreamScan::Frame& frame)
{
    return MostForPhotoOf(frame.Blocks(), IsArithmetic(frame.marker));
}

qint64 JpegDecodingWork::MostForPhotoOf(qint64 blocks, bool arithmetic)
{
    const qint64 perBlock = arithmetic ? HonestArithmeticWorkPerFrameBlock : HonestHuffmanWorkPerFrameBlock;
    // 100,000 blocks may take 13,200,000 Huffman-coded or 14,400,000 arithmetic-coded; for small
    // frames the fixed part decides.
    return blocks * perBlock + TwoSeconds;
}

// Refining data is named from half the coded bytes on: at twice the cost a byte, it is then about
// two thirds of the data's work.
std::string JpegDecodingWork::WhatTakesIt(const JpegStreamScan& scan)
{
    const bool arithmetic = IsArithmetic(scan.frame.marker);
    std::string data = DataText(scan.codedBytes) + (arithmetic ? " of arithmetic-coded data" : " of data");
    // Named where it is most of what the data costs.
    if (!arithmetic && scan.refiningBytes * 2 >= scan.codedBytes && scan.refiningBytes > 0)
        data += ", " + DataText(scan.refiningBytes) + " of it in scans refining what earlier ones sent,";
    return "its " + data + " decoded in scans that pass over " + std::to_string(scan.scannedBlocks)
           + " blocks of pixels in all";
}
