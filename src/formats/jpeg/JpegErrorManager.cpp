#include "formats/jpeg/JpegErrorManager.h"

#include <cerrno>
#include <cstdio>
#include <jerror.h>

namespace {

[[noreturn]] void ExitWithError(j_common_ptr object)
{
    auto* manager = reinterpret_cast<JpegErrorManager*>(object->err);
    manager->systemError = errno;
    (*object->err->format_message)(object, manager->message);
    std::longjmp(manager->jump, 1);
}

// Writers are seen to leave a byte or two after a scan's coded data; a few more are let be.
constexpr int MostBytesLeftAfterAScan = 8;

bool IsArithmeticCoded(j_common_ptr object)
{
    return object->is_decompressor && reinterpret_cast<j_decompress_ptr>(object)->arith_code;
}

// Whether libjpeg passed over more bytes before a marker than a writer leaves once a scan has
// begun: there they are coded data that the blocks the header asks for did not take (its
// sampling or coding lies, or a scan was decoded with another's tables), and the picture is
// made of data decoded as it was not coded. Before the first scan they lie between segments,
// which libjpeg and the marker scan both pass over.
bool LeftCodedDataUnread(j_common_ptr object)
{
    return object->is_decompressor && reinterpret_cast<j_decompress_ptr>(object)->input_scan_number > 0
           && object->err->msg_parm.i[0] > MostBytesLeftAfterAScan;
}

void EmitMessage(j_common_ptr object, int level)
{
    auto* manager = reinterpret_cast<JpegErrorManager*>(object->err);
    // The trace of a frame header names its marker.
    if (object->err->msg_code == JTRC_SOF && manager->frameMarker == 0)
        manager->frameMarker = object->err->msg_parm.i[0];
    // Level -1 is a warning about the data; the rest are trace messages.
    if (level != -1)
        return;
    switch (object->err->msg_code) {
    case JWRN_HIT_MARKER:
        // A block needed bits the data segment does not have: from here on the decoder
        // would invent the picture.
    case JWRN_HUFF_BAD_CODE:
    case JWRN_ARITH_BAD_CODE:
        // Data no code stands for: the blocks after it would be made up.
    case JWRN_MUST_RESYNC:
        // A restart marker out of its place: the decoder skips or repeats blocks to find it.
    case JWRN_BOGUS_PROGRESSION:
        // A scan refining bits no scan before it sent: its coefficients come out wrong.
        ExitWithError(object);
    case JWRN_EXTRANEOUS_DATA:
        if (LeftCodedDataUnread(object))
            ExitWithError(object);
        break;
    case JWRN_JPEG_EOF:
        manager->reachedEndOfFile = true;
        // A Huffman decoder that then runs short of bits says so (above); an arithmetic
        // decoder goes on silently with zeros, so for it the end of the file is the end, but
        // after the last row.
        if (IsArithmeticCoded(object) && !manager->rowsRead)
            ExitWithError(object);
        break;
    default:
        // Notices of the file's form: the picture is decoded from its data all the same.
        break;
    }
}

} // namespace

jpeg_error_mgr* JpegErrorManager::Install()
{
    jpeg_std_error(&base);
    base.error_exit = ExitWithError;
    base.emit_message = EmitMessage;
    message[0] = '\0';
    systemError = 0;
    reachedEndOfFile = false;
    rowsRead = false;
    frameMarker = 0;
    return &base;
}
