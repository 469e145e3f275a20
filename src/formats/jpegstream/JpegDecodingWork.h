#pragma once

#include <QtGlobal>
#include <string>

#include "formats/jpegstream/JpegStreamScan.h"

// What decoding a JPEG will take, counted from what the marker scan found before any of it is
// decoded, and how much a photo may take. The unit is the work of one pass over one 8 x 8
// block (about 150 ns on one core): every scan passes over each block of the components it
// carries, however little data it holds, and every byte of coded data is decoded.
//
// A scan's pass over a block without data costs 5 to 50 ns whatever its kind (the first or
// a refining pass over the DC or the AC coefficients): many scans cost what their passes
// and data do. The two codings differ by far. libjpeg decodes Huffman-coded data at 10 to
// 15 ns a byte, so six bytes count as one block, but the data of a progressive scan that
// refines AC coefficients at 35 to 45 ns a byte (a bit at a time, and every coefficient of
// the band is looked at for each new one), so three bytes count as a block: a file of
// such scans repeated over a large picture would otherwise take twice its count's time.
// Arithmetic-coded data takes 100 to 200 ns a byte, so each byte counts as a block.
// Arithmetic decoding also spends about 4 ns on every decision
// it makes, and a decision costs bits only when it is unlikely: a crafted file of the same
// coefficient in every block makes thousands of decisions a block for a few bytes (7 s for
// 24 megapixels in 4 MB). Those are counted as the blocks come out of the decoder
// (JpegArithmeticWatch), against what the header left of the allowance.
//
// bench/JpegDecodingCost measures the rates.
class JpegDecodingWork
{
public:
    static constexpr qint64 HuffmanBytesPerBlock = 6;
    static constexpr qint64 HuffmanRefiningBytesPerBlock = 3;
    static constexpr qint64 ArithmeticBlocksPerByte = 1;
    static constexpr qint64 ArithmeticDecisionsPerBlock = 32;

    // The work a photo of the frame may take: what a photo of its size a camera writes
    // takes at the most, and two seconds more. Huffman-coded, a photo of the finest detail
    // is passed over about five times a block by libjpeg's usual progressive scans and holds
    // up to 64 bytes a block: about 12 blocks' work for each block. Arithmetic-coded, a photo
    // of fine detail holds about 15 bytes a block and costs its decoder a few hundred
    // decisions a block: about 22. A 24-megapixel photo with colour at half size may take
    // about 19 or 25 million, with colour at full size 25 or 39 million.
    static constexpr qint64 HonestHuffmanWorkPerFrameBlock = 12;
    static constexpr qint64 HonestArithmeticWorkPerFrameBlock = 24;
    static constexpr qint64 TwoSeconds = 12'000'000;

    // Whether the frame's marker codes its data arithmetically (SOF9 to SOF15).
    static bool IsArithmetic(unsigned char frameMarker);

    // The work the file's structure tells: the blocks its scans pass over, its coded data at
    // its coding's rate (and its scans' kind's), and the bytes among it that are none of it (fill bytes, restart
    // markers), which a decoder reads through as the data.
    static qint64 Of(const JpegStreamScan& scan);
    static qint64 MostForPhoto(const JpegStreamScan::Frame& frame);
    // The same for a photo of that many blocks, in frames of that coding.
    static qint64 MostForPhotoOf(qint64 blocks, bool arithmetic);
    // An amount of data in words: megabytes, smaller amounts in kilobytes or bytes.
    static std::string DataText(qint64 bytes);
    // What makes the work as much as it is, as a phrase ("its 72 MB of arithmetic-coded data").
    static std::string WhatTakesIt(const JpegStreamScan& scan);
};
