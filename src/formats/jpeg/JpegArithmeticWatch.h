#pragma once

#include <QtGlobal>
#include <cstdio>
#include <jpeglib.h>

// Counts the decisions libjpeg's arithmetic decoder makes while it decodes, and stops it
// once they pass an allowance. Each decision costs the decoder about as much whether or not
// it costs the data a bit, and a likely one costs next to none: a file of the same large
// coefficient in every block keeps the decoder busy for seconds with a few bytes a block,
// which no count of the file's bytes can tell before decoding. The coefficients a block
// comes out with tell the decisions that made them: one for each zero, and for each other
// value one to say it is not zero, one for its sign and two for each bit of its size.
//
// It takes the place of the decoder's own entry points (libjpeg's entropy decoder, which
// every scan's setup points anew), and reaches the watch through the decompress object's
// client_data; exceeding the allowance long-jumps back as libjpeg's errors do
// (JpegErrorManager::Run).
class JpegArithmeticWatch
{
public:
    // Starts counting for decompress, whose decoder is set up (from libjpeg's first call of
    // its progress monitor on); mostDecisions may be made in all. Nothing for a
    // Huffman-coded file, or a second time.
    void Attach(j_decompress_ptr decompress, qint64 mostDecisions);
    // Whether the decoding was stopped for making more decisions than allowed.
    bool Exceeded() const { return exceeded_; }

private:
    static void StartPass(j_decompress_ptr decompress);
    static boolean DecodeMcu(j_decompress_ptr decompress, JBLOCKROW* blocks);
    // Puts DecodeMcu in the place of the decoder's own, which it then calls.
    void TakeDecodeMcu(j_decompress_ptr decompress);

    bool attached_ = false;
    bool exceeded_ = false;
    qint64 left_ = 0;
    void (*startPass_)(j_decompress_ptr) = nullptr;
    boolean (*decodeMcu_)(j_decompress_ptr, JBLOCKROW*) = nullptr;
};
