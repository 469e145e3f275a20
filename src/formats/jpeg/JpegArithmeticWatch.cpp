#include "formats/jpeg/JpegArithmeticWatch.h"

#include <csetjmp>
#include <cstdlib>

#include "formats/jpeg/JpegErrorManager.h"

// The entropy decoder's entry points; the library's own header for its modules.
#include <jpegint.h>

namespace {

int BitLength(unsigned value)
{
    return value == 0 ? 0 : 32 - __builtin_clz(value);
}

qint64 DecisionsFor(int coefficient)
{
    const unsigned size = static_cast<unsigned>(std::abs(coefficient));
    return size == 0 ? 1 : 3 + 2 * BitLength(size);
}

// The decisions that gave block its coefficients in the scan's band (zig-zag positions
// first to last, each value shifted right by the scan's approximation): a refinement scan
// (refined not 0) decides up to three times for each coefficient of its band.
qint64 Decisions(const JBLOCK& block, int first, int last, int refined, int shift)
{
    if (refined != 0)
        return 3 * qint64(last - first + 1) + 1;
    qint64 decisions = first == 0 ? 2 : 1; // the DC's context, or the band's last end-of-block
    if (first == 0 && last == DCTSIZE2 - 1 && shift == 0) {
        // The whole block, in any order.
        for (const JCOEF coefficient : block)
            decisions += DecisionsFor(coefficient);
        return decisions;
    }
    for (int k = first; k <= last; ++k)
        decisions += DecisionsFor(block[jpeg_natural_order[k]] >> shift);
    return decisions;
}

JpegArithmeticWatch* WatchOf(j_decompress_ptr decompress)
{
    return static_cast<JpegArithmeticWatch*>(decompress->client_data);
}

} // namespace

void JpegArithmeticWatch::Attach(j_decompress_ptr decompress, qint64 mostDecisions)
{
    if (attached_ || !decompress->arith_code || decompress->entropy == nullptr)
        return;
    attached_ = true;
    left_ = mostDecisions;
    decompress->client_data = this;
    startPass_ = decompress->entropy->start_pass;
    decompress->entropy->start_pass = StartPass;
    TakeDecodeMcu(decompress);
}

void JpegArithmeticWatch::TakeDecodeMcu(j_decompress_ptr decompress)
{
    decodeMcu_ = decompress->entropy->decode_mcu;
    decompress->entropy->decode_mcu = DecodeMcu;
}

void JpegArithmeticWatch::StartPass(j_decompress_ptr decompress)
{
    JpegArithmeticWatch* watch = WatchOf(decompress);
    watch->startPass_(decompress);
    // Each scan's setup chooses the decoding of its kind (first or refining, DC or AC).
    watch->TakeDecodeMcu(decompress);
}

boolean JpegArithmeticWatch::DecodeMcu(j_decompress_ptr decompress, JBLOCKROW* blocks)
{
    JpegArithmeticWatch* watch = WatchOf(decompress);
    const boolean decoded = watch->decodeMcu_(decompress, blocks);
    // A sequential scan decodes every coefficient whatever its header's band says (a band
    // other than all of them is only warned of); a progressive scan's band was checked.
    const bool progressive = decompress->progressive_mode;
    const int first = progressive ? decompress->Ss : 0;
    const int last = progressive ? decompress->Se : DCTSIZE2 - 1;
    const int refined = progressive ? decompress->Ah : 0;
    const int shift = progressive ? decompress->Al : 0;
    for (int b = 0; b < decompress->blocks_in_MCU; ++b)
        watch->left_ -= Decisions(blocks[b][0], first, last, refined, shift);
    if (watch->left_ < 0) {
        watch->exceeded_ = true;
        // Back to JpegErrorManager::Run, as libjpeg's own errors go.
        std::longjmp(reinterpret_cast<JpegErrorManager*>(decompress->err)->jump, 1);
    }
    return decoded;
}
