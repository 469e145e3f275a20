#pragma once

#include <algorithm>
#include <cstddef>
#include <functional>
#include <string>

#include <cstdio>
#include <jpeglib.h>

// JPEG files written with libjpeg itself, for the tests' fixtures and the benchmarks' inputs
// (codings and layouts the program never writes), through the reader's own error manager:
// a libjpeg error comes back to a frame that is still there, in libjpeg's words.

// Creates the file at path and compresses into it: write is handed the compress object,
// created and writing to the file, sets it up, starts it and hands over the picture; the
// finish comes after. Throws std::runtime_error when the file cannot be created or libjpeg
// fails. A failure jumps over write, so write must own nothing with a destructor (what it
// fills, its caller owns).
void WriteJpegFile(const std::string& path, const std::function<void(jpeg_compress_struct&)>& write);

// Starts compress (set up, not yet started) on coefficients instead of pixels, and hands it
// every block of every component with coefficient(k) at each place k of the block (0 the
// DC, then the zig-zag order). Called within WriteJpegFile's write: coefficient must own
// nothing with a destructor either.
template <class Coefficient>
void WriteEveryBlock(jpeg_compress_struct& compress, Coefficient&& coefficient)
{
    int groupWidth = DCTSIZE;
    int groupHeight = DCTSIZE;
    for (int c = 0; c < compress.num_components; ++c) {
        groupWidth = std::max(groupWidth, DCTSIZE * compress.comp_info[c].h_samp_factor);
        groupHeight = std::max(groupHeight, DCTSIZE * compress.comp_info[c].v_samp_factor);
    }
    const auto common = reinterpret_cast<j_common_ptr>(&compress);
    // libjpeg keeps the list of arrays, not a copy, until the compression finishes: it is
    // the picture's, not this call's.
    auto* arrays = static_cast<jvirt_barray_ptr*>(compress.mem->alloc_small(
        common, JPOOL_IMAGE, sizeof(jvirt_barray_ptr) * static_cast<std::size_t>(compress.num_components)));
    for (int c = 0; c < compress.num_components; ++c) {
        jpeg_component_info& component = compress.comp_info[c];
        component.width_in_blocks =
            static_cast<JDIMENSION>((compress.image_width + groupWidth - 1) / groupWidth * component.h_samp_factor);
        component.height_in_blocks =
            static_cast<JDIMENSION>((compress.image_height + groupHeight - 1) / groupHeight * component.v_samp_factor);
        // The compressor reads a component's rows of blocks a group at a time.
        arrays[c] = compress.mem->request_virt_barray(common, JPOOL_IMAGE, TRUE, component.width_in_blocks,
                                                      component.height_in_blocks,
                                                      static_cast<JDIMENSION>(component.v_samp_factor));
    }
    jpeg_write_coefficients(&compress, arrays);
    for (int c = 0; c < compress.num_components; ++c)
        for (JDIMENSION y = 0; y < compress.comp_info[c].height_in_blocks; ++y) {
            JBLOCKARRAY row = compress.mem->access_virt_barray(common, arrays[c], y, 1, TRUE);
            for (JDIMENSION x = 0; x < compress.comp_info[c].width_in_blocks; ++x)
                for (int k = 0; k < DCTSIZE2; ++k)
                    row[0][x][k] = coefficient(k);
        }
}
