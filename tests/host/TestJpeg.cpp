/*
 * Makes synthetic pictures in memory and encodes packed RGB buffers to disk through libjpeg; both
 * functions index rows as width * 3 bytes with no padding, so the gradient can be passed straight
 * to the writer.
 */
#include "TestJpeg.h"

#include <algorithm>
#include <cstdio>
#include <jpeglib.h>

bool WriteTestJpeg(const QString& path, int width, int height, const std::vector<unsigned char>& rgb,
                   const QByteArray& iccProfile)
{
    FILE* file = std::fopen(path.toLocal8Bit().constData(), "wb");
    if (!file)
        return false;
    jpeg_compress_struct compress;
    jpeg_error_mgr errors;
    compress.err = jpeg_std_error(&errors);
    jpeg_create_compress(&compress);
    jpeg_stdio_dest(&compress, file);
    compress.image_width = JDIMENSION(width);
    compress.image_height = JDIMENSION(height);
    compress.input_components = 3;
    compress.in_color_space = JCS_RGB;
    // The defaults depend on in_color_space, so it is set first; the quality then overrides the
    // default tables.
    jpeg_set_defaults(&compress);
    jpeg_set_quality(&compress, 100, TRUE);
    jpeg_start_compress(&compress, TRUE);
    // libjpeg accepts markers such as the profile only after the start and before the first
    // scanline.
    if (!iccProfile.isEmpty())
        jpeg_write_icc_profile(&compress, reinterpret_cast<const JOCTET*>(iccProfile.constData()),
                               unsigned(iccProfile.size()));
    while (compress.next_scanline < compress.image_height) {
        // jpeg_write_scanlines advances next_scanline, which both picks the row and ends the loop.
        JSAMPROW row = const_cast<JSAMPROW>(&rgb[size_t(compress.next_scanline) * size_t(width) * 3]);
        jpeg_write_scanlines(&compress, &row, 1);
    }
    jpeg_finish_compress(&compress);
    jpeg_destroy_compress(&compress);
    // Closed last, since finishing still writes to the file.
    return std::fclose(file) == 0;
}

std::vector<unsigned char> GradientPixels(int width, int height)
{
    std::vector<unsigned char> rgb(size_t(width) * size_t(height) * 3);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            unsigned char* pixel = &rgb[(size_t(y) * size_t(width) + size_t(x)) * 3];
            // Red reaches 255 in the last column: at width 64, x = 32 gives 8160 / 63 = 129. The
            // max avoids dividing by zero when the width is 1.
            pixel[0] = (unsigned char)(x * 255 / std::max(width - 1, 1));
            pixel[1] = (unsigned char)(y * 255 / std::max(height - 1, 1));
            pixel[2] = (unsigned char)((x + y) * 127 / std::max(width + height - 2, 1));
        }
    return rgb;
}
