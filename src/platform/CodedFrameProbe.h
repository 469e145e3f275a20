#pragma once

#include <cstdint>
#include <optional>

// What a JPEG's frame header tells of the memory its decode takes, read before the decoder
// asks for any: whether the frame is progressive (the decoder then holds every block's
// coefficients of the whole picture until the last scan) and how many bytes those
// coefficients take at the frame's sampling.
struct CodedFrame
{
    int width = 0;
    int height = 0;
    bool progressive = false;
    std::uint64_t coefficientBytes = 0;
};

// Walks the marker segments from the start of the file with pread, leaving the
// descriptor's offset alone, up to the first frame header; nothing for a file that is no
// JPEG or whose structure ends (a scan, the end, a broken length) before a frame header.
std::optional<CodedFrame> ProbeCodedFrame(int descriptor);
