#pragma once

#include <csetjmp>
#include <cstdio>
#include <jpeglib.h>
#include <utility>

#include "formats/codec/RunUntilLongJump.h"

// libjpeg reports errors by calling a handler that must not return (its default calls
// exit()). This one long-jumps back to the last JpegErrorManager::Run, which returns
// false; the caller then throws, in its own words, with libjpeg's kept in message. A
// warning that the decoder is about to make up blocks (its coded data ran out, holds a code
// no table gives, a restart marker out of its place or a scan refining bits never sent) or
// made them up already (a scan's coded data left unread after its blocks) counts as an error,
// because the library would otherwise pad a damaged photo with made-up
// blocks and call it a success. Reaching the end of the file does not by itself: the
// decoder reads ahead, so a photo that lacks only its end marker reaches it with every pixel
// read.
struct JpegErrorManager
{
    jpeg_error_mgr base; // first, so that libjpeg's pointer is also ours
    std::jmp_buf jump;
    // libjpeg's words for the last error.
    char message[JMSG_LENGTH_MAX];
    int systemError; // errno when the failure came from reading or writing the file
    // Whether the decoder has read past the file's last byte.
    bool reachedEndOfFile;
    // Whether every row has been decoded: the file's end after them loses nothing.
    bool rowsRead;
    // The marker of the frame header libjpeg read (SOF0 to SOF15: the frame's type and
    // coding, which its public fields tell only in part); 0 before it has read one.
    int frameMarker;

    // The handlers to put into a compress or decompress object's err before it is created.
    jpeg_error_mgr* Install();

    // Runs body; false when libjpeg failed inside it. The jump skips the body's own frames,
    // so body must not own anything with a destructor.
    template <class Body>
    bool Run(Body&& body)
    {
        return RunUntilLongJump(jump, std::forward<Body>(body));
    }
};
